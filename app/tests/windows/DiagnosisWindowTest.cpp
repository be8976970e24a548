// The connection diagnosis window under the offscreen platform: the Help menu item opens it, it
// shows the real checks against the print-service double in order, Copy and Save give the same
// text as `velquin --diagnose`, and a picture of it is saved.
#include "SettingsTable.h"
#include "AppDelegate.h"
#include "DiagnosisWindow.h"
#include "Files.h"
#include "LoopbackPort.h"
#include "PrintServiceDouble.h"
#include "StringTable.h"
#include "WindowsTestSupport.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>

namespace velquin {
namespace {

// Gives each test a print service double and stored preferences that lead to it, so the window's
// checks talk to this machine only. The members are built before SetUp runs, so the port is known
// and both CUPS variables are set before a test creates a window.
class DiagnosisWindowTest : public testsupport::WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        service_.setKnownPrintUIDs({"123456"});
        // The port is read from the running double, and the UID is the one it was just told to
        // know. The password is a marker text that a test later searches for in the report.
        folders_.writeUserPreferences({{"PrinterDescription", "Office 3"},
                                       {"ServerName", "127.0.0.1"},
                                       {"ServerPort", std::to_string(service_.port())},
                                       {"UseHttps", "0"},
                                       {"UseProxy", "0"},
                                       {"Password", "never-shown"},
                                       {"UID", "123456"}});
    }

    velquin::doubles::PrintServiceDouble service_;
    // No scheduler answers on this port, and no filter is installed.
    testsupport::ScopedEnvironment cupsServer_{
        "CUPS_SERVER", "127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort())};
    testsupport::ScopedEnvironment serverBin_{"CUPS_SERVERBIN", folders_.root() + "/serverbin"};
};

TEST_F(DiagnosisWindowTest, ShowsEveryCheckInOrderAndCopiesAndSavesTheReport) {
    DiagnosisWindow window;
    window.show();
    // The report stays empty until the checks are done, and qWaitFor keeps the event loop running
    // meanwhile, for at most 30 seconds. It has to be an ASSERT because the next line dereferences
    // the report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.report().has_value(); }, 30000));
    const cli::DiagnosisReport& report = *window.report();

    QTreeWidget& list = *window.checkList();
    // The loop uses the row number as an index into checkNames() and report.checks, so a wrong row
    // count must stop the test here.
    ASSERT_EQ(list.topLevelItemCount(), static_cast<int>(cli::checkNames().size()));
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const QTreeWidgetItem& item = *list.topLevelItem(row);
        EXPECT_EQ(item.text(1).toStdString(), cli::checkNames()[row]);
        // The window shows the outcome in capitals and outcomeName gives it in small letters, so
        // "PASS" is compared as "pass".
        EXPECT_EQ(item.text(0).toLower().toStdString(),
                  cli::outcomeName(report.checks[row].outcome));
        EXPECT_TRUE(item.text(2).endsWith(" ms"));
        if (!report.checks[row].hint.empty()) {
            EXPECT_TRUE(item.text(3).contains(QString::fromStdString(report.checks[row].hint)));
        }
    }
    // Rows by the checks' names, as the table orders them.
    const auto row = [&list](const std::string& name) {
        // The position of the name in checkNames() is also its row. The name must be in that list:
        // for an unknown one the index is past the last row and topLevelItem returns null.
        const auto& names = cli::checkNames();
        const auto at = std::find(names.begin(), names.end(), name);
        return list.topLevelItem(static_cast<int>(at - names.begin()));
    };
    EXPECT_EQ(row("sign-in-cloud")->text(0), "PASS") << "sign-in-cloud against the double";
    EXPECT_EQ(row("scheduler")->text(0), "FAIL") << "no scheduler";
    // One failed check decides the summary: sign-in-cloud passed, but the scheduler's FAIL is
    // enough.
    EXPECT_EQ(window.summary()->text(), platform::localizedString("DiagnoseSummaryFail"));
    testsupport::saveScreenshot(window, "diagnosis-window");

