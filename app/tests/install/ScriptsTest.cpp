// The Linux install and copy scripts, run through the test runner as root would run them under
// pkexec, with the fixed folders moved under a test root: the copy script's owners, modes and
// refusals, and the install script against a private CUPS scheduler.
#include "InstallTestSupport.h"
#include "KVPDFInstaller.h"
#include "ProcessRunner.h"
#include "UnelevatedAdminPrompt.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>

namespace fs = std::filesystem;
using namespace velquin;
using namespace velquin::platform;
using velquin::testsupport::readFile;
using velquin::testsupport::ScopedEnvironment;
using velquin::testsupport::TemporaryFolder;
using velquin::testsupport::writeFile;

namespace {

const char* const kName = "com.tamsk.Orbenst.plist";
const std::string kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>UID</key><string>42</string></dict></plist>\n";

struct stat statOf(const fs::path& path) {
    struct stat info {};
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
        resources_ = dir_.path() / "res 'of' the \"app\"";
        home_ = dir_.path() / "home";
        fs::create_directories(root_ / "tmp");
        fs::permissions(root_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
        for (const char* script : {"InstallPkg.sh", "CopyPlist.sh"}) {
            fs::create_directories(resources_);
            fs::copy_file(fs::path(VELQUIN_SOURCE_DIR) / "app" / "resources" / script,
                          resources_ / script);
        }
        fs::create_directories(home_);
    }

    fs::path staged() const { return root_ / "tmp" / kName; }
    fs::path systemCopy() const { return root_ / "Library" / "Preferences" / kName; }
    fs::path userCopy() const { return home_ / "Library" / "Preferences" / kName; }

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
    std::optional<ScopedEnvironment> resourcesEnv_;
    std::optional<ScopedEnvironment> homeEnv_;

    void useFolders() {
        resourcesEnv_.emplace("VELQUIN_RESOURCES_DIR", resources_.string());
        homeEnv_.emplace("HOME", home_.string());
    }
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

    EXPECT_EQ(readFile(systemCopy()), kSettings);
    const struct stat system = statOf(systemCopy());
    EXPECT_TRUE(S_ISREG(system.st_mode));
    EXPECT_EQ(system.st_uid, 0u);
    EXPECT_EQ(system.st_gid, lpGid());
    EXPECT_EQ(system.st_mode & 07777, 0640u);

    EXPECT_EQ(readFile(userCopy()), kSettings);
    const struct stat user = statOf(userCopy());
    EXPECT_TRUE(S_ISREG(user.st_mode));
    EXPECT_EQ(user.st_uid, 0u);
    EXPECT_EQ(user.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile(victim), "untouched");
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
    EXPECT_EQ(readFile(userCopy()), kSettings);
    const struct stat system = statOf(systemCopy());
    EXPECT_EQ(system.st_uid, 0u);
    EXPECT_EQ(system.st_gid, lpGid());
    EXPECT_EQ(system.st_mode & 07777, 0640u);
}

// The user copy is written with the rights of the user who asked, so it cannot land in a folder
// that user may not write.
TEST_F(CopyScript, UserCopyGoesOnlyWhereTheUserMayWrite) {
    const uid_t nobody = nobodyUid();
    writeFile(staged(), kSettings);
    chown(staged(), nobody);
    fs::create_directories(userCopy().parent_path());  // owned by root, 0755

    EXPECT_FALSE(installer(nobody).runShellCopyPlist());
    EXPECT_FALSE(fs::exists(userCopy()));
}

struct Refusal {
    const char* name;
    const char* says;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class CopyRefuses : public CopyScript, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CopyRefuses, AStagedFileThatIsNotTheUsersOwn) {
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
    }

    ::testing::internal::CaptureStderr();
    const bool placed = installer().runShellCopyPlist();
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(placed);
    EXPECT_NE(log.find(GetParam().says), std::string::npos) << log;
    EXPECT_NE(log.find("number = 1;}"), std::string::npos) << "not pkexec's 126 or 127: " << log;
    EXPECT_FALSE(fs::exists(systemCopy()));
    EXPECT_FALSE(fs::exists(userCopy()));
}

