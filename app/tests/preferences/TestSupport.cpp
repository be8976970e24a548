#include "TestSupport.h"

#include "Alert.h"
#include "ScriptedAlertPresenter.h"
#include "UnelevatedAdminPrompt.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QWidget>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velquin::test {

namespace {

const char* const kVariables[] = {"HOME", "VELQUIN_STAGING_DIR", "VELQUIN_RESOURCES_DIR"};

// Stands in for the privileged copy: places the staged file at the path it is given.
const char* const kCopyScript = R"(#!/bin/bash
set -eu
cp "${VELQUIN_STAGING_DIR}com.tamsk.Orbenst.plist" "$1"
)";

QString xmlEscaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

}  // namespace

TestFolders::TestFolders() {
    if (!dir_.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    for (const char* name : kVariables) {
        if (const char* value = std::getenv(name)) {
            saved_[name] = value;
        }
    }
    const QString root = dir_.path();
    QDir().mkpath(root + "/home/Library/Preferences");
    QDir().mkpath(root + "/staging");
    QDir().mkpath(root + "/resources/html");
    const QDir pages(QStringLiteral(VELQUIN_HTML_SOURCE_DIR));
    for (const QString& page : pages.entryList({"*.htm"}, QDir::Files)) {
        QFile::copy(pages.filePath(page), root + "/resources/html/" + page);
    }
    {
        std::ofstream script((root + "/resources/CopyPlist.sh").toStdString());
        script << kCopyScript;
    }
    QFile::setPermissions(root + "/resources/CopyPlist.sh",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("HOME", (root + "/home").toLocal8Bit().constData(), 1);
    setenv("VELQUIN_STAGING_DIR", (root + "/staging/").toLocal8Bit().constData(), 1);
    setenv("VELQUIN_RESOURCES_DIR", (root + "/resources").toLocal8Bit().constData(), 1);

    platform::setAlertPresenter(std::make_unique<platform::ScriptedAlertPresenter>());
    platform::setAdminPrompt(std::make_unique<platform::UnelevatedAdminPrompt>());
}

TestFolders::~TestFolders() {
    for (const char* name : kVariables) {
        if (auto it = saved_.find(name); it != saved_.end()) {
            setenv(name, it->second.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
}

QString TestFolders::home() const {
    return dir_.path() + "/home";
}
QString TestFolders::userPreferencePath() const {
    return home() + "/Library/Preferences/com.tamsk.Orbenst.plist";
}
QString TestFolders::resourcesPath() const {
    return dir_.path() + "/resources";
}
QString TestFolders::stagedPath() const {
    return dir_.path() + "/staging/com.tamsk.Orbenst.plist";
}

void TestFolders::writeUserPreferences(const std::map<std::string, std::string>& values) const {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n");
    for (const auto& [key, value] : values) {
        xml +=
            "\t<key>" + xmlEscaped(key) + "</key>\n\t<string>" + xmlEscaped(value) + "</string>\n";
    }
    xml += "</dict>\n</plist>\n";
    QFile file(userPreferencePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(xml.toUtf8()) < 0) {
        throw std::runtime_error("cannot write the user preference file");
    }
}

std::vector<std::pair<std::string, std::string>> readPropertyList(const QString& path) {
    std::vector<std::pair<std::string, std::string>> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return entries;
    }
    QXmlStreamReader xml(&file);
    int depth = 0;
    std::string key;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("dict")) {
                ++depth;
            } else if (depth == 1 && name == QLatin1String("key")) {
                key = xml.readElementText().toStdString();
            } else if (depth == 1 && name == QLatin1String("string")) {
                entries.emplace_back(key, xml.readElementText().toStdString());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("dict")) {
            --depth;
        }
    }
    return entries;
}

LogCapture::LogCapture() {
    char name[] = "/tmp/velquin-log-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        throw std::runtime_error("no log file");
    }
    path_ = name;
    std::fflush(stderr);
    savedStderr_ = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

LogCapture::~LogCapture() {
    std::fflush(stderr);
    dup2(savedStderr_, STDERR_FILENO);
    close(savedStderr_);
    unlink(path_.c_str());
}

std::string LogCapture::text() const {
    std::fflush(stderr);
    std::ifstream file(path_);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void saveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = QStringLiteral(VELQUIN_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    widget->grab().save(folder + "/" + name + ".png");
}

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
