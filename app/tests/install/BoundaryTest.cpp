// The privileged boundary: the administrator helper that pkexec runs as root, with the app's two
// real scripts installed beside it and the fixed folders moved under a test root. Argument lists
// other than the app's own forms end with status 1 and a one-line reason, and change nothing: not
// the test root (where dpkg would keep its database and its log), not a folder holding a crafted
// package database, not the scheduler's queues. The app's own requests, sent the way the app
// sends them, do their work without writing the machine's dpkg log.
#include "InstallTestSupport.h"
#include "KVPDFInstaller.h"
#include "Locations.h"
#include "PkexecAdminPrompt.h"
#include "ProcessRunner.h"
#include "PropertyList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace velquin;
using namespace velquin::platform;
using velquin::testsupport::AppFolderEnvironment;
using velquin::testsupport::copyAppScripts;
using velquin::testsupport::describeTree;
using velquin::testsupport::installAdminHelper;
using velquin::testsupport::makeTestRoot;
using velquin::testsupport::PrivateScheduler;
using velquin::testsupport::readFile;
using velquin::testsupport::TemporaryFolder;
using velquin::testsupport::writeFile;

namespace {

const char* const kName = "com.tamsk.Orbenst.plist";
const std::string kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>UID</key><string>42</string></dict></plist>\n";
const fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;

// The driver package the app ships, in the app's resources and in the test root's package
// database; a stand-in where this tree builds no package.
void placeDriverPackage(const fs::path& resources, const fs::path& root) {
#ifdef VELQUIN_DRIVER_PACKAGE
    fs::copy_file(VELQUIN_DRIVER_PACKAGE, resources / "StrandleDriver.deb");
    velquin::testsupport::preparePackageDatabase(root);
#else
    (void)root;
    writeFile(resources / "StrandleDriver.deb", "not built in this tree");
#endif
}

// The app installed as the package installs it (<base>/libexec/velquin/velquin-admin beside
// <base>/share/velquin), a test root standing in for "/", a home folder, and a private scheduler
// holding two queues that are not this driver's.
class Boundary : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "the helper and the scripts run as root";
        }
        fs::permissions(dir_.path(), kExecutable);
        helper_ = installAdminHelper(dir_.path());
        resources_ = dir_.path() / "share" / "velquin";
        root_ = dir_.path() / "root";
        home_ = dir_.path() / "home";
        crafted_ = dir_.path() / "crafted";
        copyAppScripts(resources_);
        placeDriverPackage(resources_, root_);
        makeTestRoot(root_);
        writeFile(staged(), kSettings);
        fs::create_directories(home_);

        // A folder a caller could pass as the install target: a package database in which the
        // driver is installed with a remove script of the caller's choosing.
        writeFile(crafted_ / "var" / "lib" / "dpkg" / "status",
                  "Package: strandle\nStatus: install ok installed\nPriority: optional\n"
                  "Architecture: all\nVersion: 0.1\nMaintainer: x <x@example.org>\n"
                  "Description: x\n\n");
        writeFile(crafted_ / "var" / "lib" / "dpkg" / "info" / "strandle.prerm",
                  "#!/bin/sh\ntouch /crafted-prerm-ran\n", kExecutable);
        writeFile(crafted_ / "var" / "lib" / "dpkg" / "info" / "strandle.list", "");

        scheduler_.emplace(dir_.path() / "cupsd");
        ASSERT_TRUE(scheduler_->started()) << scheduler_->startError();
        for (const char* queue : {"Foreign", "_lead"}) {
            ASSERT_EQ(scheduler_->lpadmin({"-p", queue, "-v", "testbackend:/", "-m", "raw", "-E"})
                          .exitStatus,
                      0);
        }
    }

    fs::path staged() const { return root_ / "tmp" / platform::currentStagingFileName(); }
    std::string prefs() const { return (home_ / ".config" / "velquin" / kName).string(); }
    std::string installScript() const { return (resources_ / "InstallPkg.sh").string(); }
    std::string copyScript() const { return (resources_ / "CopyPlist.sh").string(); }

    // The app's own requests, as the helper receives them after pkexec.
    std::vector<std::string> installRequest(const std::string& printer = "Office") const {
        return {"/bin/bash", installScript(), resources_.string(), printer, "quorrel:/",
                "",          prefs(),         stagedName(),        "/",     "-allowUntrusted"};
    }
    std::vector<std::string> copyRequest() const {
        return {"/bin/bash", copyScript(), prefs(), stagedName(), "-allowUntrusted"};
    }
    static std::string stagedName() { return platform::currentStagingFileName(); }

    // The environment pkexec and the test give the helper.
    std::vector<std::string> environment(const std::optional<std::string>& pkexecUid = "0") const {
        std::vector<std::string> env = scheduler_->environment();
        env.push_back("VELQUIN_TEST_ROOT=" + root_.string());
        if (pkexecUid) {
            env.push_back("PKEXEC_UID=" + *pkexecUid);
        }
        return env;
    }

    // Everything a request could change.
    std::string state() const {
        return "root:\n" + describeTree(root_) + "crafted:\n" + describeTree(crafted_) + "home:\n" +
               describeTree(home_) + "queues:\n" + scheduler_->devices();
    }

    TemporaryFolder dir_{"velquin-boundary"};
    fs::path helper_;
    fs::path resources_;
    fs::path root_;
    fs::path home_;
    fs::path crafted_;
    std::optional<PrivateScheduler> scheduler_;
};

