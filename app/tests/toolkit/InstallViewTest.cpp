// The install view with real widgets: one run of the install script on the worker thread
// through the unelevated administrator prompt, the outcome on the main thread, Finish.
// The install script is a stand-in in a temporary resources folder that records its
// arguments, can be held until the test lets it go, and ends with the status it is told.
#include "Files.h"
#include "KVPDFInstaller.h"
#include "Screenshot.h"
#include "ScopedEnvironment.h"
#include "StringTable.h"
#include "TestFolders.h"
#include "UnelevatedAdminPrompt.h"
#include "ViewController2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace velquin {
namespace {

using platform::UnelevatedAdminPrompt;
using velquin::testsupport::readNulTerminatedFields;
using velquin::testsupport::saveScreenshot;
using velquin::testsupport::ScopedEnvironment;
using velquin::testsupport::TestFolders;
using velquin::testsupport::writeFile;

namespace fs = std::filesystem;

constexpr char kStandInScript[] = R"(#!/bin/bash
# Stand-in for the install script: records its arguments (NUL-separated), waits for the gate
# file when one is named, and ends with the status it is told (a failure with a reason line).
printf '%s\0' "$@" >> "$TEST_RECORD"
[ "${TEST_STATUS:-0}" = 0 ] || echo "InstallPkg.sh: the print scheduler does not answer: start it" >&2
if [ -n "$TEST_GATE" ]; then
    for _ in $(seq 1 400); do
        [ -e "$TEST_GATE" ] && break
        sleep 0.025
    done
fi
exit "${TEST_STATUS:-0}"
)";

class InstallViewTest : public ::testing::Test {
  protected:
    // The string table is loaded before the resources folder moves to the test's own folder.
    explicit InstallViewTest(const char* locale = "en_US")
        : tableLanguage_(platform::installStringTable(QLocale(QString::fromLatin1(locale)))) {
        writeFile(fs::path(folders_.resources()) / "InstallPkg.sh", kStandInScript);
    }
    ~InstallViewTest() override { platform::removeStringTable(); }

    std::shared_ptr<UnelevatedAdminPrompt> prompt(UnelevatedAdminPrompt::Answer answer, int status,
                                                  bool gated = false) {
        std::vector<std::string> environment{"TEST_RECORD=" + record().string(),
                                             "TEST_STATUS=" + std::to_string(status)};
        if (gated) {
            environment.push_back("TEST_GATE=" + gate().string());
        }
        return std::make_shared<UnelevatedAdminPrompt>(answer, environment);
    }

    std::unique_ptr<ViewController2> view(std::shared_ptr<UnelevatedAdminPrompt> prompt) {
        return std::make_unique<ViewController2>(std::make_shared<KVPrinterInstaller>(prompt));
    }

    // Shows the view and waits until it has shown the outcome of its run.
    static bool showAndWaitForOutcome(ViewController2& view) {
        QSignalSpy outcome(&view, &ViewController2::installOutcomeShown);
        view.show();
        return outcome.wait(10000);
    }

    fs::path record() const { return fs::path(folders_.root()) / "arguments"; }
    fs::path gate() const { return fs::path(folders_.root()) / "gate"; }
    std::vector<std::string> recordedArguments() const { return readNulTerminatedFields(record()); }

    QString tableLanguage_;
    const TestFolders folders_{"velquin-install-view"};
};

TEST_F(InstallViewTest, LoadedViewShowsTheInstallingStateBeforeAnyRun) {
    ASSERT_EQ(tableLanguage_, "en");
    auto shown = view(prompt(UnelevatedAdminPrompt::Answer::Authorise, 0));
    EXPECT_EQ(shown->windowTitle(), "VOD Ezidu Zezaza");
    EXPECT_EQ(shown->lblInstallInfor()->text(), "Installing the printer driver…");
    EXPECT_EQ(shown->buttonFinish()->text(), "&Finish");
    EXPECT_FALSE(shown->buttonFinish()->isEnabled());
    EXPECT_TRUE(shown->isProgressAnimating());
    EXPECT_EQ(shown->printerName(), "");
    EXPECT_EQ(shown->UrlProtocol(), "");
    EXPECT_FALSE(fs::exists(record()));  // nothing runs before the view is shown
}

TEST_F(InstallViewTest, WhileTheScriptRunsFinishIsDisabledAndTheIndicatorAnimates) {
    auto shown = view(prompt(UnelevatedAdminPrompt::Answer::Authorise, 0, true));
    shown->setProperty("printerName", "Floor 3 Printer");
    QSignalSpy outcome(shown.get(), &ViewController2::installOutcomeShown);
    shown->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(record()); }, 10000));
    // The script is held at its gate; the main thread keeps handling events meanwhile.
    QTest::qWait(100);
    EXPECT_FALSE(shown->buttonFinish()->isEnabled());
    EXPECT_TRUE(shown->isProgressAnimating());
    EXPECT_EQ(shown->lblInstallInfor()->text(), "Installing the printer driver…");
    shown->move(40, 30);
    EXPECT_EQ(shown->pos(), QPoint(40, 30));
    const auto screenshot = saveScreenshot(*shown, "install-view-running-en");
    writeFile(gate(), "");
    ASSERT_TRUE(outcome.wait(10000));
    if (screenshot) {
        std::printf("screenshot: %s\n", qPrintable(*screenshot));
    }
}

