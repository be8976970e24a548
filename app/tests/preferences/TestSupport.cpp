/*
 * Redirects the environment that path lookups depend on into one temporary folder, then fills that
 * folder with the pages and copy script a preferences test needs. The constructor does all the
 * setup, so a TestFolders object must exist before code under test resolves its paths. The path
 * getters derive from the same root, which keeps them in step with the variables set there. The
 * free functions build proxy settings, save widget pictures and inspect the process's mapped
 * libraries.
 */
#include "TestSupport.h"

#include "Alert.h"
#include "Files.h"
#include "PropertyListFile.h"
#include "ScriptedAlertPresenter.h"
#include "TinyProxy.h"
#include "UnelevatedAdminPrompt.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>

namespace velquin::test {

namespace {

// Stands in for the privileged copy: places the staged file at the path it is given.
const char* const kCopyScript = R"(#!/bin/bash
set -eu
cp "${VELQUIN_STAGING_DIR}com.tamsk.Orbenst.plist" "$1"
)";

}  // namespace

// The initialisers read folder_, which works because the class declares it before the environment
// members. The staging value ends in "/" because kCopyScript joins it directly to the file name.
TestFolders::TestFolders()
    : home_("HOME", (folder_.path() / "home").string()),
      staging_("VELQUIN_STAGING_DIR", (folder_.path() / "staging").string() + "/"),
      resources_("VELQUIN_RESOURCES_DIR", (folder_.path() / "resources").string()) {
    QDir().mkpath(home() + "/.config/velquin");
    QDir().mkpath(root() + "/staging");
    QDir().mkpath(resourcesPath() + "/html");
    const QDir pages(QStringLiteral(VELQUIN_HTML_SOURCE_DIR));
    for (const QString& page : pages.entryList({"*.htm"}, QDir::Files)) {
        QFile::copy(pages.filePath(page), resourcesPath() + "/html/" + page);
    }
    // Needs the resources folder, which the html mkpath above creates as a parent; owner_all
    // includes the execute bit.
    testsupport::writeFile(folder_.path() / "resources" / "CopyPlist.sh", kCopyScript,
                           std::filesystem::perms::owner_all);

    platform::setAlertPresenter(std::make_unique<platform::ScriptedAlertPresenter>());
    platform::setAdminPrompt(std::make_unique<platform::UnelevatedAdminPrompt>());
}

QString TestFolders::root() const {
    return QString::fromStdString(folder_.path().string());
}
QString TestFolders::home() const {
    return root() + "/home";
}
// With XDG_CONFIG_HOME unset by the class, the XDG default of $HOME/.config leads here.
QString TestFolders::userPreferencePath() const {
    return home() + "/.config/velquin/com.tamsk.Orbenst.plist";
}
QString TestFolders::resourcesPath() const {
    return root() + "/resources";
}
// Must keep the file name that kCopyScript copies.
QString TestFolders::stagedPath() const {
    return root() + "/staging/com.tamsk.Orbenst.plist";
}

void TestFolders::writeUserPreferences(const std::map<std::string, std::string>& values) const {
    testsupport::writePropertyList(userPreferencePath().toStdString(),
                                   {values.begin(), values.end()});
}

std::map<std::string, std::string> storedProxy(const testing::TinyProxy& proxy) {
    return {{"UseProxy", "1"},          {"ProxyIP1", "127"},
            {"ProxyIP2", "0"},          {"ProxyIP3", "0"},
            {"ProxyIP4", "1"},          {"ProxyPort", std::to_string(proxy.port())},
            {"UserName", proxy.user()}, {"Password", proxy.password()}};
}

void saveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = QStringLiteral(VELQUIN_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    widget->grab().save(folder + "/" + name + ".png");
}

// Matches a substring, so a versioned name such as libQt6WebEngineCore.so.6 counts; an unreadable
// maps file gives false.
bool webEngineLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libQt6WebEngineCore") != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace velquin::test