std::vector<std::string> with(std::vector<std::string> words, std::size_t index,
                              const std::string& word) {
    words.at(index) = word;
    return words;
}

std::vector<std::string> plus(std::vector<std::string> words, const std::string& word) {
    words.push_back(word);
    return words;
}

std::vector<std::string> withoutLast(std::vector<std::string> words) {
    words.pop_back();
    return words;
}

TEST_F(Boundary, EveryOtherArgumentListIsRefusedAndChangesNothing) {
    // Word positions in a request: 0 /bin/bash, 1 the script, then the script's arguments.
    enum {
        kResources = 2,
        kPrinter = 3,
        kUri = 4,
        kPrefs = 6,
        kStaged = 7,
        kTarget = 8,
        kLast = 9
    };
    enum { kCopyPrefs = 2, kCopyStaged = 3, kCopyLast = 4 };
    const fs::path elsewhere = dir_.path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(copyScript(), elsewhere / "CopyPlist.sh");
    fs::copy_file(installScript(), elsewhere / "InstallPkg.sh");
    fs::copy_file(resources_ / "ScriptLines.bash", elsewhere / "ScriptLines.bash");
    const std::string name = kName;
    const std::string home = home_.string();

    struct Case {
        const char* name;
        std::vector<std::string> words;
        const char* says;
        std::optional<std::string> pkexecUid = "0";
    };
    const std::vector<Case> cases = {
        // The install target.
        {"target /x", with(installRequest(), kTarget, "/x"), "install target must be /"},
        {"target //x", with(installRequest(), kTarget, "//x"), "install target must be /"},
        {"target with a crafted package database",
         with(installRequest(), kTarget, crafted_.string()), "install target must be /"},
        {"relative target", with(installRequest(), kTarget, "x"), "install target must be /"},
        {"empty target", with(installRequest(), kTarget, ""), "install target must be /"},
        {"target //", with(installRequest(), kTarget, "//"), "install target must be /"},
        // The device URI.
        {"another URI", with(installRequest(), kUri, "testbackend:/"),
         "device URI must be quorrel:/"},
        {"quorrel:/x", with(installRequest(), kUri, "quorrel:/x"), "device URI must be quorrel:/"},
        {"quorrel with a host", with(installRequest(), kUri, "quorrel://10.0.0.1/"),
         "device URI must be quorrel:/"},
        {"empty URI", with(installRequest(), kUri, ""), "device URI must be quorrel:/"},
        // Counts and the fixed last word.
        {"extra install argument", plus(installRequest(), "--force-all"), "takes 8 arguments"},
        {"missing install argument", withoutLast(installRequest()), "takes 8 arguments"},
        {"another last word", with(installRequest(), kLast, "--force-all"), "-allowUntrusted"},
        {"extra copy argument", plus(copyRequest(), "x"), "takes 3 arguments"},
        {"missing copy argument", withoutLast(copyRequest()), "takes 3 arguments"},
        {"another last copy word", with(copyRequest(), kCopyLast, "--x"), "-allowUntrusted"},
        // The staging name: a name of the one form, never a path or another file.
        {"staged path instead of a name", with(copyRequest(), kCopyStaged, staged().string()),
         "not a staging name"},
        {"staged name with a folder", with(copyRequest(), kCopyStaged, "../" + stagedName()),
         "not a staging name"},
        {"the fixed name of earlier releases", with(copyRequest(), kCopyStaged, name),
         "not a staging name"},
        {"staged name too short", with(copyRequest(), kCopyStaged, stagedName().substr(1)),
         "not a staging name"},
        {"staged name with capitals", with(copyRequest(), kCopyStaged, name + ".0123456789ABCDEF"),
         "not a staging name"},
        {"staged name with a line break", with(copyRequest(), kCopyStaged, stagedName() + "\n"),
         "not a staging name"},
        {"install's staged name another file", with(installRequest(), kStaged, "/etc/shadow"),
         "not a staging name"},
        {"install's staged name empty", with(installRequest(), kStaged, ""), "not a staging name"},
        // Paths.
        {"foreign resources folder", with(installRequest(), kResources, elsewhere.string()),
         "not the resources folder"},
        {"relative resources folder", with(installRequest(), kResources, "share/velquin"),
         "not the resources folder"},
        {"resources folder not normalised",
         with(installRequest(), kResources, resources_.string() + "/../velquin"),
         "not the resources folder"},
        {"relative preference file", with(installRequest(), kPrefs, "home/.config/velquin/" + name),
         "not a user preference file path"},
        {"preference file not normalised",
         with(copyRequest(), kCopyPrefs, home + "/x/../.config/velquin/" + name),
         "not a user preference file path"},
        {"preference file with //",
         with(copyRequest(), kCopyPrefs, home + "//.config/velquin/" + name),
         "not a user preference file path"},
        {"preference file ending in /", with(copyRequest(), kCopyPrefs, prefs() + "/"),
         "not a user preference file path"},
        {"system file as the preference file", with(copyRequest(), kCopyPrefs, "/etc/shadow"),
         "not a user preference file path"},
        {"system-wide copy as the preference file",
         with(copyRequest(), kCopyPrefs, "/etc/velquin/" + name),
         "not a user preference file path"},
        {"system-wide copy as the install's preference file",
         with(installRequest(), kPrefs, "/etc/velquin/" + name), "not a user preference file path"},
        {"system-wide copy of the moved root as the preference file",
         with(copyRequest(), kCopyPrefs, (root_ / "etc" / "velquin" / kName).string()),
         "user preference file path"},
        {"the earlier place of the user copy",
         with(copyRequest(), kCopyPrefs, home + "/Library/Preferences/" + name),
         "not a user preference file path"},
        {"the earlier system-wide place",
         with(installRequest(), kPrefs, "/Library/Preferences/" + name),
         "not a user preference file path"},
        {"no folder before velquin/", with(copyRequest(), kCopyPrefs, "/velquin/" + name),
         "not a user preference file path"},
        {"another folder than velquin/",
         with(copyRequest(), kCopyPrefs, home + "/.config/velquin2/" + name),
         "not a user preference file path"},
        {"another file name", with(copyRequest(), kCopyPrefs, home + "/.config/velquin/x.plist"),
         "not a user preference file path"},
        // The program and the script.
        {"another program", with(copyRequest(), 0, "/bin/sh"), "only /bin/bash"},
        {"a shell command",
         {"/bin/bash", "-c", "touch /tmp/velquin-pwned"},
         "not absolute and normalised"},
        {"a script elsewhere", with(copyRequest(), 1, (elsewhere / "CopyPlist.sh").string()),
         "not one of the app's scripts"},
        {"script path not normalised",
         with(copyRequest(), 1, resources_.string() + "/../velquin/CopyPlist.sh"),
         "not absolute and normalised"},
        {"nothing", {}, "usage"},
        // The user who asked.
        {"no PKEXEC_UID", copyRequest(), "PKEXEC_UID", std::nullopt},
        {"PKEXEC_UID not a number", copyRequest(), "PKEXEC_UID", std::string("root")},
        {"PKEXEC_UID of nobody known", copyRequest(), "no user with id", std::string("3999999999")},
        // Printer names the script refuses once the forms are right.
        {"empty printer name", with(installRequest(), kPrinter, ""), "no printer name given"},
        {"an existing queue with a foreign URI", installRequest("Foreign"),
         "a printer queue 'Foreign' already exists with device URI testbackend:/"},
        {"a leading - mapped onto a foreign queue", installRequest("-lead"),
         "a printer queue '_lead' already exists with device URI testbackend:/"},
    };

    const std::string before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = c.words;
        argv.insert(argv.begin(), helper_.string());
        const ProcessOutcome run = runProcess(argv, environment(c.pkexecUid));
        EXPECT_EQ(run.exitStatus, 1) << run.standardError;
        EXPECT_NE(run.standardError.find(c.says), std::string::npos) << run.standardError;
        EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1)
            << "one line: " << run.standardError;
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(state(), before);
    }
    EXPECT_FALSE(fs::exists("/crafted-prerm-ran"));
    EXPECT_FALSE(fs::exists("/tmp/velquin-pwned"));
    EXPECT_EQ(readFile(staged()), kSettings);
}

