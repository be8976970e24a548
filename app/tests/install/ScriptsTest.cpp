// The Linux install and copy scripts, run through the test runner as root would run them under
// pkexec, with the fixed folders moved under a test root: the copy script's owners, modes,
// refusals and all-or-nothing placing, and the install script against a private CUPS scheduler.
#include "InstallTestSupport.h"
#include "LoopbackPort.h"
#include "KVPDFInstaller.h"
#include "Locations.h"
#include "ProcessRunner.h"
#include "PropertyList.h"
#include "SettingLayerFiles.h"
#include "UnelevatedAdminPrompt.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <filesystem>
#include <optional>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace velquin;
using namespace velquin::platform;
using velquin::testsupport::AppFolderEnvironment;
using velquin::testsupport::copyAppScripts;
using velquin::testsupport::makeTestRoot;
using velquin::testsupport::readFile;
using velquin::testsupport::ScopedEnvironment;
using velquin::testsupport::TemporaryFolder;
using velquin::testsupport::writeFile;

namespace {

const char* const kName = "com.tamsk.Orbenst.plist";
const std::string kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>UID</key><string>42</string></dict></plist>\n";

// A property list as the settings writer renders it.
std::string rendered(const std::vector<std::pair<std::string, std::string>>& settings) {
    const auto xml = velquin::plist::toXml(settings);
    EXPECT_TRUE(xml.has_value());
    return xml.value_or("");
}
// What the copies hold after kSettings was placed: the same settings, written anew.
const std::string kPlaced = rendered({{"UID", "42"}});

struct stat statOf(const fs::path& path) {
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0) {
        ADD_FAILURE() << "no " << path;
    }
    return info;
}

uid_t nobodyUid() {
    const passwd* entry = ::getpwnam("nobody");
    return entry != nullptr ? entry->pw_uid : 65534;
}

gid_t lpGid() {
    const group* entry = ::getgrnam("lp");
    return entry != nullptr ? entry->gr_gid : 7;
}

void chown(const fs::path& path, uid_t uid) {
    ASSERT_EQ(::lchown(path.c_str(), uid, static_cast<gid_t>(-1)), 0) << path;
}

// A test root standing in for "/", a resources folder with the real scripts, and a home folder.
class Scripts : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "the scripts change owners and create queues: run as root";
        }
        // Traversable by other users, as "/" is.
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
        root_ = dir_.path() / "root";
        resources_ = dir_.path() / "app 'of' the \"user\"" / "res";
        home_ = dir_.path() / "home";
        makeTestRoot(root_);
        copyAppScripts(resources_);
        fs::create_directories(home_);
    }

    // Where the save of this process stages, and the name the installer hands the scripts.
    fs::path staged() const { return root_ / "tmp" / platform::currentStagingFileName(); }
    fs::path systemCopy() const { return root_ / "etc" / "velquin" / kName; }
    fs::path userCopy() const { return home_ / ".config" / "velquin" / kName; }

    // The installer as the app uses it, with the test runner in place of pkexec. `requester` is
    // what pkexec would set as PKEXEC_UID; without it the script takes the calling user.
    KVPrinterInstaller installer(std::optional<uid_t> requester = std::nullopt,
                                 std::vector<std::string> environment = {}) {
        environment.push_back("VELQUIN_TEST_ROOT=" + root_.string());
        if (requester) {
            environment.push_back("PKEXEC_UID=" + std::to_string(*requester));
        }
        return KVPrinterInstaller(std::make_shared<UnelevatedAdminPrompt>(
            UnelevatedAdminPrompt::Answer::Authorise, environment));
    }

    TemporaryFolder dir_{"velquin-install"};
    fs::path root_;
    fs::path resources_;
    fs::path home_;
    std::optional<AppFolderEnvironment> folders_;

    // Points the app at this test's home and resources folders.
    void useFolders() { folders_.emplace(home_.string(), resources_.string()); }
};

class CopyScript : public Scripts {
  protected:
    void SetUp() override {
        Scripts::SetUp();
        if (IsSkipped()) {
            return;
        }
        useFolders();
    }
};

// The entries of a folder, by name (none when it is missing).
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(CopyScript, PlacesTheSystemCopyForRootAndLpAndTheUserCopyForTheUserOnly) {
    writeFile(staged(), kSettings);
    // An earlier system copy is replaced; a link planted at the user copy is replaced, and the
    // file it pointed at stays as it was.
    writeFile(systemCopy(), "old");
    const fs::path victim = dir_.path() / "victim";
    writeFile(victim, "untouched");
    fs::create_directories(userCopy().parent_path());
    fs::create_symlink(victim, userCopy());

    ASSERT_TRUE(installer().runShellCopyPlist());

    EXPECT_EQ(readFile(systemCopy()), kPlaced);
    const struct stat system = statOf(systemCopy());
    EXPECT_TRUE(S_ISREG(system.st_mode));
    EXPECT_EQ(system.st_uid, 0u);
    EXPECT_EQ(system.st_gid, lpGid());
    EXPECT_EQ(system.st_mode & 07777, 0640u);
    const struct stat systemFolder = statOf(systemCopy().parent_path());
    EXPECT_EQ(systemFolder.st_uid, 0u);
    EXPECT_EQ(systemFolder.st_mode & 07777, 0755u);

    EXPECT_EQ(readFile(userCopy()), kPlaced);
    const struct stat user = statOf(userCopy());
    EXPECT_TRUE(S_ISREG(user.st_mode));
    EXPECT_EQ(user.st_uid, 0u);
    EXPECT_EQ(user.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(victim), "untouched");

    // The staged file, with the password it may hold, is gone; no temporary file is left.
    EXPECT_FALSE(fs::exists(fs::symlink_status(staged())));
    EXPECT_EQ(entries(systemCopy().parent_path()), std::vector<std::string>{kName});
    EXPECT_EQ(entries(userCopy().parent_path()), std::vector<std::string>{kName});
}

