// Where the app finds things: the user's home folder, the preference file's three places (the
// user copy, the system-wide copy, the staging folder) and the app's resources folder.
// `decidePreferenceLocations` alone decides the preference file's places for the platform;
// everything else asks it. Tests move places through the environment, so that child processes
// (the scripts) see the same ones:
//
//   HOME                   the home folder (else the password database)
//   XDG_CONFIG_HOME        the user's configuration folder on Linux (default ~/.config)
//   VELQUIN_RESOURCES_DIR  replaces the resources folder beside the executable
// and, in test and demo builds only (VELQUIN_TEST_SWITCHES; what is packaged ignores them):
//   VELQUIN_STAGING_DIR    replaces the staging folder
//   VELQUIN_TEST_ROOT      put in front of the administrator's folders of machine-wide
//                          settings ("/etc/velquin/defaults.d", "/etc/velquin/managed.d"),
//                          as the scripts put it in front of "/etc/velquin"
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace velquin::platform {

inline constexpr const char* kPreferenceFileName = "com.tamsk.Orbenst.plist";

// The places of the preference file. Folders end in "/".
//
//   Linux (FHS and XDG base directories)        macOS
//   user copy    $XDG_CONFIG_HOME/velquin/      ~/Library/Preferences/
//                (default ~/.config/velquin/)
//   system copy  /etc/velquin/                  /Library/Preferences/
//   staging      /run/user/<uid>/ when that is  /tmp/
//                the user's private runtime
//                folder, else /tmp/
//   earlier      ~/Library/Preferences/         none
//
// The staging folder is the one the privileged copy step looks in without reading the caller's
// environment: the runtime folder the system keeps for the user (and names in XDG_RUNTIME_DIR)
// when it exists as a folder of that user alone, else the shared temporary folder.
struct PreferenceLocations {
    std::string userFolder;     // every lookup reads here; the copy step writes here
    std::string systemFolder;   // the copy step writes here, for readers outside the app
    std::string stagingFolder;  // the only place the app writes
    // Where an earlier release kept the user copy on this platform: read while there is no
    // user copy yet, so that nothing saved before is lost; the next save writes the user copy.
    std::optional<std::string> earlierUserFolder;

    // Machine-wide settings an administrator places (SettingLayers.h reads them). Site
    // defaults: every "*.plist" of the folder, used where the user copy lacks a key. Locked
    // settings: every "*.plist" of the folder and the one file, winning over the user copy.
    //
    //   Linux                        macOS
    //   site    /etc/velquin/defaults.d/   none
    //   locked  /etc/velquin/managed.d/    /Library/Managed Preferences/com.tamsk.Orbenst.plist
    std::optional<std::string> siteDefaultsFolder;
    std::optional<std::string> lockedFolder;
    std::optional<std::string> lockedFile;

    std::string userFile() const { return userFolder + kPreferenceFileName; }
    std::string systemFile() const { return systemFolder + kPreferenceFileName; }
};

// Each save stages under a name of its own, so that a copy step places exactly the file its
// save wrote: the preference file's name, ".", and kStagingTokenLength lowercase hexadecimal
// digits picked at random. The copy and install scripts receive the name (never a path) and
// accept only this form.
inline constexpr std::size_t kStagingTokenLength = 16;
bool isStagingFileName(const std::string& name);

// The name the staging of a save uses: the one the latest staging of this process used, or,
// before any, the one the first will use.
std::string currentStagingFileName();
// Called by the staging write as a save begins: a fresh name when the current one has been
// staged already (the current one otherwise), which becomes the current one; and when it ends,
// with whether the file was written (a name whose write failed is used again by the next save).
std::string beginStaging();
void endStaging(bool written);

// What the places depend on.
struct LocationFacts {
    std::string home;                            // the home folder
    std::optional<std::string> configHome;       // XDG_CONFIG_HOME as set
    unsigned long uid = 0;                       // the user running the app
    bool runtimeFolderIsPrivate = false;         // runtimeFolderOf(uid) is a folder of uid alone
    std::optional<std::string> stagingOverride;  // VELQUIN_STAGING_DIR (test builds only)
    std::optional<std::string> testRoot;         // VELQUIN_TEST_ROOT (test builds only)
};

// The one decision. A relative or empty XDG_CONFIG_HOME is ignored, as the XDG base directory
// rules ask; paths are normalised lexically, without trailing slashes before the file name.
PreferenceLocations decidePreferenceLocations(const LocationFacts& facts);

// The facts of this process, and the places they give.
LocationFacts currentLocationFacts();
PreferenceLocations preferenceLocations();

// The runtime folder the system keeps for user `uid`: "/run/user/<uid>".
std::string runtimeFolderOf(unsigned long uid);

// The user copy, as the copy and install scripts receive it.
std::string userPreferenceFile();

// The file a lookup reads: the user copy, or, while there is none, the earlier release's copy
// when one is there.
std::string preferenceFileToRead();

// The user's home folder, without a trailing slash.
std::string homeDirectory();

// The staging folder, always ending in "/".
std::string stagingDirectory();

// Whether this build honours VELQUIN_STAGING_DIR and VELQUIN_TEST_ROOT.
bool honoursTestSwitches();

// The app's resources folder, without a trailing slash: "<executable folder>/../share/velquin"
// when that exists, else "<executable folder>/resources".
std::string resourcesFolder();

// The full path of resource "name.type" in the resources folder (in "subfolder" when given),
// or nothing when there is no such file.
std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                           const std::string& subfolder = {});

}  // namespace velquin::platform