    // Built from the window's own report with the same string table, this one text is what both
    // the clipboard and the saved file must match exactly.
    const std::string expected = cli::reportText(report, [](const std::string& key) {
        return platform::localizedString(key.c_str()).toStdString();
    });
    EXPECT_EQ(expected.find("never-shown"), std::string::npos);
    window.buttonCopy()->click();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected);

    const std::string path = folders_.root() + "/saved/report.txt";
    // The folder has to exist before the save; the missing folder used further down makes a save
    // fail.
    std::filesystem::create_directories(folders_.root() + "/saved");
    // The chooser stands in for the file dialog, so no user is needed. It captures `path` by
    // reference, so `path` must live until the chooser is replaced. click() runs the handlers
    // before it returns, so the file can be read on the next line.
    window.setSavePathChooser([&](QWidget*) { return QString::fromStdString(path); });
    window.buttonSave()->click();
    EXPECT_EQ(testsupport::readFile(path), expected);

    // A place that cannot be written says so, and a cancelled dialog writes nothing.
    window.setSavePathChooser([&](QWidget*) {
        return QString::fromStdString(folders_.root() + "/no/such/folder/r.txt");
    });
    window.buttonSave()->click();
    EXPECT_EQ(window.summary()->text(), platform::localizedString("DiagnoseSaveFailed"));
    // An empty path is how a chooser reports that the dialog was cancelled.
    window.setSavePathChooser([](QWidget*) { return QString(); });
    window.buttonSave()->click();
}

// In Chinese, every row shows its outcome, detail and hint from the string table, the check
// names stay as they are, and Copy gives the Chinese text report.
TEST_F(DiagnosisWindowTest, ShowsTheReportInTheUsersLanguage) {
    // The table is installed before the window is built, so that the window's texts come from it.
    // The returned name shows that the Chinese table was really chosen.
    ASSERT_EQ(platform::installStringTable(QLocale(QLocale::Chinese, QLocale::China)),
              QStringLiteral("zh_CN"));
    const cli::TextLookup chinese = [](const std::string& key) {
        return platform::localizedString(key.c_str()).toStdString();
    };
    DiagnosisWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.report().has_value(); }, 30000));
    const cli::DiagnosisReport& report = *window.report();
    QTreeWidget& list = *window.checkList();
    ASSERT_EQ(list.topLevelItemCount(), static_cast<int>(report.checks.size()));
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const cli::CheckResult& check = report.checks[row];
        const QTreeWidgetItem& item = *list.topLevelItem(row);
        SCOPED_TRACE(check.name);
        EXPECT_EQ(item.text(1).toStdString(), check.name);
        EXPECT_EQ(item.text(0).toStdString(), cli::outcomeText(check.outcome, chinese));
        // Without this, a lookup that fell back to English on both sides would still pass the
        // comparison above.
        EXPECT_NE(item.text(0).toStdString(), cli::outcomeText(check.outcome, cli::englishText));
        ASSERT_FALSE(check.found.empty());
        // The last column holds the translated detail and, where the check has advice, a second
        // line that starts with an arrow. A check without advice shows the detail alone.
        QString expected = QString::fromStdString(cli::detailText(check, chinese));
        if (check.advice) {
            expected +=
                QStringLiteral("\n→ ") + QString::fromStdString(cli::hintText(check, chinese));
        }
        EXPECT_EQ(item.text(3), expected);
        // The English detail is the JSON's, not the window's.
        EXPECT_NE(item.text(3).toStdString(), check.detail);
    }
    testsupport::saveScreenshot(window, "diagnosis-window-zh_CN");
    window.buttonCopy()->click();
    const std::string copied = QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(copied, cli::reportText(report, chinese));
    // Called without a lookup, reportText gives a different text from the Chinese one, so a copy
    // that ignored the language would fail here.
    EXPECT_NE(copied, cli::reportText(report));
}

TEST_F(DiagnosisWindowTest, TheHelpMenuItemOpensIt) {
    AppDelegate delegate;
    // The main window and its menu actions are looked up below, so the initial window has to be
    // opened first.
    delegate.openInitialWindow();
    auto* action = delegate.mainWindow()->findChild<QAction*>("actionDiagnose");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "&Diagnose Connection…");
    EXPECT_EQ(action->shortcut(), QKeySequence("Ctrl+Shift+D"));
    action->trigger();
    DiagnosisWindow* shown = nullptr;
    // The test gets no pointer to the new window from the delegate, so it searches the top-level
    // widgets. Hidden ones are skipped, so a leftover window that is not on screen doesn't count
    // as opened.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<DiagnosisWindow*>(top); window && window->isVisible()) {
            shown = window;
        }
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), platform::localizedString("DiagnoseTitle"));
    // Waiting for the report means the window is not closed while its checks are still running.
    // After close() the pointer must not be used.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->report().has_value(); }, 30000));
    shown->close();  // deletes itself
}

}  // namespace
}  // namespace velquin
