/*
 * Works out the paths of the preference file's copies, the staging folder and the resources. Facts
 * about the process are gathered first, and a separate step turns them into paths without touching
 * the file system, so it can be given made-up facts. Paths are computed anew on each call, whereas
 * the staging name is state shared by the whole process behind a mutex. A save calls
 * beginStaging(), writes, then calls endStaging(); the name stays current until a later
 * beginStaging() replaces it.
 */
#include "Locations.h"

#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace velquin::platform {

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so callers fall back to their default in both
    // cases.
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::string withoutTrailingSlash(std::string path) {
    // The size check keeps "/" itself from being reduced to an empty path.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// A folder lexically normalised ("." and ".." components and doubled slashes resolved), without
// a trailing slash.
std::string normalFolder(const std::string& folder) {
    return withoutTrailingSlash(fs::path(folder).lexically_normal().string());
}

// `folder` followed by `name` and "/".
std::string subfolder(const std::string& folder, const std::string& name) {
    return (folder == "/" ? folder : folder + "/") + name + "/";
}

}  // namespace

PreferenceLocations decidePreferenceLocations(const LocationFacts& facts) {
    PreferenceLocations where;
    const std::string home = normalFolder(facts.home);
#ifdef __APPLE__
    where.userFolder = subfolder(home, "Library/Preferences");
    where.systemFolder = "/Library/Preferences/";
    where.stagingFolder = "/tmp/";
    where.lockedFile = "/Library/Managed Preferences/" + std::string(kPreferenceFileName);
#else
    // The order of the tests matters: front() is only reached once the value is known to exist and
    // not be empty.
    const bool configHomeUsable =
        facts.configHome && !facts.configHome->empty() && facts.configHome->front() == '/';
    // The default comes back from subfolder() with a trailing slash, which the next normalFolder()
    // removes: "/home/user/.config/" leads to "/home/user/.config/velquin/".
    const std::string configHome =
        configHomeUsable ? normalFolder(*facts.configHome) : subfolder(home, ".config");
    where.userFolder = subfolder(normalFolder(configHome), "velquin");
    where.systemFolder = "/etc/velquin/";
    where.stagingFolder =
        facts.runtimeFolderIsPrivate ? runtimeFolderOf(facts.uid) + "/" : std::string("/tmp/");
    where.earlierUserFolder = subfolder(home, "Library/Preferences");
    where.siteDefaultsFolder = "/etc/velquin/defaults.d/";
    where.lockedFolder = "/etc/velquin/managed.d/";
#endif
    // Only an absolute test root moves them, as the scripts require; the system-wide copy's
    // folder stays where the copy step puts it.
    if (facts.testRoot && facts.testRoot->front() == '/') {
        const std::string root = normalFolder(*facts.testRoot);
        // Puts the root before a place that is set and leaves an unset one unset. With root
        // "/tmp/t", "/etc/velquin/managed.d/" becomes "/tmp/t/etc/velquin/managed.d/"; root "/"
        // adds nothing, which avoids a doubled slash.
        const auto moved = [&root](std::optional<std::string>& place) {
            if (place) {
                place = (root == "/" ? std::string() : root) + *place;
            }
        };
        moved(where.siteDefaultsFolder);
        moved(where.lockedFolder);
        moved(where.lockedFile);
    }
    // Comes last so that it replaces whichever staging folder was chosen above.
    if (facts.stagingOverride && !facts.stagingOverride->empty()) {
        where.stagingFolder = withoutTrailingSlash(*facts.stagingOverride) + "/";
    }
    return where;
}

std::string runtimeFolderOf(unsigned long uid) {
    return "/run/user/" + std::to_string(uid);
}

