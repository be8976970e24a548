/*
 * Prepares the folders the window tests run on and swaps the app's string table, alert presenter
 * and administrator prompt for test ones. The constructor fills the resources folder first,
 * because the string table is installed after its translations have been copied there. The free
 * functions turn a running proxy double into stored settings and search the process's memory map
 * for the web engine.
 */
#include "PreferencesTestSupport.h"

#include "Alert.h"
#include "Files.h"
#include "ScriptedAlertPresenter.h"
#include "StringTable.h"
#include "TinyProxy.h"
#include "UnelevatedAdminPrompt.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace velquin::testsupport {

namespace {

// Stands in for the privileged copy: places the staged file it is named at the path it is given.
const char* const kCopyScript = R"(#!/bin/bash
set -eu
cp "${VELQUIN_STAGING_DIR}$2" "$1"
)";

}  // namespace

PreferencesTestFolders::PreferencesTestFolders() : TestFolders("velquin-preferences-test") {
    const fs::path pages = resources() + "/html";
    fs::create_directories(pages);
    for (const auto& page : fs::directory_iterator(VELQUIN_HTML_SOURCE_DIR)) {
        // The iterator does not enter subfolders, and the extension must match exactly, so
        // "page.html" would be passed over.
        if (page.is_regular_file() && page.path().extension() == ".htm") {
            fs::copy_file(page.path(), pages / page.path().filename());
        }
    }
    // owner_all includes the execute bit, which lets the script be started by its path.
    writeFile(resources() + "/CopyPlist.sh", kCopyScript, fs::perms::owner_all);
    fs::copy(fs::path(VELQUIN_STAGED_RESOURCES_DIR) / "translations", resources() + "/translations",
             fs::copy_options::recursive);
    // Under a Chinese locale the windows show the texts they have always shown.
    platform::installStringTable(QLocale(QLocale::Chinese));

    platform::setAlertPresenter(std::make_unique<platform::ScriptedAlertPresenter>());
    platform::setAdminPrompt(std::make_unique<platform::UnelevatedAdminPrompt>());
}

PreferencesTestFolders::~PreferencesTestFolders() {
    // The presenter and the prompt are not reset here; the next constructor replaces them.
    platform::removeStringTable();
}

void PreferencesTestFolders::writeUserPreferences(
    const std::map<std::string, std::string>& values) const {
    // The qualified name is needed: unqualified, the call would find this same function and
    // recurse.
    TestFolders::writeUserPreferences({values.begin(), values.end()});
}

std::map<std::string, std::string> storedProxy(const doubles::TinyProxy& proxy) {
    return {{"UseProxy", "1"},          {"ProxyIP1", "127"},
            {"ProxyIP2", "0"},          {"ProxyIP3", "0"},
            {"ProxyIP4", "1"},          {"ProxyPort", std::to_string(proxy.port())},
            {"UserName", proxy.user()}, {"Password", proxy.password()}};
}

bool webEngineLoaded() {
    // If the map cannot be opened, the loop never runs and the answer is false.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libQt6WebEngineCore") != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace velquin::testsupport
