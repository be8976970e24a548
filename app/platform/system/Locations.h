// Where the app finds things: the user's home folder, the shared staging folder and the
// app's resources folder. Production values are the system's own; tests move them through
// the environment, so that child processes (the scripts) see the same places.
//
//   HOME                   the home folder (else the password database)
//   VELQUIN_STAGING_DIR    replaces "/tmp/" as the staging folder (tests only)
//   VELQUIN_RESOURCES_DIR  replaces the resources folder beside the executable
#pragma once

#include <optional>
#include <string>

namespace velquin::platform {

// The user's home folder, without a trailing slash.
std::string homeDirectory();

// The staging folder, always ending in "/": "/tmp/" in production.
std::string stagingDirectory();

// The app's resources folder, without a trailing slash: "<executable folder>/../share/velquin"
// when that exists, else "<executable folder>/resources".
std::string resourcesFolder();

// The full path of resource "name.type" in the resources folder (in "subfolder" when given),
// or nothing when there is no such file.
std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                           const std::string& subfolder = {});

}  // namespace velquin::platform
