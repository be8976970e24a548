// velquin-settings-reference FILE...: writes what the settings table gives into the generated
// part of each file (between its markers), chosen by the file's name: the manual page (*.1), the
// README (*.md), the bash completion (*completion*). Run by scripts/generate-settings-reference
// after a change of the table; never installed.
#include "SettingsReference.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    using namespace velquin::cli;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        std::string generated;
        if (path.size() > 2 && path.substr(path.size() - 2) == ".1") {
            generated = manualSettingsSection();
        } else if (path.size() > 3 && path.substr(path.size() - 3) == ".md") {
            generated = markdownSettingsReference();
        } else if (path.find("completion") != std::string::npos) {
            generated = completionOptionLines();
        } else {
            std::cerr << path << ": not a manual page, README or completion script\n";
            status = 2;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const auto replaced =
            replaceBetweenMarkers(content.str(), kGeneratedBegin, kGeneratedEnd, generated);
        if (!in || !replaced) {
            std::cerr << path << ": no part marked " << kGeneratedBegin << "\n";
            status = 1;
            continue;
        }
        if (*replaced != content.str()) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << *replaced;
            std::cout << path << ": rewritten\n";
        }
    }
    return status;
}
