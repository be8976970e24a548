// The app's folders for one test: a fresh root holding the home, staging and resources folders,
// moved there through the environment for the object's life, as the app finds them.
#pragma once

#include "ScopedEnvironment.h"
#include "TemporaryFolder.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velquin::testsupport {

// The app's folder variables pointed at folders that exist, for the object's life: HOME and
// VELQUIN_RESOURCES_DIR set, XDG_CONFIG_HOME unset, VELQUIN_STAGING_DIR set only when given.
class AppFolderEnvironment {
  public:
    AppFolderEnvironment(const std::string& home, const std::string& resources,
                         const std::optional<std::string>& staging = std::nullopt);

  private:
    ScopedEnvironment home_;
    ScopedEnvironment configHome_;
    ScopedEnvironment resources_;
    std::optional<ScopedEnvironment> staging_;
};

// While alive:
//   <root>/home        HOME, with the user preference folder ".config/velquin" in it
//   <root>/tmp         VELQUIN_STAGING_DIR (set with its trailing slash); the app's scripts, given
//                      the root as VELQUIN_TEST_ROOT, put it in front of "/tmp" too
//   <root>/share/velquin  VELQUIN_RESOURCES_DIR, empty; as installed, two levels below the root,
//                      so that the copy script's <resources>/../../libexec stays inside it
//   XDG_CONFIG_HOME    unset
//   VELQUIN_TEST_ROOT  the root, so that the app reads the administrator's machine-wide
//                      settings from <root>/etc/velquin/defaults.d and managed.d, never from the
//                      machine's own /etc
// The system preference folder <root>/etc/velquin is where the scripts write under the root; it is
// not made. Everything, and every variable's earlier value, is put back when the object ends.
class TestFolders {
  public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // `nameHint` names the root under the temporary folder, so that a stray one shows its test.
    explicit TestFolders(const std::string& nameHint = "velquin-test");

    const std::string& root() const { return root_; }
    std::string home() const { return root_ + "/home"; }
    std::string staging() const { return root_ + "/tmp"; }
    std::string resources() const { return root_ + "/share/velquin"; }

    std::string userPreferencePath() const;
    std::string stagedPreferencePath() const;
    std::string systemPreferencePath() const;
    std::string defaultsPath() const;

    // The user preference file as an earlier save would have left it: a property list of strings.
    void writeUserPreferences(const Entries& entries) const;
    // Replaces the defaults file "InitConfig.plist" in the resources folder, or removes it.
    void setDefaults(const std::optional<Entries>& entries) const;
    // Trusts the certificate file `caFile` as the app's CA bundle "cacert.pem".
    void useCABundle(const std::string& caFile) const;

  private:
    TemporaryFolder folder_;
    std::string root_;
    AppFolderEnvironment environment_;
    ScopedEnvironment testRoot_;
};

}  // namespace velquin::testsupport
