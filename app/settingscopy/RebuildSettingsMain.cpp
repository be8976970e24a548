// velquin-rebuild-settings: the root side of the settings copy. CopyPlist.sh pipes the staged
// preference file (read with the asking user's rights) into it and places what it writes:
//
//   velquin-rebuild-settings < STAGED_FILE > COPY
//
// Standard output receives the file rebuilt from the known settings with the administrator's
// locks applied (StagedSettings.h). Ends with 0 when it was written; with 1 and one line on
// standard error when the staged file is refused; with 2 and one line when the output cannot be
// written. Takes no arguments and reads nothing of its environment but what the test builds'
// locations read (Locations.h).
#include "SettingLayers.h"
#include "StagedSettings.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kName = "velquin-rebuild-settings";

int say(int status, const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kName, line.c_str());
    return status;
}

}  // namespace

int main(int argc, char** /*argv*/) {
    if (argc != 1) {
        return say(1, "takes no arguments; the staged file comes on standard input");
    }
    // One byte more than allowed tells an oversized file from one of the largest size.
    std::string bytes;
    char buffer[8192];
    while (bytes.size() <= velquin::kMaximumSettingsFileSize) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return say(1, std::string("cannot read the staged file: ") + std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    const velquin::RebuiltSettings rebuilt =
        velquin::rebuildStagedSettings(bytes, velquin::readSettingLayers());
    if (!rebuilt.xml) {
        return say(1, "refusing the staged file: " + rebuilt.problem);
    }
    const std::string& xml = *rebuilt.xml;
    if (std::fwrite(xml.data(), 1, xml.size(), stdout) != xml.size() || std::fflush(stdout) != 0 ||
        (::fsync(STDOUT_FILENO) != 0 && errno != EINVAL && errno != EROFS)) {
        return say(2, std::string("cannot write the settings: ") + std::strerror(errno));
    }
    return 0;
}