TEST_F(InstallViewTest, OutcomeOfTheRunDecidesTheText) {
    struct Case {
        const char* what;
        UnelevatedAdminPrompt::Answer answer;
        int status;
        bool succeeded;
        const char* text;
        const char* reason;  // under the text; empty: no reason shown
        const char* screenshot;
    };
    const char* const failed =
        "The printer driver could not be installed. Click Finish and open the app again to retry.";
    const Case cases[] = {
        {"script ends with 0", UnelevatedAdminPrompt::Answer::Authorise, 0, true,
         "The printer driver has been installed. Click Finish to close.", "",
         "install-view-success-en"},
        {"script ends with 1", UnelevatedAdminPrompt::Answer::Authorise, 1, false, failed,
         "The print scheduler does not answer: start it", "install-view-failure-en"},
        {"prompt cancelled", UnelevatedAdminPrompt::Answer::Cancel, 0, false, failed,
         "The administrator prompt was dismissed; nothing was installed.", nullptr},
        {"prompt refused", UnelevatedAdminPrompt::Answer::Refuse, 0, false, failed,
         "Administrator rights were not given; nothing was installed.", nullptr},
        {"no agent to show the prompt", UnelevatedAdminPrompt::Answer::NoAgent, 0, false, failed,
         "No program could ask for the administrator password (no authentication agent runs in "
         "this session); nothing was installed. Log in to a desktop session, or run velquin "
         "--configure --install in a terminal.",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto shown = view(prompt(c.answer, c.status));
        QSignalSpy outcome(shown.get(), &ViewController2::installOutcomeShown);
        shown->show();
        ASSERT_TRUE(outcome.wait(10000));
        EXPECT_EQ(outcome.at(0).at(0).toBool(), c.succeeded);
        EXPECT_EQ(shown->lblInstallInfor()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(shown->lblInstallReason()->text(), QString::fromUtf8(c.reason));
        EXPECT_EQ(shown->lblInstallReason()->isVisible(), *c.reason != '\0');
        EXPECT_FALSE(shown->isProgressAnimating());
        EXPECT_TRUE(shown->installProgress()->isHidden());
        EXPECT_TRUE(shown->buttonFinish()->isEnabled());
        if (c.screenshot != nullptr) {
            if (const auto path = saveScreenshot(*shown, c.screenshot)) {
                std::printf("screenshot: %s\n", qPrintable(*path));
            }
        }
    }
    // A cancelled or refused prompt runs nothing: only the two authorised runs reached bash.
    const auto words = recordedArguments();
    EXPECT_EQ(std::count(words.begin(), words.end(), "quorrel:/"), 2);
}

TEST_F(InstallViewTest, PrinterNameAndDeviceURIReachTheScriptUnchanged) {
    struct Case {
        const char* what;
        QString printerName;
    };
    const Case cases[] = {
        {"plain name", "Floor 3 Printer"},
        {"empty name", ""},
        {"shell characters", "Q$(touch x);`id` & 'a'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(record());
        auto p = prompt(UnelevatedAdminPrompt::Answer::Authorise, 0);
        auto shown = view(p);
        shown->setProperty("printerName", c.printerName);
        ASSERT_TRUE(showAndWaitForOutcome(*shown));
        EXPECT_EQ(shown->printerName(), c.printerName);
        EXPECT_EQ(shown->UrlProtocol(), "quorrel:/");
        // The script's arguments: resources folder, printer name, device URI, user identity.
        const auto words = recordedArguments();
        ASSERT_GE(words.size(), 4u);
        EXPECT_EQ(words[0], folders_.resources());
        EXPECT_EQ(words[1], c.printerName.toStdString());
        EXPECT_EQ(words[2], "quorrel:/");
        EXPECT_EQ(words[3], "");  // nothing sets the user identity on the install road
    }
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
}

TEST_F(InstallViewTest, ShowingTheViewAgainStartsNoSecondRun) {
    auto p = prompt(UnelevatedAdminPrompt::Answer::Authorise, 0);
    auto shown = view(p);
    shown->setPrinterName("First");
    ASSERT_TRUE(showAndWaitForOutcome(*shown));
    shown->hide();
    shown->setPrinterName("Second");
    shown->show();
    QTest::qWait(300);
    shown->hide();
    shown->show();
    QTest::qWait(300);
    EXPECT_EQ(p->requests().size(), 1u);
    EXPECT_EQ(shown->printerName(), "First");
    EXPECT_EQ(shown->lblInstallInfor()->text(),
              "The printer driver has been installed. Click Finish to close.");
}

TEST_F(InstallViewTest, ClosingTheViewWhileTheScriptRunsWaitsForItsOutcome) {
    auto p = prompt(UnelevatedAdminPrompt::Answer::Authorise, 0, true);
    auto shown = view(p);
    shown->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(record()); }, 10000));
    // Let the script go a little later, while the view is being destroyed.
    std::thread opener([gate = gate()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        writeFile(gate, "");
    });
    shown.reset();
    // The view was gone only after its worker had ended, which needed the gate.
    EXPECT_TRUE(fs::exists(gate()));
    opener.join();
    // The outcome posted to the destroyed view is dropped, not delivered to freed memory.
    QTest::qWait(100);
    EXPECT_EQ(p->requests().size(), 1u);
}