// A system-wide folder that cannot take the file (full, or mounted read-only) is named as a
// place that cannot be written, never as a staged file that cannot be read; nothing is placed.
TEST_F(CopyScript, AFullOrReadOnlySystemFolderIsNamedAsSuch) {
    const std::string script = (resources_ / "CopyPlist.sh").string();
    for (const char* mountOptions : {"size=4k", "ro"}) {
        SCOPED_TRACE(mountOptions);
        writeFile(staged(), kSettings);
        fs::create_directories(systemCopy().parent_path());
        // In a mount namespace of its own: a tmpfs over the system folder, filled up when it
        // is writable.
        const ProcessOutcome run = runProcess(
            {"/usr/bin/unshare", "--mount", "--", "/bin/bash", "-c",
             "mount --make-rprivate / && mount -t tmpfs -o \"$1\" tmpfs \"$2\" || exit 99; "
             "head -c 1M /dev/zero >\"$2/fill\" 2>/dev/null; exec /bin/bash \"$3\" \"$4\" "
             "\"$5\" -allowUntrusted",
             "copy", mountOptions, systemCopy().parent_path().string(), script, userCopy().string(),
             platform::currentStagingFileName()},
            {"VELQUIN_TEST_ROOT=" + root_.string(), "HOME=" + home_.string()});
        ASSERT_NE(run.exitStatus, 99) << "no tmpfs could be mounted: " << run.standardError;
        EXPECT_EQ(run.exitStatus, 1) << run.standardError;
        EXPECT_NE(run.standardError.find("cannot write in " + systemCopy().parent_path().string() +
                                         " (the disk is full or the folder is read-only)"),
                  std::string::npos)
            << run.standardError;
        EXPECT_EQ(run.standardError.find("cannot read"), std::string::npos) << run.standardError;
        EXPECT_FALSE(fs::exists(userCopy()));
        EXPECT_EQ(readFile(staged()), kSettings);
    }
}

TEST_F(CopyScript, UserCopyBelongsToTheUserWhoAsked) {
    const uid_t nobody = nobodyUid();
    writeFile(staged(), kSettings);
    chown(staged(), nobody);
    chown(home_, nobody);

    ASSERT_TRUE(installer(nobody).runShellCopyPlist());

    const struct stat user = statOf(userCopy());
    EXPECT_EQ(user.st_uid, nobody);
    EXPECT_EQ(user.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(userCopy()), kPlaced);
    const struct stat system = statOf(systemCopy());
    EXPECT_EQ(system.st_uid, 0u);
    EXPECT_EQ(system.st_gid, lpGid());
    EXPECT_EQ(system.st_mode & 07777, 0640u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(staged())));
}