#ifdef VELQUIN_DRIVER_PACKAGE
// The app's own requests through pkexec and the helper, as the app makes them: a printer name
// with a leading - and a comma becomes a queue that lpstat cannot mistake for an option or a
// list, the settings are
// placed, the staged file goes, a second install updates the driver's own queue, and the
// queues that are not the driver's stay as they were.
TEST_F(Boundary, TheAppsOwnRequestsDoTheirWork) {
    const fs::path pkexec = dir_.path() / "pkexec";
    std::string body = "#!/bin/bash\n";
    for (const std::string& entry : environment(std::nullopt)) {
        body += "export '" + entry + "'\n";
    }
    body += "PKEXEC_UID=$(id -u) exec \"$@\"\n";
    writeFile(pkexec, body, fs::perms::owner_all);
    const AppFolderEnvironment folders(home_.string(), resources_.string());
    KVPrinterInstaller installer(
        std::make_shared<PkexecAdminPrompt>(pkexec.string(), helper_.string()));
    const velquin::testsupport::MachineDpkgLog machineLog;

    ASSERT_TRUE(installer.runShellInstallPkg("", "-h lead,x", "quorrel:/"));
    const std::string devices = scheduler_->devices();
    for (const char* line :
         {"device for _h_lead_x: quorrel:/\n", "device for Foreign: testbackend:/\n",
          "device for _lead: testbackend:/\n"}) {
        EXPECT_NE(devices.find(line), std::string::npos) << devices;
    }
    EXPECT_EQ(std::count(devices.begin(), devices.end(), '\n'), 3) << devices;
    EXPECT_NE(
        scheduler_->lpstat({"-l", "-p", "_h_lead_x"}).standardOutput.find("Description: -h lead,x"),
        std::string::npos);
    // Both copies written anew from the staged settings.
    const std::string placed = plist::toXml({{"UID", "42"}}).value_or("");
    EXPECT_EQ(readFile(prefs()), placed);
    EXPECT_EQ(readFile(root_ / "etc" / "velquin" / kName), placed);
    EXPECT_FALSE(fs::exists(staged()));

    // Save: the copy alone.
    writeFile(staged(), kSettings);
    ASSERT_TRUE(installer.runShellCopyPlist());
    EXPECT_FALSE(fs::exists(staged()));

    // Install again: the driver's own queue is updated.
    writeFile(staged(), kSettings);
    ASSERT_TRUE(installer.runShellInstallPkg("", "-h lead,x", "quorrel:/"));
    EXPECT_NE(scheduler_->devices().find("device for _h_lead_x: quorrel:/\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(staged()));

    EXPECT_EQ(machineLog.appended().find("strandle"), std::string::npos) << machineLog.appended();
    EXPECT_NE(readFile(root_ / "var" / "log" / "dpkg.log").find("strandle"), std::string::npos);
}
#endif

}  // namespace
