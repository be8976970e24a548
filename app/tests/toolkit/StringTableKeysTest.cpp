// Every key the app's code looks up in the string table has a text in English and in Chinese:
// the keys are read from the code itself (each cause's key from the failure classification's
// own function, every literal handed to the string table or to a command line outcome from the
// sources, every key the scripts write in their lines for the user), not from a list kept by
// hand.
#include "FailureCause.h"
#include "StringTable.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace velquin::platform {
namespace {

namespace fs = std::filesystem;

// The keys named in the app's sources: literals handed to the string table or to a helper that
// looks one up, and literals in the code's tables of keys (the command line's outcomes, "Cli…",
// the menus' and alerts' keys), by the table's own prefixes.
std::set<std::string> keysInTheSources() {
    // Handed to the string table, or to the windows' and the views' helpers that look up a text.
    const std::regex lookup(R"((?:localizedString|qtTrId|text|Text|\bL)\(\s*"([A-Za-z0-9]+)\")");
    // A key in one of the code's tables of keys, by the string table's own prefixes.
    const std::regex outcome(
        R"("((?:Cli|Cause|Diagnose|Menu|Title|Titl|Warnning|Error|Alert|Infor|Save|About|Prefs|QR)[A-Z][A-Za-z0-9]*)\")");
    std::set<std::string> keys;
    const fs::path app = fs::path(VELQUIN_SOURCE_DIR) / "app";
    for (const auto& entry : fs::recursive_directory_iterator(app)) {
        const fs::path& path = entry.path();
        const std::string relative = fs::relative(path, app).string();
        if (!entry.is_regular_file() || relative.rfind("tests/", 0) == 0 ||
            (path.extension() != ".cpp" && path.extension() != ".h")) {
            continue;
        }
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (const std::regex* pattern : {&lookup, &outcome}) {
            for (std::sregex_iterator it(source.begin(), source.end(), *pattern), end; it != end;
                 ++it) {
                keys.insert((*it)[1].str());
            }
        }
    }
    return keys;
}

std::set<std::string> causeKeys() {
    std::set<std::string> keys;
    // The causes are numbered from None to RefusedByService without a gap.
    for (int cause = static_cast<int>(checks::FailureCause::None) + 1;
         cause <= static_cast<int>(checks::FailureCause::RefusedByService); ++cause) {
        keys.insert(checks::causeKey(static_cast<checks::FailureCause>(cause)));
    }
    return keys;
}

class StringTableKeysTest : public ::testing::Test {
  protected:
    void TearDown() override { removeStringTable(); }
};

TEST_F(StringTableKeysTest, EveryKeyTheCodeUsesHasATextInBothLanguages) {
    std::set<std::string> keys = keysInTheSources();
    const std::set<std::string> causes = causeKeys();
    ASSERT_FALSE(causes.empty());
    keys.insert(causes.begin(), causes.end());
    // The reading of the sources finds what it should: a key of each kind.
    for (const char* known : {"TitleSaveButton", "CliConfigured", "CliErrorTextValue"}) {
        EXPECT_EQ(keys.count(known), 1u) << known;
    }
    std::map<std::string, QString> english;
    for (const char* locale : {"en_US", "zh_CN"}) {
        ASSERT_FALSE(installStringTable(QLocale(QString::fromLatin1(locale))).isEmpty());
        for (const std::string& key : keys) {
            const QString text = localizedString(key.c_str());
            EXPECT_FALSE(text.isEmpty()) << locale << " " << key;
            EXPECT_NE(text, QString::fromStdString(key)) << locale << " has no text for " << key;
            if (std::string(locale) == "en_US") {
                english[key] = text;
            } else {
                // A text copied over untranslated shows English on a Chinese desktop.
                EXPECT_NE(text, english[key]) << key << " is not translated";
            }
        }
    }
}

// The files that write keyed lines for the user: the install and copy scripts, the lines file
// they share, the administrator helper.
std::vector<fs::path> scriptFiles() {
    const fs::path app = fs::path(VELQUIN_SOURCE_DIR) / "app";
    std::vector<fs::path> files = {app / "platform" / "admin" / "velquin-admin.in"};
    for (const auto& entry : fs::directory_iterator(app / "resources")) {
        const fs::path& path = entry.path();
        if (path.extension() == ".sh" || path.extension() == ".bash") {
            files.push_back(path);
        }
    }
    return files;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The placeholders "%1".."%9" of a text.
std::set<QString> placeholdersOf(const QString& text) {
    std::set<QString> found;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'%' && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            found.insert(text.mid(i, 2));
        }
    }
    return found;
}

// Every key the scripts write, read from the scripts themselves: a text in both languages, the
// Chinese one translated and filled from the same values as the English one.
TEST_F(StringTableKeysTest, EveryKeyTheScriptsWriteHasATextInBothLanguages) {
    const std::regex named(
        R"(\b((?:Install|Copy|Admin)(?:Reason|Warning|Progress|Done)[A-Za-z0-9]+)\b)");
    std::set<std::string> keys;
    const std::vector<fs::path> files = scriptFiles();
    ASSERT_GE(files.size(), 4u);
    for (const fs::path& file : files) {
        const std::string text = fileText(file);
        ASSERT_FALSE(text.empty()) << file;
        for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
            keys.insert((*it)[1].str());
        }
    }
    // The reading finds a key of each script and of each way of writing one.
    for (const char* known :
         {"InstallReasonNoScheduler", "InstallProgressBusy", "CopyReasonLocked",
          "CopyReasonStagedNotPlist", "CopyReasonNoFolder", "AdminReasonStagingName"}) {
        EXPECT_EQ(keys.count(known), 1u) << known;
    }
    std::map<std::string, QString> english;
    for (const char* locale : {"en_US", "zh_CN"}) {
        ASSERT_FALSE(installStringTable(QLocale(QString::fromLatin1(locale))).isEmpty());
        for (const std::string& key : keys) {
            const QString text = localizedString(key.c_str());
            ASSERT_FALSE(text.isEmpty()) << locale << " " << key;
            EXPECT_NE(text, QString::fromStdString(key)) << locale << " has no text for " << key;
            if (std::string(locale) == "en_US") {
                english[key] = text;
            } else {
                EXPECT_NE(text, english[key]) << key << " is not translated";
                EXPECT_EQ(placeholdersOf(text), placeholdersOf(english[key])) << key;
            }
        }
    }
}

// Every reason the scripts end with is keyed: a plain "fail TEXT" or "refuse TEXT" would reach a
// Chinese desktop in English. (The keyed-line functions themselves hand on a keyed line, "$*"
// or "$(keyed ...)".)
TEST_F(StringTableKeysTest, EveryReasonTheScriptsWriteIsKeyed) {
    const std::regex plain(R"(\b(?:fail|refuse) "(?!\[|\$\(keyed |\$\*"))");
    for (const fs::path& file : scriptFiles()) {
        std::istringstream lines(fileText(file));
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            if (line.find_first_not_of(' ') != std::string::npos &&
                line[line.find_first_not_of(' ')] == '#') {
                continue;
            }
            EXPECT_FALSE(std::regex_search(line, plain))
                << file.filename().string() << ":" << number
                << " writes a reason without a key: " << line;
        }
    }
}

}  // namespace
}  // namespace velquin::platform
