#include "CommandLineMain.h"

#include "AdminPrompt.h"
#include "AppDelegate.h"
#include "CommandLine.h"
#include "Configure.h"
#include "ConfigureOptions.h"
#include "Diagnosis.h"
#include "InstallLines.h"
#include "LibcurlStart.h"
#include "NetworkInterfaces.h"
#include "ScriptLines.h"
#include "QRCodeSignInHost.h"
#include "QRCodeSignInMessages.h"
#include "SetupFieldRules.h"
#include "StringTable.h"
#include "SystemLog.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velquin {

namespace {

// One line in the user's language: the string table's text with "%1" filled in.
std::string message(const cli::Outcome& outcome) {
    QString text = platform::localizedString(outcome.messageKey.c_str());
    if (text.contains(QLatin1String("%1"))) {
        text = text.arg(QString::fromStdString(outcome.argument));
    }
    return text.toStdString();
}

void printLine(FILE* stream, const std::string& line) {
    std::fprintf(stream, "velquin: %s\n", line.c_str());
}

int configure(const std::vector<std::string>& arguments) {
    const cli::FieldFilter filter = [](const std::string& identifier, const std::string& text) {
        return correctedFieldText(QString::fromStdString(identifier), QString::fromStdString(text))
            .toStdString();
    };
    cli::Outcome outcome;
    std::string detail;
    const auto request = cli::parseConfigureArguments(arguments, filter, std::cin, outcome);
    if (request) {
        for (const std::string& warning : request->warnings) {
            printLine(stderr, message(cli::Outcome{cli::kExitDone, warning, {}}));
        }
        std::string note;
        // The install script's progress (its steps, a wait for another installation) as it
        // comes.
        const auto progress = [](const std::string& line) {
            if (parseScriptLine(line).key.empty()) {
                return;  // apt's and the copy script's own lines stay in the system log
            }
            printLine(stdout, shownInstallLine(line).toStdString());
            std::fflush(stdout);
        };
        outcome = cli::runConfigure(
            *request, [] { return platform::primaryIPv4Address(); }, platform::adminPrompt(), note,
            detail, progress);
        if (!note.empty()) {
            printLine(stderr, message(cli::Outcome{cli::kExitDone, note, {}}));
        }
    }
    printLine(outcome.ok() ? stdout : stderr, message(outcome));
    // The install or copy script's reason, last: what failed and what to do.
    if (!outcome.ok() && !detail.empty()) {
        printLine(stderr, shownInstallLine(detail).toStdString());
    }
    return outcome.exitCode;
}

int diagnose(const std::vector<std::string>& arguments) {
    bool json = false;
    for (const std::string& argument : arguments) {
        if (argument == "--json") {
            json = true;
        } else {
            const cli::Outcome outcome{cli::kExitBadArguments, "CliErrorUnknownOption", argument};
            printLine(stderr, message(outcome));
            return outcome.exitCode;
        }
    }
    const cli::DiagnosisReport report =
        cli::runDiagnosis([] { return platform::primaryIPv4Address(); });
    // The text in the user's language; the JSON in English, for scripts.
    const std::string text =
        json ? cli::reportJson(report) : cli::reportText(report, [](const std::string& key) {
            return platform::localizedString(key.c_str()).toStdString();
        });
    std::fputs(text.c_str(), stdout);
    return report.anyFailed() ? 1 : 0;
}

// Exit status when the windows cannot open for want of a display.
constexpr int kExitNoGraphicalSession = 1;

// Runs `body` with the string table of the user's language, without a display.
template <typename Body>
int withStringTable(char** argv, Body body) {
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velquin"));
    platform::installStringTable();
    return body();
}

// Before the toolkit starts: it would ignore an option it does not know, and abort without
// a display.
std::optional<int> refuseWindows(int argc, char** argv) {
    if (const auto unknown = cli::firstUnknownWindowOption(argc, argv)) {
        return withStringTable(argv, [&] {
            const cli::Outcome outcome{cli::kExitBadArguments, "CliErrorUnknownOption", *unknown};
            printLine(stderr, message(outcome));
            std::fputs(cli::usageLine(argv[0]).c_str(), stderr);
            return outcome.exitCode;
        });
    }
    const cli::GraphicalEnvironment environment =
        cli::graphicalEnvironment(argc, argv, std::getenv("QT_QPA_PLATFORM"),
                                  std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (!cli::hasGraphicalSession(environment)) {
        return withStringTable(argv, [] {
            std::fprintf(stderr, "%s\n",
                         platform::localizedString("CliErrorNoDisplay").toStdString().c_str());
            return kExitNoGraphicalSession;
        });
    }
    return std::nullopt;
}

}  // namespace

int commandLineMain(int argc, char** argv, AppRole role) {
    using cli::Command;
    // The preferences window's QR sign-in process (not a user's command: not in the usage).
    if (argc == 2 && std::string_view(argv[1]) == kQRCodeSignInArgument) {
        int qtArgc = 1;
        return qrCodeSignInMain(qtArgc, argv);
    }
    const Command command = cli::commandFor(argc, argv);
    switch (command) {
        case Command::Help: {
            std::fputs(cli::usageText(argv[0]).c_str(), stdout);
            return 0;
        }
        case Command::Version:
            std::fputs(cli::versionText().c_str(), stdout);
            return 0;
        case Command::Windows:
            if (const auto refused = refuseWindows(argc, argv)) {
                return *refused;
            }
            return applicationMain(argc, argv, role);
        case Command::Configure:
        case Command::Diagnose:
            break;
    }

    // No window and no display: the core application object carries the string table only.
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velquin"));
    platform::installStringTable();
    // The log goes to the system log only; standard error carries this command's own lines.
    platform::setStandardErrorEcho(false);

    // A command without windows sends requests from the start: libcurl starts at once.
    LibraryCalls::system().useForLibcurl();
    startLibcurl();
    const int status = command == Command::Configure ? configure(arguments) : diagnose(arguments);
    releaseLibcurl();
    return status;
}

}  // namespace velquin
