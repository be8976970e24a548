// One app per user session, with real processes of the built app: a second launch brings the
// first one's window to the front and ends with status 0; another session, the commands without
// windows and a launch after a killed first one run on their own. And the app started over a
// deeply nested settings file neither crashes nor hangs.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace velquin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        runtime_ = root_.path().toStdString() + "/run";
        home_ = root_.path().toStdString() + "/home";
        fs::create_directories(runtime_);
        fs::create_directories(home_);
        ::chmod(runtime_.c_str(), 0700);
    }
    void TearDown() override {
        for (auto& process : processes_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // Starts the built app (or `program`) with its windows (offscreen) in session `session`.
    QProcess& launch(const QString& session, const QStringList& arguments = {},
                     const QString& program = QStringLiteral(VELQUIN_APP_PROGRAM)) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert("QT_QPA_PLATFORM", "offscreen");
        variables.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_));
        variables.insert("XDG_SESSION_ID", session);
        variables.insert("HOME", QString::fromStdString(home_));
        variables.remove("XDG_CONFIG_HOME");
        variables.insert("LC_ALL", "C.UTF-8");
        process->setProcessEnvironment(variables);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        processes_.push_back(std::move(process));
        return *processes_.back();
    }
    std::string socketOf(const QString& session, const std::string& name = "velquin") const {
        return runtime_ + "/" + name + "-" + session.toStdString() + ".socket";
    }
    // Waits until the first launch of `session` (of the executable `name`) listens.
    bool waitListening(const QString& session, const std::string& name = "velquin") const {
        const auto limit = std::chrono::steady_clock::now() + 20s;
        while (!fs::exists(socketOf(session, name))) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    // True when the process ends within `limit`.
    static bool ends(QProcess& process, std::chrono::milliseconds limit) {
        return process.waitForFinished(static_cast<int>(limit.count()));
    }

    QTemporaryDir root_;
    std::string runtime_, home_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(SingleInstanceTest, ASecondLaunchRaisesTheFirstAndEndsOthersRunOnTheirOwn) {
    QProcess& first = launch("s1");
    ASSERT_TRUE(waitListening("s1"));

    const struct {
        const char* name;
        QString session;
        QStringList arguments;
        bool handsOver;  // ends at once with status 0, the first one raised
    } cases[] = {
        {"a second launch in the same session", "s1", {}, true},
        {"a third one", "s1", {}, true},
        {"a launch in another session", "s2", {}, false},
        {"--configure without its options", "s1", {"--configure"}, false},
        {"--diagnose", "s1", {"--diagnose"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        QProcess& later = launch(c.session, c.arguments);
        if (c.handsOver) {
            ASSERT_TRUE(ends(later, 10s));
            const double took = std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - started)
                                    .count();
            EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(later.exitCode(), 0);
            std::printf("[ figures ] %s: ended with status %d after %.0f ms\n", c.name,
                        later.exitCode(), took);
            EXPECT_EQ(first.state(), QProcess::Running);
        } else if (c.arguments.isEmpty()) {
            // It runs its own windows: still there after a while, listening in its session.
            EXPECT_FALSE(ends(later, 1500ms));
            EXPECT_TRUE(waitListening(c.session));
            later.kill();
            later.waitForFinished(5000);
        } else {
            // The command runs as it always does, answering for itself.
            ASSERT_TRUE(ends(later, 60s));
            const QString output =
                QString::fromUtf8(later.readAllStandardOutput() + later.readAllStandardError());
            EXPECT_FALSE(output.isEmpty());
            EXPECT_NE(later.exitCode(), 0) << output.toStdString();
            std::printf("[ figures ] %s with a first app running: status %d\n", c.name,
                        later.exitCode());
        }
    }
    // The first one heard each later launch of its session and brought its window forward.
    first.kill();
    first.waitForFinished(5000);
    const QString log = QString::fromUtf8(first.readAllStandardError());
    EXPECT_EQ(log.count("its window is brought to the front"), 2) << log.toStdString();
}

TEST_F(SingleInstanceTest, TwoLaunchesAtOnceLeaveOneAndAKilledFirstLeavesNoObstacle) {
    QProcess& a = launch("race");
    QProcess& b = launch("race");
    // The one that finds the other ends; the other keeps running.
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (a.state() != QProcess::NotRunning && b.state() != QProcess::NotRunning &&
           std::chrono::steady_clock::now() < limit) {
        a.waitForFinished(20);
        b.waitForFinished(20);
    }
    std::this_thread::sleep_for(1500ms);
    a.waitForFinished(0);
    b.waitForFinished(0);
    const bool aEnded = a.state() == QProcess::NotRunning;
    const bool bEnded = b.state() == QProcess::NotRunning;
    EXPECT_NE(aEnded, bEnded) << "exactly one of two launches at once keeps running";
    QProcess& running = aEnded ? b : a;
    QProcess& ended = aEnded ? a : b;
    EXPECT_EQ(ended.exitCode(), 0);

    // Killed without a chance to clean up: its socket file stays, and the next launch runs.
    running.kill();
    running.waitForFinished(5000);
    ASSERT_TRUE(fs::exists(socketOf("race")));
    QProcess& next = launch("race");
    EXPECT_FALSE(ends(next, 2000ms));
}

TEST_F(SingleInstanceTest, ADeeplyNestedSettingsFileNeitherCrashesTheAppNorTheDiagnosis) {
    const fs::path folder = fs::path(home_) / ".config/velquin";
    fs::create_directories(folder);
    std::ofstream file(folder / "com.tamsk.Orbenst.plist");
    file << "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 200000; ++i) {
        file << "<array>";
    }
    file.close();

    QProcess& windows = launch("deep");
    EXPECT_FALSE(ends(windows, 3000ms)) << "the app ended at start";
    QProcess& diagnose = launch("deep", {"--diagnose"});
    ASSERT_TRUE(ends(diagnose, 60s));
    EXPECT_EQ(diagnose.exitStatus(), QProcess::NormalExit);
    EXPECT_LT(diagnose.exitCode(), 128);
    std::printf("[ figures ] --diagnose over a file nested 200 000 deep: status %d\n",
                diagnose.exitCode());
}

#ifdef VELQUIN_DEMO_PROGRAM
// The demo build is an executable of its own: a running app never swallows a demo launch, nor
// the demo an app launch; each still hands a second launch of itself over to its first.
TEST_F(SingleInstanceTest, TheAppAndTheDemoEachRunOnceInOneSession) {
    const QString demo = QStringLiteral(VELQUIN_DEMO_PROGRAM);
    const struct {
        const char* name;
        QString first, second;
        std::string firstName, secondName;
        bool handsOver;
    } cases[] = {
        {"the demo while the app runs", VELQUIN_APP_PROGRAM, demo, "velquin", "velquin-demo",
         false},
        {"the app while the demo runs", demo, VELQUIN_APP_PROGRAM, "velquin-demo", "velquin",
         false},
        {"the demo again while the demo runs", demo, demo, "velquin-demo", "velquin-demo", true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString session = QStringLiteral("roles%1").arg(++round);
        QProcess& first = launch(session, {}, c.first);
        ASSERT_TRUE(waitListening(session, c.firstName));
        QProcess& second = launch(session, {}, c.second);
        if (c.handsOver) {
            ASSERT_TRUE(ends(second, 10s));
            EXPECT_EQ(second.exitCode(), 0);
        } else {
            EXPECT_TRUE(waitListening(session, c.secondName)) << "it runs its own windows";
            EXPECT_FALSE(ends(second, 1500ms));
        }
        EXPECT_EQ(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished(5000);
        second.kill();
        second.waitForFinished(5000);
        const QString log = QString::fromUtf8(first.readAllStandardError());
        EXPECT_EQ(log.count("its window is brought to the front"), c.handsOver ? 1 : 0)
            << log.toStdString();
    }
}
#endif

}  // namespace
}  // namespace velquin
