#include "CommandLine.h"

namespace velquin::cli {

Command commandFor(int argc, const char* const* argv) {
    if (argc < 2 || argv[1] == nullptr) {
        return Command::Windows;
    }
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
        return Command::Help;
    }
    if (first == "--version") {
        return Command::Version;
    }
    if (first == "--configure") {
        return Command::Configure;
    }
    if (first == "--diagnose") {
        return Command::Diagnose;
    }
    return Command::Windows;
}

std::string usageText(std::string_view programName) {
    std::string name(programName.empty() ? std::string_view("velquin") : programName);
    const auto slash = name.rfind('/');
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    return "Usage: " + name +
           "                 open the setup window\n"
           "       " +
           name +
           " --configure [OPTIONS]\n"
           "       " +
           name +
           " --configure --system [OPTIONS | --from FILE] [--lock]\n"
           "       " +
           name +
           " --diagnose [--json]\n"
           "       " +
           name +
           " --help | --version\n"
           "\n"
           "--configure signs the print user in, checks the settings like the setup window's\n"
           "Save and places the preference file with administrator rights; no display needed.\n"
           "  --from FILE             start from a property list or JSON file keyed by the\n"
           "                          preference file's key names (ServerName, ServerPort, ...)\n"
           "  --server A.B.C.D        the cloud print server\n"
           "  --port N                its port\n"
           "  --https, --no-https     secure or plain HTTP\n"
           "  --proxy A.B.C.D:PORT    an HTTP proxy (--no-proxy: none)\n"
           "  --proxy-user NAME       the proxy user name\n"
           "  --proxy-password-stdin  read the proxy password from the first line of standard "
           "input\n"
           "  --proxy-password-file FILE  read it from the first line of FILE\n"
           "  --print-user-id ID      the print user ID\n"
           "  --printer-name NAME     the printer name\n"
           "  --install               then install the driver and create the queue\n"
           "Options override the file. The proxy password is never taken from the command line.\n"
           "A setting the administrator has locked is refused, naming the file that locks it.\n"
           "  --system                as root, without a sign-in: write the given settings as\n"
           "                          the machine's site defaults\n"
           "                          (/etc/velquin/defaults.d/50-configure.plist)\n"
           "  --lock                  with --system: lock them instead\n"
           "                          (/etc/velquin/managed.d/50-configure.plist)\n"
           "\n"
           "--diagnose checks each step from the stored settings to the printer queue and prints\n"
           "one line per check (pass, fail or skip, the time it took and a hint); --json prints\n"
           "the same checks as a JSON list. Exit status 0 when no check fails, else 1.\n"
           "\n"
           "Exit status of --configure: 0 done, 2 bad arguments or settings, 3 no network\n"
           "address, 4 server not reachable, 5 sign-in refused, 6 administrator refused,\n"
           "7 copy or install failed.\n"
           "See velquin(1).\n";
}

std::string versionText() {
    return std::string("velquin ") + VELQUIN_VERSION + "\n";
}

}  // namespace velquin::cli