// The staged file is taken from where the app puts it, found without the caller's environment:
// the user's runtime folder when it is that user's alone (then /tmp is never looked at, so a file
// planted there cannot stand in for it), else the shared temporary folder. The file in the other
// place is left as it is.
TEST_F(CopyScript, TakesTheStagedFileFromTheUsersPrivateRuntimeFolderElseFromTmp) {
    const uid_t nobody = nobodyUid();
    const fs::path runtime = root_ / "run" / "user" / std::to_string(nobody);
    const fs::path elsewhere = dir_.path() / "elsewhere";
    const std::string inRuntime =
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>UID</key>"
        "<string>runtime</string></dict></plist>\n";
    const std::string inTmp = kSettings;
    const std::string placedFromRuntime = rendered({{"UID", "runtime"}});
    enum class Runtime { Private, PrivateWithoutFile, OpenToOthers, OfAnotherUser, Link, Missing };
    struct Case {
        const char* name;
        Runtime runtime;
    };
    chown(home_, nobody);
    for (const Case& c :
         {Case{"private", Runtime::Private},
          Case{"private, nothing staged there", Runtime::PrivateWithoutFile},
          Case{"open to others", Runtime::OpenToOthers},
          Case{"another user's", Runtime::OfAnotherUser},
          Case{"a link to a private folder", Runtime::Link}, Case{"missing", Runtime::Missing}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_ / "run");
        fs::remove_all(elsewhere);
        fs::remove_all(root_ / "etc");
        fs::remove_all(home_ / ".config");
        fs::create_directories(root_ / "run" / "user");
        fs::permissions(root_ / "run", fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
        fs::permissions(root_ / "run" / "user", fs::perms::owner_all | fs::perms::group_read |
                                                    fs::perms::group_exec | fs::perms::others_read |
                                                    fs::perms::others_exec);
        fs::path folder = runtime;  // where the runtime file is written
        if (c.runtime == Runtime::Link) {
            folder = elsewhere;
            fs::create_symlink(elsewhere, runtime);
        }
        if (c.runtime != Runtime::Missing) {
            fs::create_directories(folder);
            fs::permissions(
                folder, c.runtime == Runtime::OpenToOthers
                            ? fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec
                            : fs::perms::owner_all);
            chown(folder, c.runtime == Runtime::OfAnotherUser ? 0 : nobody);
            if (c.runtime != Runtime::PrivateWithoutFile) {
                writeFile(folder / staged().filename(), inRuntime);
                chown(folder / staged().filename(), nobody);
            }
        }
        writeFile(staged(), inTmp);
        chown(staged(), nobody);

        ::testing::internal::CaptureStderr();
        const bool placed = installer(nobody).runShellCopyPlist();
        const std::string log = ::testing::internal::GetCapturedStderr();

        if (c.runtime == Runtime::PrivateWithoutFile) {
            EXPECT_FALSE(placed);
            EXPECT_NE(
                log.find("no staged settings file " + (runtime / staged().filename()).string()),
                std::string::npos)
                << log;
            EXPECT_FALSE(fs::exists(systemCopy()));
            EXPECT_EQ(readFile(staged()), inTmp);
            continue;
        }
        ASSERT_TRUE(placed) << log;
        const bool fromRuntime = c.runtime == Runtime::Private;
        EXPECT_EQ(readFile(userCopy()), fromRuntime ? placedFromRuntime : kPlaced);
        EXPECT_EQ(readFile(systemCopy()), fromRuntime ? placedFromRuntime : kPlaced);
        EXPECT_EQ(fs::exists(staged()), fromRuntime);
        if (c.runtime != Runtime::Missing) {
            EXPECT_EQ(fs::exists(folder / staged().filename()), !fromRuntime);
        }
    }
}

// The user copy goes into the configuration folder the user's environment names
// (XDG_CONFIG_HOME), created by that user and for that user alone.
TEST_F(CopyScript, PlacesTheUserCopyInTheConfigurationFolderTheUserNames) {
    const uid_t nobody = nobodyUid();
    const fs::path config = dir_.path() / "config of nobody";
    fs::create_directories(config);
    chown(config, nobody);
    writeFile(staged(), kSettings);
    chown(staged(), nobody);
    ScopedEnvironment configHome("XDG_CONFIG_HOME", config.string());

    ASSERT_TRUE(installer(nobody).runShellCopyPlist());

    EXPECT_EQ(readFile(config / "velquin" / kName), kPlaced);
    const struct stat folder = statOf(config / "velquin");
    EXPECT_EQ(folder.st_uid, nobody);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    const struct stat user = statOf(config / "velquin" / kName);
    EXPECT_EQ(user.st_uid, nobody);
    EXPECT_EQ(user.st_mode & 07777, 0600u);
    EXPECT_FALSE(fs::exists(userCopy()));
    EXPECT_EQ(readFile(systemCopy()), kPlaced);
}

// All or nothing: when the user copy cannot be placed, the system-wide copy keeps its old content
// (or stays absent), the user copy too, the staged file stays for another try, and no temporary
// file is left in either folder. The user copy fails either before anything was renamed (a
// folder the user may not write) or after the system copy was renamed (a folder in the way of
// the user copy's rename).
TEST_F(CopyScript, AFailedUserCopyLeavesBothTargetsAsTheyWere) {
    const uid_t nobody = nobodyUid();
    const fs::path userFolder = userCopy().parent_path();
    struct Case {
        const char* name;
        bool earlierSystemCopy;
        bool folderInTheWay;
    };
    for (const Case& c : {Case{"unwritable user folder, earlier system copy", true, false},
                          Case{"unwritable user folder, no system copy", false, false},
                          Case{"folder in the way, earlier system copy", true, true},
                          Case{"folder in the way, no system copy", false, true}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_ / "etc");
        fs::remove_all(home_ / ".config");
        writeFile(staged(), kSettings);
        chown(staged(), nobody);
        if (c.earlierSystemCopy) {
            writeFile(systemCopy(), "old system copy");
        }
        fs::create_directories(userFolder);  // owned by root, 0755: nobody may not write there
        if (c.folderInTheWay) {
            chown(home_ / ".config", nobody);
            chown(userFolder, nobody);
            fs::create_directories(userCopy());
            chown(userCopy(), nobody);
        }

        ::testing::internal::CaptureStderr();
        const bool placed = installer(nobody).runShellCopyPlist();
        const std::string log = ::testing::internal::GetCapturedStderr();

        EXPECT_FALSE(placed);
        EXPECT_NE(log.find("cannot "), std::string::npos) << log;
        if (c.earlierSystemCopy) {
            EXPECT_EQ(readFile(systemCopy()), "old system copy");
            EXPECT_EQ(entries(systemCopy().parent_path()), std::vector<std::string>{kName});
        } else {
            EXPECT_EQ(entries(systemCopy().parent_path()), std::vector<std::string>{});
        }
        EXPECT_EQ(entries(userFolder),
                  c.folderInTheWay ? std::vector<std::string>{kName} : std::vector<std::string>{});
        EXPECT_EQ(fs::is_directory(userCopy()), c.folderInTheWay);
        EXPECT_EQ(readFile(staged()), kSettings);
    }
}

// The copies are written anew from the staged file's settings, never copied: only the known
// settings with their string values, each locked key with the administrator's value (whatever
// the staged file says, or when it says nothing); a document type, a comment, a key that is not
// a setting and a value of another type never reach either copy. A document type that declares
// entities is not read at all: the file is refused and both copies stay as they were.
TEST_F(CopyScript, WritesBothCopiesFromTheSettingsWithTheLocksApplied) {
    const velquin::testsupport::SettingLayerFiles layers(root_.string());
    layers.write(velquin::testsupport::SettingLayerFiles::Layer::Locked, "site.plist",
                 {{"ServerName", "10.0.0.1"}, {"ProxyPort", "3128"}});
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    struct Case {
        const char* name;
        std::string staged;
        std::optional<std::vector<std::pair<std::string, std::string>>> placed;
    };
    const std::vector<Case> cases = {
        {"a locked key changed, an external document type, a comment, a foreign key and a number",
         head + "<!DOCTYPE plist SYSTEM \"file:///etc/shadow\">\n<!-- note -->\n"
                "<plist version=\"1.0\"><dict><key>ServerName</key><string>192.0.2.66</string>"
                "<key>UID</key><string>4&amp;2</string><key>Evil</key><string>x</string>"
                "<key>UseHttps</key><integer>1</integer></dict></plist>\n",
         std::vector<std::pair<std::string, std::string>>{
             {"ServerName", "10.0.0.1"}, {"UID", "4&2"}, {"ProxyPort", "3128"}}},
        {"a locked key missing",
         head + "<plist><dict><key>UID</key><string>7</string></dict></plist>",
         std::vector<std::pair<std::string, std::string>>{
             {"UID", "7"}, {"ServerName", "10.0.0.1"}, {"ProxyPort", "3128"}}},
        {"entities declared",
         head + "<!DOCTYPE plist [<!ENTITY srv \"192.0.2.66\">]>\n"
                "<plist><dict><key>ServerName</key><string>&srv;</string>"
                "</dict></plist>\n",
         std::nullopt},
        {"nested far deeper than a setting",
         head + "<plist><dict><key>UID</key>" +
             [] {
                 std::string deep;
                 for (int i = 0; i < 40; ++i) {
                     deep = "<array>" + deep + "</array>";
                 }
                 return deep;
             }() +
             "</dict></plist>\n",
         std::nullopt},
        {"a binary property list", std::string("bplist00") + std::string(24, '\0'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(systemCopy(), "old system copy");
        writeFile(userCopy(), "old user copy");
        writeFile(staged(), c.staged);

        ::testing::internal::CaptureStderr();
        const bool placed = installer().runShellCopyPlist();
        const std::string log = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(placed, c.placed.has_value()) << log;
        if (c.placed) {
            // In the staged file's order (a locked key at its place), then the locked keys it
            // lacks.
            EXPECT_EQ(readFile(systemCopy()), rendered(*c.placed));
            EXPECT_EQ(readFile(userCopy()), rendered(*c.placed));
            EXPECT_FALSE(fs::exists(staged()));
        } else {
            EXPECT_NE(log.find("refusing " + staged().string()), std::string::npos) << log;
            EXPECT_EQ(readFile(systemCopy()), "old system copy");
            EXPECT_EQ(readFile(userCopy()), "old user copy");
            EXPECT_EQ(readFile(staged()), c.staged);
        }
        EXPECT_EQ(entries(systemCopy().parent_path()),
                  (std::vector<std::string>{kName, "managed.d"}));
        EXPECT_EQ(entries(userCopy().parent_path()), std::vector<std::string>{kName});
    }
}

// Each save stages under a name of its own, and the copy places exactly the file it is named:
// another save's staged file stays as it is.
TEST_F(CopyScript, PlacesExactlyTheStagedFileItIsNamed) {
    const fs::path other = root_ / "tmp" / (std::string(kName) + ".00000000000000ff");
    ASSERT_NE(other, staged());
    writeFile(other,
              "<?xml version=\"1.0\"?><plist><dict><key>UID</key><string>other</string>"
              "</dict></plist>");
    writeFile(staged(), kSettings);

    ASSERT_TRUE(installer().runShellCopyPlist());

    EXPECT_EQ(readFile(systemCopy()), kPlaced);
    EXPECT_EQ(readFile(userCopy()), kPlaced);
    EXPECT_FALSE(fs::exists(staged()));
    EXPECT_TRUE(fs::exists(other));
}

// The session ends (the process group is hung up, terminated or killed) at each step of a copy.
// A hang-up or termination leaves nothing behind and both copies as they were; a kill leaves what
// the step had made, and the next copy removes it and leaves both copies identical.
TEST_F(CopyScript, ASessionEndingAtEachStepLeavesTheNextCopyWithBothCopiesAlike) {
    // Runs before each simple command of the script (with the script's environment): at the
    // first command that matches the pattern, the whole process group gets the signal.
    const fs::path hook = dir_.path() / "stop-at";
    writeFile(hook,
              "set -o functrace\n"
              "trap '[[ ! -e $STOP_MARK && $BASH_COMMAND == $STOP_BEFORE ]] && : >\"$STOP_MARK\" "
              "&& kill -s \"$STOP_SIGNAL\" 0' DEBUG\n");
    const std::string oldSettings = rendered({{"UID", "1"}});
    struct Step {
        const char* name;    // the moment the session ends
        const char* before;  // the command it ends before, as the script spells it (a pattern)
    };
    const std::vector<Step> steps = {
        {"before the lock", "flock *"},
        {"after the lock", "snapshot=*"},
        {"after the system temporary file was made", "rebuilt=*"},
        {"after the system temporary file was written", "chown \"root:*"},
        {"after the user temporary file was written", "ln -P -T *"},
        {"after the old system copy was kept aside", "mv -f -T -- \"$snapshot\" \"$system_file\""},
        {"after the system copy was renamed", "as_user mv -f -T *"},
        {"after the user copy was renamed", "\\[ -z \"$backup\" \\]"},
        {"after the old system copy was removed", "as_user rm -f -- \"$staged\""},
        {"after the staged file was removed", "echo \"Placed *"},
    };
    const std::string script = (resources_ / "CopyPlist.sh").string();
    for (const Step& step : steps) {
        for (const char* signal : {"HUP", "TERM", "KILL"}) {
            SCOPED_TRACE(std::string(step.name) + ", " + signal);
            fs::remove_all(root_ / "etc");
            fs::remove_all(home_ / ".config");
            writeFile(systemCopy(), oldSettings);
            writeFile(userCopy(), oldSettings);
            writeFile(staged(), kSettings);
            const fs::path mark = dir_.path() / "stopped";
            fs::remove(mark);

            const ProcessOutcome ended =
                runProcess({"/usr/bin/setsid", "--wait", "/bin/bash", script, userCopy().string(),
                            platform::currentStagingFileName(), "-allowUntrusted"},
                           {"VELQUIN_TEST_ROOT=" + root_.string(), "BASH_ENV=" + hook.string(),
                            "STOP_BEFORE=" + std::string(step.before),
                            "STOP_SIGNAL=" + std::string(signal), "STOP_MARK=" + mark.string()});
            ASSERT_TRUE(fs::exists(mark)) << "the step was never reached: " << ended.standardError;
            EXPECT_NE(ended.exitStatus, 0);
            const std::string system = readFile(systemCopy());
            const std::string user = readFile(userCopy());
            if (std::string(signal) != "KILL") {
                // Cleaned up at once: nothing left, and the copies agree.
                EXPECT_EQ(entries(systemCopy().parent_path()), std::vector<std::string>{kName});
                EXPECT_EQ(entries(userCopy().parent_path()), std::vector<std::string>{kName});
                EXPECT_EQ(system, user);
            }
            std::cout << "session ended (" << signal << ") " << step.name << ": system "
                      << (system == kPlaced       ? "new"
                          : system == oldSettings ? "old"
                                                  : "?")
                      << ", user "
                      << (user == kPlaced       ? "new"
                          : user == oldSettings ? "old"
                                                : "?")
                      << ", left in the system folder "
                      << entries(systemCopy().parent_path()).size() - 1 << ", in the user folder "
                      << entries(userCopy().parent_path()).size() - 1 << "\n";

            // The next copy of a save.
            writeFile(staged(), kSettings);
            const ProcessOutcome next =
                runProcess({"/bin/bash", script, userCopy().string(),
                            platform::currentStagingFileName(), "-allowUntrusted"},
                           {"VELQUIN_TEST_ROOT=" + root_.string()});
            EXPECT_EQ(next.exitStatus, 0) << next.standardError;
            EXPECT_EQ(readFile(systemCopy()), kPlaced);
            EXPECT_EQ(readFile(userCopy()), kPlaced);
            EXPECT_EQ(entries(systemCopy().parent_path()), std::vector<std::string>{kName});
            EXPECT_EQ(entries(userCopy().parent_path()), std::vector<std::string>{kName});
        }
    }
}

struct Refusal {
    const char* name;
    const char* says;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class CopyRefuses : public CopyScript, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CopyRefuses, AStagedFileThatIsNotTheUsersOwnSmallPropertyList) {
    const std::string kind = GetParam().name;
    const fs::path secret = root_ / "secret";
    writeFile(secret, "secret of root");
    if (kind == "PlantedLink") {
        fs::create_symlink(secret, staged());
    } else if (kind == "OwnedByAnotherUser") {
        writeFile(staged(), kSettings);
        chown(staged(), nobodyUid());
    } else if (kind == "Folder") {
        fs::create_directories(staged());
    } else if (kind == "TooLarge") {
        // Well-formed, but far beyond any settings file: root would fill its own reserve.
        writeFile(staged(),
                  "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>UID</key><string>" +
                      std::string(65536, 'x') + "</string></dict></plist>\n");
    } else if (kind == "NotAPropertyList") {
        writeFile(staged(), "UID=42\n");
    } else if (kind == "NulBytes") {
        writeFile(staged(), std::string("<?xml version=\"1.0\"?>\n<plist>\0</plist>\n", 39));
    }

    ::testing::internal::CaptureStderr();
    const bool placed = installer().runShellCopyPlist();
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(placed);
    EXPECT_NE(log.find(GetParam().says), std::string::npos) << log;
    EXPECT_NE(log.find("number = 1;}"), std::string::npos) << "not pkexec's 126 or 127: " << log;
    EXPECT_FALSE(fs::exists(systemCopy()));
    EXPECT_FALSE(fs::exists(userCopy()));
    EXPECT_EQ(entries(systemCopy().parent_path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Staged, CopyRefuses,
    ::testing::Values(Refusal{"PlantedLink", "is a symbolic link"},
                      Refusal{"OwnedByAnotherUser", "not by the user who asked"},
                      Refusal{"Missing", "no staged settings file"},
                      Refusal{"Folder", "no staged settings file"},
                      Refusal{"TooLarge", "more than a settings file holds (65536)"},
                      Refusal{"NotAPropertyList", "it is not an XML property list"},
                      Refusal{"NulBytes", "it is not an XML property list"}),
    [](const auto& info) { return std::string(info.param.name); });

#ifdef VELQUIN_DRIVER_PACKAGE
// The install script against a private scheduler, with the driver package of this build
// installed into the test root's package database (a copy of this machine's, so that the
// package's dependencies are met as they are here).
class InstallScript : public Scripts {
  protected:
    void SetUp() override {
        Scripts::SetUp();
        if (IsSkipped()) {
            return;
        }
        fs::copy_file(VELQUIN_DRIVER_PACKAGE, resources_ / "StrandleDriver.deb");
        velquin::testsupport::preparePackageDatabase(root_);
        writeFile(staged(), kSettings);
        useFolders();
    }

    // Starts the private scheduler; the answer is its CUPS_SERVER value.
    std::string startScheduler(bool withQuorrel) {
        scheduler_.emplace(dir_.path() / "cupsd", withQuorrel);
        EXPECT_TRUE(scheduler_->started()) << scheduler_->startError();
        return scheduler_->server();
    }

    KVPrinterInstaller installerFor(const std::string& server) {
        (void)server;
        return installer(std::nullopt, scheduler_->environment());
    }

    std::optional<velquin::testsupport::PrivateScheduler> scheduler_;
};

TEST_F(InstallScript, PlacesTheSettingsInstallsTheDriverAndCreatesTheQueue) {
    const std::string server = startScheduler(true);
    const velquin::testsupport::MachineDpkgLog machineLog;

    ASSERT_TRUE(installerFor(server).runShellInstallPkg("", "Office Printer's", "quorrel:/"));

    EXPECT_TRUE(fs::exists(root_ / "usr" / "lib" / "cups" / "filter" / "strandle"));
    EXPECT_TRUE(fs::exists(root_ / "usr" / "share" / "ppd" / "korvane" / "strandle.ppd"));
    const ProcessOutcome device = scheduler_->lpstat({"-v", "Office_Printer_s"});
    EXPECT_EQ(device.standardOutput, "device for Office_Printer_s: quorrel:/\n")
        << device.standardError;
    const ProcessOutcome printer = scheduler_->lpstat({"-l", "-p", "Office_Printer_s"});
    EXPECT_NE(printer.standardOutput.find("enabled"), std::string::npos) << printer.standardOutput;
    EXPECT_NE(printer.standardOutput.find("Description: Office Printer's"), std::string::npos)
        << printer.standardOutput;
    EXPECT_EQ(readFile(systemCopy()), kPlaced);
    EXPECT_EQ(readFile(userCopy()), kPlaced);
    EXPECT_FALSE(fs::exists(fs::symlink_status(staged())));

    // dpkg logged under the moved root, not in the machine's own log.
    EXPECT_NE(readFile(root_ / "var" / "log" / "dpkg.log").find("strandle"), std::string::npos);
    EXPECT_EQ(machineLog.appended().find("strandle"), std::string::npos) << machineLog.appended();
}

// The driver's own PPD, as the driver package installs it.
const std::string kDriverPpd = std::string(VELQUIN_SOURCE_DIR) + "/filter/resources/strandle.ppd";

// A queue on the driver's device URI is the driver's only when its PPD is the driver's: then the
// install updates its description and keeps what the administrator made of it (disabled,
// rejecting jobs, a default of their own); a queue on quorrel:/ with another PPD is an
// administrator's own, left exactly as it is with a reason naming it.
TEST_F(InstallScript, UpdatesOnlyTheDriversOwnQueueAndKeepsItsState) {
    const std::string server = startScheduler(true);
    struct Case {
        const char* name;
        std::vector<std::string> driver;  // lpadmin's arguments for the queue's driver
        bool installs;
        const char* description;  // afterwards
        const char* reason;       // in the failure's reason
    };
    const std::vector<Case> cases = {
        {"the driver's queue", {"-P", kDriverPpd}, true, "Office", ""},
        {"an administrator's queue with another PPD",
         {"-m", "raw"},
         false,
         "Earlier",
         "already exists on quorrel:/ with another PPD ('Local Raw Printer')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> create = {"-p", "Office", "-D", "Earlier", "-v", "quorrel:/"};
        create.insert(create.end(), c.driver.begin(), c.driver.end());
        ASSERT_EQ(scheduler_->lpadmin(create).exitStatus, 0);
        if (c.installs) {
            ASSERT_EQ(scheduler_->lpadmin({"-p", "Office", "-o", "PageSize=Letter"}).exitStatus, 0);
        }
        ASSERT_EQ(runProcess({"/usr/sbin/cupsdisable", "-h", server, "Office"}).exitStatus, 0);
        ASSERT_EQ(runProcess({"/usr/sbin/cupsreject", "-h", server, "Office"}).exitStatus, 0);
        const std::string before = scheduler_->lpstat({"-l", "-p", "Office"}).standardOutput;

        const ScriptOutcome outcome = installerFor(server).installPkg("", "Office", "quorrel:/");
        EXPECT_EQ(outcome.succeeded, c.installs) << outcome.reason;

        const ProcessOutcome printer = scheduler_->lpstat({"-l", "-p", "Office"});
        EXPECT_NE(printer.standardOutput.find(std::string("Description: ") + c.description + "\n"),
                  std::string::npos)
            << printer.standardOutput;
        EXPECT_NE(printer.standardOutput.find("disabled"), std::string::npos)
            << printer.standardOutput;
        EXPECT_NE(scheduler_->lpstat({"-a", "Office"}).standardOutput.find("not accepting"),
                  std::string::npos);
        EXPECT_EQ(scheduler_->devices(), "device for Office: quorrel:/\n");
        if (c.installs) {
            const ProcessOutcome options =
                runProcess({"/usr/bin/lpoptions", "-h", server, "-p", "Office", "-l"});
            EXPECT_NE(options.standardOutput.find("*Letter"), std::string::npos)
                << options.standardOutput;
        } else {
            EXPECT_EQ(printer.standardOutput, before);
            EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
        }
        ASSERT_EQ(scheduler_->lpadmin({"-x", "Office"}).exitStatus, 0);
    }
}

// A driver of the same version installed already (through apt, say) and intact is left as it
// is; one with a file missing is repaired by installing the same version again.
TEST_F(InstallScript, KeepsAnIntactDriverOfTheSameVersionAndRepairsADamagedOne) {
    const std::string server = startScheduler(true);
    ASSERT_TRUE(installerFor(server).runShellInstallPkg("", "Office", "quorrel:/"));
    const fs::path dpkgLog = root_ / "var" / "log" / "dpkg.log";
    const std::string logAfterInstall = readFile(dpkgLog);

    writeFile(staged(), kSettings);
    EXPECT_TRUE(installerFor(server).runShellInstallPkg("", "Office", "quorrel:/"));
    EXPECT_EQ(readFile(dpkgLog), logAfterInstall) << "an intact driver is not installed again";

    const fs::path filter = root_ / "usr" / "lib" / "cups" / "filter" / "strandle";
    fs::remove(filter);
    writeFile(staged(), kSettings);
    EXPECT_TRUE(installerFor(server).runShellInstallPkg("", "Office", "quorrel:/"));
    EXPECT_TRUE(fs::exists(filter));
    EXPECT_EQ(scheduler_->devices(), "device for Office: quorrel:/\n");
    EXPECT_EQ(readFile(userCopy()), kPlaced);
}

// Without the driver's backend the settings are still placed (what the user typed is kept),
// nothing is installed, and the last line says what is missing and what to do.
TEST_F(InstallScript, WithoutTheBackendPlacesTheSettingsAndInstallsNothing) {
    startScheduler(false);

    const ScriptOutcome outcome =
        installer(std::nullopt, scheduler_->environment()).installPkg("", "Office", "quorrel:/");

    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.reason.find("the settings are in place, but the print service's CUPS "
                                  "backend quorrel is missing"),
              std::string::npos)
        << outcome.reason;
    EXPECT_NE(outcome.reason.find("the driver was not installed"), std::string::npos);
    EXPECT_EQ(outcome.reason.find("InstallPkg.sh:"), std::string::npos) << outcome.reason;
    EXPECT_EQ(scheduler_->devices(), "");
    EXPECT_FALSE(fs::exists(root_ / "usr" / "lib" / "cups" / "filter" / "strandle"));
    EXPECT_EQ(readFile(systemCopy()), kPlaced);
    EXPECT_EQ(readFile(userCopy()), kPlaced);

    // A staged file the copy refuses: nothing is placed, and that is the reason given.
    writeFile(staged(), "not a property list");
    const ScriptOutcome refused =
        installer(std::nullopt, scheduler_->environment()).installPkg("", "Office", "quorrel:/");
    EXPECT_FALSE(refused.succeeded);
    EXPECT_NE(
        refused.reason.find("step 1 of 3, placing the settings, failed; nothing was installed"),
        std::string::npos)
        << refused.reason;
}

// Makes a copy of the built driver package whose control fields are changed by `edit` (a sed
// expression), so that a test can offer a package with another version or dependency.
fs::path editedDriverPackage(const fs::path& folder, const std::string& edit) {
    const fs::path tree = folder / "edited-tree";
    const fs::path deb = folder / "edited.deb";
    EXPECT_EQ(
        runProcess({"/usr/bin/dpkg-deb", "-R", VELQUIN_DRIVER_PACKAGE, tree.string()}).exitStatus,
        0);
    EXPECT_EQ(runProcess({"/bin/sed", "-i", "-e", edit, (tree / "DEBIAN" / "control").string()})
                  .exitStatus,
              0);
    const ProcessOutcome built =
        runProcess({"/usr/bin/dpkg-deb", "--root-owner-group", "-b", tree.string(), deb.string()});
    EXPECT_EQ(built.exitStatus, 0) << built.standardError;
    return deb;
}

// Every precondition is checked before anything changes, each with its own reason: the
// scheduler, a queue that CUPS folds onto another driver's, an administrator's hold on an older
// driver, dependencies apt cannot install.
TEST_F(InstallScript, APreconditionThatFailsChangesNothingAndSaysWhatToDo) {
    startScheduler(true);
    ASSERT_EQ(
        scheduler_->lpadmin({"-p", "office", "-v", "testbackend:/", "-m", "raw", "-E"}).exitStatus,
        0);
    const std::string deadServer =
        "CUPS_SERVER=127.0.0.1:" + std::to_string(velquin::testsupport::freeLoopbackPort());

    struct Case {
        const char* name;
        std::string printer;
        std::vector<std::string> environment;  // replaces the scheduler's own entries
        std::string setUp;                     // "hold-older", "absent-dependency" or empty
        std::string says;
    };
    const std::vector<Case> cases = {
        {"the scheduler does not answer",
         "Lobby",
         {deadServer},
         "",
         "the print scheduler (CUPS) does not answer"},
        {"the same name in other capitals is another driver's queue",
         "Office",
         {},
         "",
         "a printer queue 'office' already exists with device URI testbackend:/"},
        {"a dependency apt cannot install",
         "Lobby",
         {},
         "absent-dependency",
         "the driver needs velquin-test-absent-package, which apt cannot install here"},
        {"an older driver held by the administrator",
         "Lobby",
         {},
         "hold-older",
         "is held by the administrator at version 0.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setUp == "hold-older") {
            const fs::path older = editedDriverPackage(dir_.path(), "s/^Version: .*/Version: 0.9/");
            ASSERT_EQ(runProcess({"/usr/bin/dpkg", "--root=" + root_.string(),
                                  "--log=" + (root_ / "var" / "log" / "dpkg.log").string(),
                                  "--force-script-chrootless", "--install", older.string()})
                          .exitStatus,
                      0);
            ASSERT_EQ(runProcess({"/bin/bash", "-c",
                                  "echo 'strandle hold' | dpkg --root=\"$0\" --set-selections",
                                  root_.string()})
                          .exitStatus,
                      0);
        } else if (c.setUp == "absent-dependency") {
            fs::copy_file(
                editedDriverPackage(dir_.path(), "s/^Depends: .*/&, velquin-test-absent-package/"),
                resources_ / "StrandleDriver.deb", fs::copy_options::overwrite_existing);
        }
        std::vector<std::string> environment = scheduler_->environment();
        for (const std::string& entry : c.environment) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            std::erase_if(environment,
                          [&](const std::string& own) { return own.rfind(name, 0) == 0; });
            environment.push_back(entry);
        }
        const std::string before =
            velquin::testsupport::describeTree(root_) + scheduler_->devices();

        const ScriptOutcome outcome =
            installer(std::nullopt, environment).installPkg("", c.printer, "quorrel:/");

        EXPECT_FALSE(outcome.succeeded);
        EXPECT_NE(outcome.reason.find(c.says), std::string::npos) << outcome.reason;
        EXPECT_NE(outcome.reason.find("nothing was changed"), std::string::npos) << outcome.reason;
        EXPECT_EQ(velquin::testsupport::describeTree(root_) + scheduler_->devices(), before);
        EXPECT_EQ(readFile(staged()), kSettings);
        fs::remove_all(dir_.path() / "edited-tree");
        fs::remove(dir_.path() / "edited.deb");
    }
}

// Queue names as CUPS sees them: the driver's queue found in other capitals and updated; a name
// longer than CUPS allows shortened on a character boundary, the description keeping the full
// text; a line break in the description mapped, never a line of its own in printers.conf.
TEST_F(InstallScript, NamesQueuesAsCUPSComparesAndStoresThem) {
    startScheduler(true);
    ASSERT_EQ(scheduler_
                  ->lpadmin({"-p", "office_printer_2", "-D", "Earlier", "-v", "quorrel:/", "-P",
                             kDriverPpd})
                  .exitStatus,
              0);
    std::string chinese;
    for (int i = 0; i < 50; ++i) {
        chinese += "\xe6\x89\x93";  // U+6253, three bytes in UTF-8: 150 bytes in all
    }

    struct Case {
        const char* name;
        std::string printer;
        std::string queue;        // expected queue name; empty: only checked below
        std::string description;  // expected description
    };
    const std::vector<Case> cases = {
        {"other capitals update the driver's queue", "Office Printer 2", "office_printer_2",
         "Office Printer 2"},
        {"a 150-byte Chinese name", chinese, "", chinese},
        {"a line break in the description", "Front\nDenyUser all", "Front_DenyUser_all",
         "Front_DenyUser all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(staged(), kSettings);
        const ScriptOutcome outcome = installer(std::nullopt, scheduler_->environment())
                                          .installPkg("", c.printer, "quorrel:/");
        ASSERT_TRUE(outcome.succeeded) << outcome.reason;

        std::string queue = c.queue;
        if (queue.empty()) {
            // The only queue not named by another case.
            std::istringstream lines(scheduler_->devices());
            for (std::string line; std::getline(lines, line);) {
                const std::string name = line.substr(11, line.find(": ") - 11);
                if (name != "office_printer_2" && name != "Front_DenyUser_all") {
                    queue = name;
                }
            }
            EXPECT_LE(queue.size(), 127u);
            EXPECT_EQ(queue.compare(0, 3, "\xe6\x89\x93"), 0) << queue;
            // Whole characters, then "_" and a digest.
            const std::size_t cut = queue.rfind('_');
            ASSERT_NE(cut, std::string::npos);
            EXPECT_EQ(cut % 3, 0u) << queue;
            EXPECT_EQ(queue.size() - cut, 9u) << queue;
        }
        const ProcessOutcome device = scheduler_->lpstat({"-v", queue});
        EXPECT_EQ(device.standardOutput, "device for " + queue + ": quorrel:/\n");
        const ProcessOutcome printer = scheduler_->lpstat({"-l", "-p", queue});
        EXPECT_NE(printer.standardOutput.find("Description: " + c.description + "\n"),
                  std::string::npos)
            << printer.standardOutput;
    }
    // One queue per name, and no directive from the description.
    std::istringstream lines(scheduler_->devices());
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        ++count;
    }
    EXPECT_EQ(count, 3);
    const std::string printersConf = readFile(dir_.path() / "cupsd" / "conf" / "printers.conf");
    EXPECT_EQ(printersConf.find("\nDenyUser"), std::string::npos) << printersConf;
}

// Another installation holding the package manager's lock: the install says it waits, waits,
// and then installs.
TEST_F(InstallScript, WaitsForABusyPackageManagerAndSaysSo) {
    startScheduler(true);
    // Another package, of nothing but its control file.
    const fs::path otherTree = dir_.path() / "other";
    const fs::path other = dir_.path() / "other.deb";
    writeFile(otherTree / "DEBIAN" / "control",
              "Package: velquin-test-other\nVersion: 1\nArchitecture: all\n"
              "Maintainer: x <x@example.org>\nDescription: x\n x\n");
    ASSERT_EQ(runProcess({"/usr/bin/dpkg-deb", "--root-owner-group", "-b", otherTree.string(),
                          other.string()})
                  .exitStatus,
              0);
    // A real apt-get in the test root that holds the lock for a few seconds.
    const std::string holder =
        "apt-get -q -y -o Dir=\"$0\" -o Dir::State::status=\"$0/var/lib/dpkg/status\" "
        "-o Dir::Etc=\"$0/etc/apt\" -o Dir::Log=\"$0/var/log/apt\" -o "
        "DPkg::Options::=--root=\"$0\" "
        "-o DPkg::Options::=--log=\"$0/var/log/dpkg.log\" -o "
        "DPkg::Options::=--force-script-chrootless "
        "-o 'DPkg::Pre-Invoke::=sleep 5' install \"$1\" >/dev/null 2>&1 & sleep 1";
    ASSERT_EQ(runProcess({"/bin/bash", "-c", holder, root_.string(), other.string()}).exitStatus,
              0);

    const platform::AdminResult run =
        UnelevatedAdminPrompt(UnelevatedAdminPrompt::Answer::Authorise,
                              [&] {
                                  std::vector<std::string> environment = scheduler_->environment();
                                  environment.push_back("VELQUIN_TEST_ROOT=" + root_.string());
                                  return environment;
                              }())
            .runWithAdministratorPrivileges({{"/bin/bash", true},
                                             {(resources_ / "InstallPkg.sh").string(), false},
                                             {resources_.string(), false},
                                             {"Office", false},
                                             {"quorrel:/", false},
                                             {"", false},
                                             {userCopy().string(), false},
                                             {platform::currentStagingFileName(), false},
                                             {"/", true},
                                             {"-allowUntrusted", true}});

    ASSERT_TRUE(run.succeeded()) << (run.error ? run.error->message : "");
    EXPECT_NE(run.result->find("The package manager is busy with another installation"),
              std::string::npos)
        << *run.result;
    EXPECT_EQ(scheduler_->devices(), "device for Office: quorrel:/\n");
}
#endif

}  // namespace
