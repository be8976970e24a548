// The app's command line before any window: an option that is neither a command nor the window
// toolkit's is refused with the usage line and status 2, display or not; without a display and
// without a command the app says so in one line instead of aborting in the toolkit. The rules
// as functions, then the real program run as a process.
// The app's command line, not the administrator prompt's header of the same name.
#include "CommandLine.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velquin {
namespace {

// Slot 0 is the program name, so the options start at index 1 as in main. Only pointers are
// copied, so the strings must outlive the result, which the literals in the case tables do. No
// closing nullptr is added, so callers pass size() as the count.
std::vector<const char*> argvOf(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv{"velquin"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

TEST(CommandLineRules, OnlyTheToolkitsOwnOptionsOpenTheWindows) {
    struct Case {
        std::vector<const char*> arguments;
        const char* unknown;  // nullptr: every argument is the toolkit's
    };
    // An option that takes a value uses up the argument after it: in "-platform offscreen --bogus"
    // the word offscreen is passed over and --bogus is reported. "-reverse" takes none, so the
    // "-x" behind it is judged by itself. One dash, two dashes and the "=" form all count as the
    // toolkit's.
    const Case cases[] = {
        {{}, nullptr},
        {{"-platform", "offscreen"}, nullptr},
        {{"--platform", "xcb", "-style", "Fusion", "-reverse"}, nullptr},
        {{"-style=Fusion", "-display", ":1", "-geometry", "640x480"}, nullptr},
        {{"-qmljsdebugger=port:1234", "-session", "abc", "-name", "v"}, nullptr},
        {{"--bogus"}, "--bogus"},
        {{"-platform", "offscreen", "--bogus"}, "--bogus"},
        {{"setup"}, "setup"},
        {{"-style"}, "-style"},  // the value is missing
        {{"--json"}, "--json"},  // an option of --diagnose alone
        {{"-reverse", "-x"}, "-x"},
    };
    for (const Case& c : cases) {
        const auto argv = argvOf(c.arguments);
        const auto unknown =
            cli::firstUnknownWindowOption(static_cast<int>(argv.size()), argv.data());
        // The message after << is evaluated only when the check fails, which is when `unknown`
        // holds a value, so an empty optional is not dereferenced here.
        if (c.unknown == nullptr) {
            EXPECT_FALSE(unknown.has_value()) << *unknown;
        } else {
            // An empty result becomes "(none)", which no case expects, so the check fails with a
            // readable text.
            EXPECT_EQ(unknown.value_or("(none)"), c.unknown);
        }
    }
}

TEST(CommandLineRules, AGraphicalSessionIsWhatTheChosenPlatformNeeds) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        const char* qpa;
        const char* display;
        const char* wayland;
        bool session;
    };
    // The three variables are handed in as plain values, so the test's own environment plays no
    // part. With "wayland;xcb" and only DISPLAY set, wayland has no display but xcb does, so there
    // is a session. With "-platform xcb" over QT_QPA_PLATFORM=offscreen, xcb is what counts, and
    // without a display the answer is false.
    const Case cases[] = {
        {"nothing", {}, nullptr, nullptr, nullptr, false},
        {"empty variables", {}, "", "", "", false},
        {"an X display", {}, nullptr, ":0", nullptr, true},
        {"a Wayland display", {}, nullptr, nullptr, "wayland-0", true},
        {"xcb without a display", {}, "xcb", nullptr, "wayland-0", false},
        {"xcb with -display", {"-display", ":3"}, "xcb", nullptr, nullptr, true},
        {"wayland without one", {}, "wayland", ":0", nullptr, false},
        {"a list falls back", {}, "wayland;xcb", ":0", nullptr, true},
        {"offscreen draws alone", {}, "offscreen", nullptr, nullptr, true},
        {"offscreen with arguments", {}, "offscreen:configfile=/x.json", nullptr, nullptr, true},
        {"-platform wins", {"-platform", "xcb"}, "offscreen", nullptr, nullptr, false},
        {"--platform too", {"--platform", "minimal"}, "xcb", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        const auto argv = argvOf(c.arguments);
        const auto environment = cli::graphicalEnvironment(
            static_cast<int>(argv.size()), argv.data(), c.qpa, c.display, c.wayland);
        EXPECT_EQ(cli::hasGraphicalSession(environment), c.session) << c.name;
    }
}

// What one run of the app left behind. A status of -1 means it did not start or did not finish in
// time; no test expects -1, so such a run fails at the status check.
struct AppRun {
    int status = -1;
    QString standardOutput;
    QString standardError;
};

// Runs the built app; `environment` entries replace the test's own, an entry "NAME=" removes it.
AppRun runApp(const QStringList& arguments, const QStringList& environment) {
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // These go first so that the result is the same on a desktop and on a machine without one. The
    // entries come later and can set them again.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        variables.remove(name);
    }
    // LC_ALL outranks LANG and the other LC_ variables, so the app's messages don't follow the
    // tester's locale. It is set before the entries are applied, which lets a case replace it.
    variables.insert("LC_ALL", "C.UTF-8");
    for (const QString& entry : environment) {
        // The split is at the first "=", so a value may contain more of them.
        // "QT_QPA_PLATFORM=offscreen" splits at index 15 into the name and "offscreen". Each entry
        // needs an "=".
        const qsizetype equals = entry.indexOf('=');
        const QString name = entry.left(equals);
        const QString value = entry.mid(equals + 1);
        if (value.isEmpty()) {
            variables.remove(name);
        } else {
            variables.insert(name, value);
        }
    }
    QProcess app;
    app.setProcessEnvironment(variables);
    app.start(QStringLiteral(VELQUIN_APP_PROGRAM), arguments);
    AppRun run;
    // If the start fails, the second wait is skipped. Both failures end in kill() and another
    // wait, so the process is not still running when `app` is destroyed, and the untouched `run`
    // goes back with status -1.
    if (!app.waitForStarted(10000) || !app.waitForFinished(60000)) {
        app.kill();
        app.waitForFinished();
        return run;
    }
    // A crash must not pass for one of the app's own statuses 0, 1 or 2, so it is moved above 128.
    // On Linux QProcess keeps the signal number as the exit code, so an abort, signal 6, gives
    // 134.
    run.status = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : 128 + app.exitCode();
    run.standardOutput = QString::fromUtf8(app.readAllStandardOutput());
    run.standardError = QString::fromUtf8(app.readAllStandardError());
    return run;
}

TEST(CommandLineProgram, UnknownOptionsAreRefusedWithTheUsageLineDisplayOrNot) {
    struct Case {
        const char* name;
        QStringList arguments;
        QStringList environment;
        const char* unknown;
    };
    // The first two cases differ only in the platform variable and expect the same refusal, so the
    // options have to be checked before the session is. In the third, "-platform offscreen" is
    // accepted and the message names "-x".
    const Case cases[] = {
        {"no display", {"--bogus"}, {}, "--bogus"},
        {"a display", {"--bogus"}, {"QT_QPA_PLATFORM=offscreen"}, "--bogus"},
        {"after a toolkit option", {"-platform", "offscreen", "-x"}, {}, "-x"},
        {"a stray word", {"setup"}, {"QT_QPA_PLATFORM=offscreen"}, "setup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppRun run = runApp(c.arguments, c.environment);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.standardOutput, "");
        // The whole error output is compared, so one additional line, such as a toolkit warning,
        // fails the test.
        EXPECT_EQ(run.standardError,
                  QString("velquin: Unknown option %1; see velquin --help.\n"
                          "Usage: velquin [--configure [OPTIONS] | --diagnose [--json] | --help | "
                          "--version]\n")
                      .arg(c.unknown));
    }
}

TEST(CommandLineProgram, WithoutADisplayTheWindowsSaySoInOneLine) {
    struct Case {
        const char* name;
        QStringList arguments;
        QStringList environment;
        const char* line;
    };
    // "-style Fusion" is a valid option, so that run gets past the option check and ends with 1,
    // not 2. In the xcb case a Wayland display is set, but the option decides the platform and xcb
    // can't use it. The Chinese case replaces the LC_ALL that runApp sets.
    const Case cases[] = {
        {"no option",
         {},
         {},
         "velquin needs a graphical session; see --help for --configure "
         "and --diagnose\n"},
        {"a toolkit option",
         {"-style", "Fusion"},
         {},
         "velquin needs a graphical session; see "
         "--help for --configure and --diagnose\n"},
        {"xcb asked for",
         {"-platform", "xcb"},
         {"WAYLAND_DISPLAY=wayland-0"},
         "velquin needs a graphical session; see --help for --configure and --diagnose\n"},
        {"in Chinese",
         {},
         {"LC_ALL=zh_CN.UTF-8"},
         "velquin 需要图形会话；不使用图形界面时请参阅 --help 中的 --configure 和 --diagnose\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppRun run = runApp(c.arguments, c.environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.standardError, QString::fromUtf8(c.line));
    }
    // The commands need no display, as before.
    EXPECT_EQ(runApp({"--version"}, {}).status, 0);
    // Only the beginning is compared, so the rest of the help text can change without touching
    // this test.
    EXPECT_TRUE(runApp({"--help"}, {}).standardOutput.startsWith("Usage: velquin"));
}

}  // namespace
}  // namespace velquin