INSTANTIATE_TEST_SUITE_P(Staged, CopyRefuses,
                         ::testing::Values(Refusal{"PlantedLink", "is a symbolic link"},
                                           Refusal{"OwnedByAnotherUser",
                                                   "not by the user who asked"},
                                           Refusal{"Missing", "no staged settings file"},
                                           Refusal{"Folder", "no staged settings file"}),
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
        const fs::path dpkg = root_ / "var" / "lib" / "dpkg";
        fs::create_directories(dpkg / "updates");
        fs::create_directories(dpkg / "info");
        fs::copy_file("/var/lib/dpkg/status", dpkg / "status");
        const ProcessOutcome packages =
            runProcess({"/usr/bin/dpkg-query", "-W", "-f=${binary:Package}\\n"});
        std::istringstream names(packages.standardOutput);
        for (std::string name; std::getline(names, name);) {
            writeFile(dpkg / "info" / (name + ".list"), "");
        }
        writeFile(staged(), kSettings);
        useFolders();
    }

    void TearDown() override {
        if (!state_.empty()) {
            runProcess({PRIVATE_CUPSD, "stop", state_.string()});
        }
    }

    // Starts the private scheduler; the answer is its CUPS_SERVER value.
    std::string startScheduler(bool withQuorrel) {
        state_ = dir_.path() / "cupsd";
        std::vector<std::string> argv = {PRIVATE_CUPSD,
                                         "start",
                                         state_.string(),
                                         "--backend",
                                         VELQUIN_BIN_DIR "/testbackend",
                                         "--filter",
                                         VELQUIN_BIN_DIR "/strandle"};
        if (!withQuorrel) {
            argv.push_back("--no-quorrel");
        }
        const ProcessOutcome started = runProcess(argv);
        EXPECT_EQ(started.exitStatus, 0) << started.standardError;
        std::string env = readFile(state_ / "env");
        while (!env.empty() && env.back() == '\n') {
            env.pop_back();
        }
        EXPECT_EQ(env.rfind("CUPS_SERVER=", 0), 0u) << env;
        return env.substr(std::string("CUPS_SERVER=").size());
    }

    ProcessOutcome lpstat(const std::string& server, std::vector<std::string> args) {
        args.insert(args.begin(), {"/usr/bin/lpstat", "-h", server});
        return runProcess(args);
    }

    fs::path state_;
};

TEST_F(InstallScript, InstallsTheDriverCreatesTheQueueAndPlacesTheSettings) {
    const std::string server = startScheduler(true);

    ASSERT_TRUE(installer(std::nullopt, {"CUPS_SERVER=" + server})
                    .runShellInstallPkg("", "Office Printer's", "quorrel:/"));

    EXPECT_TRUE(fs::exists(root_ / "usr" / "lib" / "cups" / "filter" / "strandle"));
    EXPECT_TRUE(fs::exists(root_ / "usr" / "share" / "ppd" / "korvane" / "strandle.ppd"));
    const ProcessOutcome device = lpstat(server, {"-v", "Office_Printer_s"});
    EXPECT_EQ(device.standardOutput, "device for Office_Printer_s: quorrel:/\n")
        << device.standardError;
    const ProcessOutcome printer = lpstat(server, {"-l", "-p", "Office_Printer_s"});
    EXPECT_NE(printer.standardOutput.find("enabled"), std::string::npos) << printer.standardOutput;
    EXPECT_NE(printer.standardOutput.find("Description: Office Printer's"), std::string::npos)
        << printer.standardOutput;
    EXPECT_EQ(readFile(systemCopy()), kSettings);
    EXPECT_EQ(readFile(userCopy()), kSettings);
}

TEST_F(InstallScript, FailsCleanlyWhenTheQuorrelBackendIsMissing) {
    const std::string server = startScheduler(false);

    ::testing::internal::CaptureStderr();
    const bool installed = installer(std::nullopt, {"CUPS_SERVER=" + server})
                               .runShellInstallPkg("", "Office", "quorrel:/");
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(installed);
    EXPECT_NE(log.find("Bad device-uri scheme"), std::string::npos) << log;
    EXPECT_NE(log.find("creating the printer queue 'Office' with device URI 'quorrel:/' failed"),
              std::string::npos)
        << log;
    EXPECT_NE(lpstat(server, {"-v", "Office"}).exitStatus, 0);
    EXPECT_FALSE(fs::exists(systemCopy()));
}

TEST_F(InstallScript, RefusesAnEmptyPrinterNameAndAForeignResourcesFolder) {
    EXPECT_FALSE(installer().runShellInstallPkg("", "", "quorrel:/"));
    // A resources folder other than the script's own would let the caller choose the package.
    const fs::path foreign = dir_.path() / "foreign";
    fs::create_directories(foreign);
    const ProcessOutcome run =
        runProcess({"/bin/bash", (resources_ / "InstallPkg.sh").string(), foreign.string(), "P",
                    "quorrel:/", "", userCopy().string(), "/", "-allowUntrusted"},
                   {"VELQUIN_TEST_ROOT=" + root_.string()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardError.find("is not the resources folder"), std::string::npos)
        << run.standardError;
    EXPECT_FALSE(fs::exists(root_ / "usr"));
}
#endif

}  // namespace
