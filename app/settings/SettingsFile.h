// Reading a settings file within bounds: every property list the app reads (the user's own
// file, the defaults, the administrator's layer files) comes through here, so that a damaged,
// huge or deeply nested file is refused with a reason before the property-list library sees it.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

namespace velquin {

// A settings file holds a few short strings; far below this.
inline constexpr std::size_t kMaximumSettingsFileSize = 64 * 1024;
// The preference file is one dictionary of strings (depth 1); a little room for hand edits.
inline constexpr std::size_t kMaximumSettingsNesting = 16;

struct SettingsFileRead {
    bool missing = false;                // no file at the path (nothing to report)
    std::optional<std::string> bytes;    // the content, when it is within bounds
    std::optional<std::string> problem;  // why not, in words for a log line or an alert
    struct stat info = {};               // the opened file's status (when it could be opened)
};

// Opens without blocking (a FIFO or device does not hang the reader), accepts only a regular
// file of at most kMaximumSettingsFileSize bytes whose arrays and dictionaries nest at most
// kMaximumSettingsNesting deep.
SettingsFileRead readSettingsFile(const std::string& path);

// Why bytes that came from elsewhere (a pipe, standard input) are not a settings file by the
// bounds readSettingsFile applies: empty, larger than kMaximumSettingsFileSize, or nested too
// deeply (nestingProblem). Nothing when they are within them.
std::optional<std::string> settingsBytesProblem(const std::string& bytes);

// Why these bytes nest too deeply for a settings file, or nothing. XML is measured by its
// open container tags; a binary property list by its number of containers (each one at least
// one level), which bounds its depth.
std::optional<std::string> nestingProblem(const std::string& bytes);

}  // namespace velquin