LocationFacts currentLocationFacts() {
    LocationFacts facts;
    facts.home = homeDirectory();
    facts.configHome = environment("XDG_CONFIG_HOME");
    facts.uid = ::getuid();
    struct stat info = {};
    // lstat() doesn't follow a symbolic link, so a link in this place fails the folder test. The
    // folder must also belong to this user and give group and others no permission bits: mode 0700
    // passes, 0750 does not.
    facts.runtimeFolderIsPrivate = ::lstat(runtimeFolderOf(facts.uid).c_str(), &info) == 0 &&
                                   S_ISDIR(info.st_mode) && info.st_uid == facts.uid &&
                                   (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    if (honoursTestSwitches()) {
        facts.stagingOverride = environment("VELQUIN_STAGING_DIR");
        facts.testRoot = environment("VELQUIN_TEST_ROOT");
    }
    return facts;
}

PreferenceLocations preferenceLocations() {
    return decidePreferenceLocations(currentLocationFacts());
}

std::string userPreferenceFile() {
    return preferenceLocations().userFile();
}

std::string preferenceFileToRead() {
    const PreferenceLocations where = preferenceLocations();
    // Only a definite "not found" counts as absent. A dangling link or a path that can't be
    // examined counts as present, so the lookup doesn't silently move to another copy.
    const auto absent = [](const std::string& path) {
        std::error_code error;
        return fs::symlink_status(path, error).type() == fs::file_type::not_found;
    };
    if (where.earlierUserFolder && absent(where.userFile())) {
        const std::string earlier = *where.earlierUserFolder + kPreferenceFileName;
        if (!absent(earlier)) {
            return earlier;
        }
    }
    return where.userFile();
}

std::string homeDirectory() {
    if (auto home = environment("HOME")) {
        return withoutTrailingSlash(*home);
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return withoutTrailingSlash(entry->pw_dir);
    }
    return "/";
}

std::string stagingDirectory() {
    return preferenceLocations().stagingFolder;
}

bool honoursTestSwitches() {
    return VELQUIN_TEST_SWITCHES != 0;
}

namespace {

// The name is empty until first needed. `staged` tells whether a write under this name has
// succeeded; the mutex guards both.
struct StagingName {
    std::mutex mutex;
    std::string name;
    bool staged = false;
};

StagingName& stagingName() {
    static StagingName state;
    return state;
}

std::string freshStagingFileName() {
    // Each byte yields two hexadecimal digits, so 8 bytes fill the 16 digits of the token.
    unsigned char random[kStagingTokenLength / 2];
    std::size_t got = 0;
    while (got < sizeof random) {
        // The call may deliver fewer bytes than asked for or be interrupted by a signal, so the
        // loop continues from what has arrived.
        const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // No kernel randomness (a very old kernel): the library's source stands in.
            std::random_device device;
            // Continues at `got`, keeping the bytes already received.
            for (; got < sizeof random; ++got) {
                random[got] = static_cast<unsigned char>(device());
            }
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    static const char* const kDigits = "0123456789abcdef";
    std::string name = std::string(kPreferenceFileName) + ".";
    for (const unsigned char byte : random) {
        name += kDigits[byte >> 4];
        name += kDigits[byte & 0x0f];
    }
    return name;
}

}  // namespace

bool isStagingFileName(const std::string& name) {
    const std::string prefix = std::string(kPreferenceFileName) + ".";
    // With the length and prefix settled here, the loop below has exactly the token left to check.
    // Uppercase digits are rejected, as freshStagingFileName() writes lowercase ones.
    if (name.size() != prefix.size() + kStagingTokenLength ||
        name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (std::size_t at = prefix.size(); at < name.size(); ++at) {
        const char c = name[at];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string currentStagingFileName() {
    StagingName& state = stagingName();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (state.name.empty()) {
        state.name = freshStagingFileName();
    }
    return state.name;
}

std::string beginStaging() {
    StagingName& state = stagingName();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // A name is replaced only after a successful write. If the first save succeeds under name A,
    // the next one gets a new name B; if writing B fails, the save after that uses B again.
    if (state.name.empty() || state.staged) {
        state.name = freshStagingFileName();
        state.staged = false;
    }
    return state.name;
}

void endStaging(bool written) {
    StagingName& state = stagingName();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // A failed write can't clear the mark of an earlier success under the same name, so that name
    // is still replaced at the next beginStaging().
    state.staged = state.staged || written;
}

std::string resourcesFolder() {
    if (auto dir = environment("VELQUIN_RESOURCES_DIR")) {
        return withoutTrailingSlash(*dir);
    }
    std::error_code error;
    // The link leads to the running executable, whatever the working directory. If it can't be
    // read, the result is a path relative to the working directory.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return "resources";
    }
    const fs::path installed = executable.parent_path() / ".." / "share" / "velquin";
    if (fs::is_directory(installed, error)) {
        // Resolves the ".." in the path: an executable in "/usr/bin" gives "/usr/share/velquin".
        return fs::weakly_canonical(installed, error).string();
    }
    return (executable.parent_path() / "resources").string();
}

std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                           const std::string& subfolder) {
    fs::path path = resourcesFolder();
    if (!subfolder.empty()) {
        path /= subfolder;
    }
    // An empty type adds no dot, so resources without an extension can be found as well.
    path /= type.empty() ? name : name + "." + type;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return path.string();
}

}  // namespace velquin::platform
