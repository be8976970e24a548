// Velquin, the setup app: hands the command line to the app's entry, which answers the
// commands (--help, --version, --configure, --diagnose) or opens the windows.
#include "CommandLineMain.h"

int main(int argc, char** argv) {
    return velquin::commandLineMain(argc, argv, velquin::AppRole::App);
}