TEST_F(InstallViewTest, FinishQuitsTheAppAfterSuccessAndAfterFailure) {
    for (int status : {0, 1}) {
        SCOPED_TRACE(status);
        auto shown = view(prompt(UnelevatedAdminPrompt::Answer::Authorise, status));
        ASSERT_TRUE(showAndWaitForOutcome(*shown));
        QTimer::singleShot(0, [&] { QTest::mouseClick(shown->buttonFinish(), Qt::LeftButton); });
        // If Finish did not end the application's loop, this guard would, with another code.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(5000);
        EXPECT_EQ(QApplication::exec(), 0);
    }
}

// The title-bar close, as the window manager sends it: ignored while the script runs (the
// view stays, nothing quits), Finish once the outcome is shown (the app quits, so no invisible
// process is left on the install road).
TEST_F(InstallViewTest, TitleBarCloseIsIgnoredDuringTheRunAndIsFinishAfterIt) {
    const auto titleBarClose = [](QWidget& window) {
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::instance()->notify(&window, &close);
        return close.isAccepted();
    };
    for (int status : {0, 1}) {
        SCOPED_TRACE(status);
        auto shown = view(prompt(UnelevatedAdminPrompt::Answer::Authorise, status, true));
        QSignalSpy outcome(shown.get(), &ViewController2::installOutcomeShown);
        shown->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(record()); }, 10000));

        // During the run: refused, twice over, through close() as well.
        QTimer::singleShot(0, [&] {
            EXPECT_FALSE(titleBarClose(*shown));
            EXPECT_FALSE(shown->close());
            EXPECT_TRUE(shown->isVisible());
            writeFile(gate(), "");
        });
        QTimer::singleShot(100, [&] {
            if (outcome.isEmpty()) {
                EXPECT_TRUE(outcome.wait(10000));
            }
            EXPECT_TRUE(shown->isVisible());
            EXPECT_TRUE(titleBarClose(*shown));
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        // Only the close after the outcome ends the loop, the way Finish does.
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(outcome.size(), 1);
        EXPECT_FALSE(shown->isVisible());
        fs::remove(gate());
        fs::remove(record());
    }
}

TEST_F(InstallViewTest, SegueHandsOverThePrinterNameAndShowsTheView) {
    ScopedEnvironment status("TEST_STATUS", "0");
    ScopedEnvironment recordFile("TEST_RECORD", record().string());
    platform::setAdminPrompt(std::make_unique<UnelevatedAdminPrompt>());
    auto shown = performSegue1to2("Segue Printer");
    QSignalSpy outcome(shown.get(), &ViewController2::installOutcomeShown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->PrinterName(), "Segue Printer");
    ASSERT_TRUE(outcome.wait(10000));
    EXPECT_EQ(recordedArguments().at(1), "Segue Printer");
    shown.reset();
    platform::setAdminPrompt(nullptr);
}

class ChineseInstallViewTest : public InstallViewTest {
  protected:
    ChineseInstallViewTest() : InstallViewTest("zh_CN") {}
};

TEST_F(ChineseInstallViewTest, ChineseTextsInTheChineseTable) {
    ASSERT_EQ(tableLanguage_, "zh_CN");
    auto shown = view(prompt(UnelevatedAdminPrompt::Answer::Authorise, 0));
    EXPECT_EQ(shown->windowTitle(), "VOD Ezidu Zezaza");
    EXPECT_EQ(shown->lblInstallInfor()->text(), QString::fromUtf8("正在安装打印机驱动程序…"));
    EXPECT_EQ(shown->buttonFinish()->text(), QString::fromUtf8("完成(&F)"));
    ASSERT_TRUE(showAndWaitForOutcome(*shown));
    EXPECT_EQ(shown->lblInstallInfor()->text(),
              QString::fromUtf8("打印机驱动程序已安装。请点击“完成”关闭。"));
    if (const auto path = saveScreenshot(*shown, "install-view-success-zh_CN")) {
        std::printf("screenshot: %s\n", qPrintable(*path));
    }
}

}  // namespace
}  // namespace velquin
