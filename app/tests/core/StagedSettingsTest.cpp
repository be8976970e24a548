// The rebuild of a staged preference file on the root side of the copy: what may reach the
// copies, what is dropped, what is refused before the property-list library sees it, and the
// administrator's locks winning over the staged values.
#include "CoreTestSupport.h"
#include "PropertyList.h"
#include "SettingLayerFiles.h"
#include "SettingLayers.h"
#include "SettingsTable.h"
#include "StagedSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace velquin;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A file without this declaration is refused as not being an XML property list, so the cases meant
// to get further start with it.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The body goes in unescaped, which lets a case stage character references, wrong types or broken
// markup.
std::string plistOf(const std::string& body) {
    return kHead + "<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

// Builds a file whose containers are `levels` deep: nested(3) is the root dictionary, two arrays
// and the string inside them. The string is not a level.
std::string nested(std::size_t levels) {
    std::string inner = "<string>x</string>";
    for (std::size_t level = 1; level < levels; ++level) {  // the root dictionary is one level
        inner = "<array>" + inner + "</array>";
    }
    return plistOf("<key>UID</key>" + inner);
}

// Two locked files disagree on ServerName and the later one wins, so the tests expect 10.0.0.2.
// ProxyPort comes from the second file alone, which shows that the files are merged key by key.
SettingLayers lockedServer() {
    SettingLayers layers;
    layers.lockedFiles.push_back({"/etc/velquin/managed.d/a.plist", {{"ServerName", "10.0.0.1"}}});
    layers.lockedFiles.push_back(
        {"/etc/velquin/managed.d/b.plist", {{"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}}});
    // Site defaults never replace what the user staged.
    layers.siteFiles.push_back({"/etc/velquin/defaults.d/a.plist", {{"UID", "site"}}});
    return layers;
}

// The rebuild takes a staged file entry by entry: a known setting with a storable string is kept,
// a known one with another value is dropped and named, and an unknown key is dropped and merely
// counted. The locks are then laid over the result.
TEST(StagedSettings, KeepsOnlyTheSettingsWithStorableStringsAndAppliesTheLocks) {
    struct Case {
        const char* name;
        std::string staged;
        Entries settings;  // the staged order, then the locked keys it lacks
        std::vector<std::string> droppedSettings;
        std::size_t droppedOtherEntries;
    };
    // In the first case ServerName is replaced where it stands, second in the file, and ProxyPort,
    // which the file lacks, is added at the end. Key names are compared with case, so `uid` is no
    // setting and counts with `Evil` as two other entries. The file nested to the limit is
    // accepted, but its UID holds an array and is dropped.
    const std::vector<Case> cases = {
        {"the user's settings, the locked one replaced",
         plistOf("<key>UID</key><string>42</string><key>ServerName</key><string>192.0.2.66</string>"
                 "<key>CorpName</key><string>A &amp; B</string>"),
         {{"UID", "42"}, {"ServerName", "10.0.0.2"}, {"CorpName", "A & B"}, {"ProxyPort", "3128"}},
         {},
         0},
        {"nothing staged but the locks",
         plistOf(""),
         {{"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}},
         {},
         0},
        {"keys that are not settings",
         plistOf("<key>Evil</key><string>x</string><key>uid</key><string>1</string>"
                 "<key>UID</key><string>42</string>"),
         {{"UID", "42"}, {"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}},
         {},
         2},
        {"values of other types",
         plistOf("<key>UseHttps</key><true/><key>ServerPort</key><integer>443</integer>"
                 "<key>UID</key><dict><key>x</key><string>y</string></dict>"),
         {{"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}},
         {"UseHttps", "ServerPort", "UID"},
         0},
        {"a value no writer could store",
         plistOf("<key>UID</key><string>4&#1;2</string>"),
         {{"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}},
         {"UID"},
         0},
        {"a document type and a comment",
         kHead + "<!DOCTYPE plist SYSTEM \"file:///etc/shadow\">\n<!-- <dict><dict> -->\n"
                 "<plist version=\"1.0\"><dict><key>UID</key><string>42</string></dict></plist>",
         {{"UID", "42"}, {"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}},
         {},
         0},
        {"nested as deep as allowed",
         nested(kMaximumSettingsNesting),
         {{"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}},
         {"UID"},
         0},
        {"elements whose names only begin like a container",
         plistOf("<key>UID</key><string>42</string>") + std::string(20, ' ') +
             [] {
                 std::string tags;
                 // Runs one time more than the limit, so a scan that counted these tags would
                 // refuse the file. They stand in a comment after the closing plist tag.
                 for (std::size_t i = 0; i <= kMaximumSettingsNesting; ++i) {
                     tags += "<dictionary>";
                 }
                 return "<!-- " + tags + " -->";
             }(),
         {{"UID", "42"}, {"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layers are built afresh for each case, so no case can see what another did to them.
        const RebuiltSettings rebuilt = rebuildStagedSettings(c.staged, lockedServer());
        ASSERT_TRUE(rebuilt.xml.has_value()) << rebuilt.problem;
        EXPECT_EQ(rebuilt.settings, c.settings);
        // The file must be exactly what the settings alone render to, so the document type,
        // comments and dropped entries of the staged file leave no trace in it.
        EXPECT_EQ(*rebuilt.xml, plist::toXml(c.settings).value_or(""));
        EXPECT_EQ(rebuilt.droppedSettings, c.droppedSettings);
        EXPECT_EQ(rebuilt.droppedOtherEntries, c.droppedOtherEntries);
        // The same two names are expected in every case, whether the staged file held the keys or
        // not, and ServerName once although two files lock it.
        EXPECT_EQ(rebuilt.lockedSettings, (std::vector<std::string>{"ServerName", "ProxyPort"}));
        // What was placed rebuilds to itself.
        EXPECT_EQ(rebuildStagedSettings(*rebuilt.xml, lockedServer()).xml, rebuilt.xml);
    }
}

TEST(StagedSettings, RefusesWhatIsNotASmallShallowXmlPropertyList) {
    const std::string largest = [] {
        std::string file = plistOf("<key>UID</key><string></string>");
        // The padding goes inside the UID's string, so the file stays well-formed while it grows
        // to exactly the limit. Its length before the insertion decides how many characters are
        // added.
        file.insert(file.find("</string>"), kMaximumSettingsFileSize - file.size(), 'x');
        return file;
    }();
    ASSERT_EQ(largest.size(), kMaximumSettingsFileSize);
    // No layers are passed here, so the staged file is judged without locks. One space more, in
    // the second case below, is refused.
    EXPECT_TRUE(rebuildStagedSettings(largest, {}).xml.has_value()) << "the largest size is taken";

    struct Case {
        const char* name;
        std::string staged;
        const char* says;
    };
    // The string with the NUL is given its length of 34, as the constructor would otherwise stop
    // at that byte; `\000` is a complete octal escape and the 2 after it is text. The cut-off file
    // keeps 39 bytes of declaration and the 21 of the opening plist tag, so it looks like XML at
    // the start and fails for want of a dictionary.
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"one byte too large", largest + " ", "larger than 64 KiB"},
        {"binary", "bplist00" + std::string(32, '\0'), "not an XML property list"},
        {"a NUL", plistOf(std::string("<key>UID</key><string>4\0002</string>", 34)),
         "not an XML property list"},
        {"text", "UID=42\n", "not an XML property list"},
        {"no declaration", "<plist><dict></dict></plist>", "not an XML property list"},
        {"nested one level too deep", nested(kMaximumSettingsNesting + 1), "nested more than"},
        {"an array at the root", kHead + "<plist><array><string>x</string></array></plist>",
         "with a dictionary"},
        {"entities declared",
         kHead + "<!DOCTYPE plist [<!ENTITY s \"192.0.2.66\">]>\n"
                 "<plist><dict><key>ServerName</key><string>&s;</string></dict></plist>",
         "with a dictionary"},
        {"cut off", plistOf("<key>UID</key><string>42</string>").substr(0, 60),
         "with a dictionary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RebuiltSettings rebuilt = rebuildStagedSettings(c.staged, lockedServer());
        EXPECT_FALSE(rebuilt.xml.has_value());
        EXPECT_NE(rebuilt.problem.find(c.says), std::string::npos) << rebuilt.problem;
        // A refusal yields no settings at all, not even the locked ones that were passed in, so a
        // caller cannot mistake it for a file with nothing but locks.
        EXPECT_TRUE(rebuilt.settings.empty());
    }
}

// Each writer's file in its own form: its keys first in its own order, then the other window's
// that it kept. The rebuild keeps that order; a locked key stays where the file holds it and a
// locked key the file lacks comes last.
TEST(StagedSettings, KeepsTheOrderOfTheStagedFile) {
    // A value for every key, told apart by its name.
    const auto entry = [](const std::string& key) { return std::make_pair(key, "v " + key); };
    // A writer's file: the keys of `own` in their order, then every other setting in the order
    // of preferenceKeys().
    const auto writersFile = [&entry](const auto& own) {
        Entries entries;
        for (const auto& row : own) {
            entries.push_back(entry(row.key));
        }
        // Adds the settings the window does not write itself. The check against what is already
        // there keeps a key from appearing twice, so the result holds every key of
        // preferenceKeys().
        for (const std::string& key : preferenceKeys()) {
            if (std::none_of(entries.begin(), entries.end(),
                             [&key](const auto& e) { return e.first == key; })) {
                entries.push_back(entry(key));
            }
        }
        return entries;
    };
    const Entries setupView = writersFile(settings::kSetupViewSettings);
    const Entries preferences = writersFile(settings::kPreferencesSettings);
    // Neither window's order, so a rebuild that sorted the keys or forced them into a table's
    // order would fail on it.
    Entries reversed(preferences.rbegin(), preferences.rend());
    const auto without = [](Entries entries, const std::string& key) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&key](const auto& e) { return e.first == key; }),
                      entries.end());
        return entries;
    };
    // Replaces a value in place and leaves the entries unchanged if the key is absent. It works on
    // a copy, so calls can be nested and the originals stay as they were.
    const auto with = [](Entries entries, const std::string& key, const std::string& value) {
        for (auto& [name, old] : entries) {
            if (name == key) {
                old = value;
            }
        }
        return entries;
    };
    const auto appended = [](Entries entries, const std::string& key, const std::string& value) {
        entries.emplace_back(key, value);
        return entries;
    };
    SettingLayers lockedServer;
    lockedServer.lockedFiles.push_back(
        {"/etc/velquin/managed.d/a.plist", {{"ServerName", "10.0.0.1"}, {"ServerIP1", "10"}}});

    struct Case {
        const char* name;
        Entries staged;
        SettingLayers layers;
        Entries settings;
    };
    // The last case shows both rules at once: ServerIP1 is still in the file and changes where it
    // stands, while ServerName was taken out and so comes after everything else.
    const std::vector<Case> cases = {
        {"the setup view's file", setupView, {}, setupView},
        {"the preferences window's file", preferences, {}, preferences},
        {"an order no writer has", reversed, {}, reversed},
        {"locked keys where the file holds them", setupView, lockedServer,
         with(with(setupView, "ServerName", "10.0.0.1"), "ServerIP1", "10")},
        {"a locked key the file lacks comes last", without(preferences, "ServerName"), lockedServer,
         appended(with(without(preferences, "ServerName"), "ServerIP1", "10"), "ServerName",
                  "10.0.0.1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RebuiltSettings rebuilt =
            rebuildStagedSettings(testsupport::plistOfStrings(c.staged), c.layers);
        ASSERT_TRUE(rebuilt.xml.has_value()) << rebuilt.problem;
        EXPECT_EQ(rebuilt.settings, c.settings);
        EXPECT_EQ(*rebuilt.xml, plist::toXml(c.settings).value_or(""));
        // A second rebuild with the same layers must change nothing. This would fail if a locked
        // key were added again or moved on each pass.
        EXPECT_EQ(rebuildStagedSettings(*rebuilt.xml, c.layers).xml, rebuilt.xml);
    }
}

// The administrator's locks as the program reads them, from real files: a setting that may be
// set machine-wide is locked; a file that would lock one of the user's own settings is not an
// administrator's file at all, and the staged value stands.
class StagedSettingsLocks : public testsupport::CoreTest {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so without root nothing below is
        // checked.
        if (!testsupport::runningAsRoot()) {
            GTEST_SKIP() << "only files owned by root are trusted: run as root";
        }
    }
    // Built from folders_, which belongs to the base class and therefore exists before this member
    // does.
    testsupport::SettingLayerFiles files_{folders_.root()};
};

TEST_F(StagedSettingsLocks, OnlyASettingThatMayBeSetMachineWideIsLocked) {
    using Layer = testsupport::SettingLayerFiles::Layer;
    // Stays in place through the whole loop, so every round also shows that one refused file does
    // not take a good one down with it.
    files_.write(Layer::Locked, "10-server.plist", {{"ServerName", "10.0.0.1"}});
    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.scope == settings::Scope::MachineWide) {
            continue;
        }
        SCOPED_TRACE(setting.key);
        const std::string key = setting.key;
        // The same file name is used in each round, so one bad file at most is present and the
        // count of one below holds. CorpName rides along to show that the whole file is refused,
        // not just the offending key.
        const std::string bad =
            files_.write(Layer::Locked, "20-user.plist", {{"CorpName", "Admin"}, {key, "admin"}});
        const SettingLayers layers = readSettingLayers();
        // Must stop the test on failure, because the next lines read the first skipped entry.
        ASSERT_EQ(layers.skipped.size(), 1u);
        EXPECT_EQ(layers.skipped[0].path, bad);
        EXPECT_NE(layers.skipped[0].reason.find(key), std::string::npos)
            << layers.skipped[0].reason;

        // The staged order puts the user's setting first and the locked one second; the result
        // keeps it, with ServerName alone changed. CorpName stays "Me" because the file that said
        // "Admin" was skipped.
        const Entries staged = {{key, "mine"}, {"ServerName", "192.0.2.66"}, {"CorpName", "Me"}};
        const RebuiltSettings rebuilt =
            rebuildStagedSettings(testsupport::plistOfStrings(staged), layers);
        ASSERT_TRUE(rebuilt.xml.has_value()) << rebuilt.problem;
        EXPECT_EQ(rebuilt.settings,
                  (Entries{{key, "mine"}, {"ServerName", "10.0.0.1"}, {"CorpName", "Me"}}));
        // Neither the user's key nor CorpName may be reported as locked, since both came from the
        // refused file.
        EXPECT_EQ(rebuilt.lockedSettings, std::vector<std::string>{"ServerName"});
    }
}

}  // namespace
