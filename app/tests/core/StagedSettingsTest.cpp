// The rebuild of a staged preference file on the root side of the copy: what may reach the
// copies, what is dropped, what is refused before the property-list library sees it, and the
// administrator's locks winning over the staged values.
#include "PropertyList.h"
#include "SettingLayers.h"
#include "StagedSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace velquin;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string plistOf(const std::string& body) {
    return kHead + "<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

std::string nested(std::size_t levels) {
    std::string inner = "<string>x</string>";
    for (std::size_t level = 1; level < levels; ++level) {  // the root dictionary is one level
        inner = "<array>" + inner + "</array>";
    }
    return plistOf("<key>UID</key>" + inner);
}

SettingLayers lockedServer() {
    SettingLayers layers;
    layers.lockedFiles.push_back({"/etc/velquin/managed.d/a.plist", {{"ServerName", "10.0.0.1"}}});
    layers.lockedFiles.push_back(
        {"/etc/velquin/managed.d/b.plist", {{"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}}});
    // Site defaults never replace what the user staged.
    layers.siteFiles.push_back({"/etc/velquin/defaults.d/a.plist", {{"UID", "site"}}});
    return layers;
}

TEST(StagedSettings, KeepsOnlyTheSettingsWithStorableStringsAndAppliesTheLocks) {
    struct Case {
        const char* name;
        std::string staged;
        Entries settings;  // in the order of preferenceKeys()
        std::vector<std::string> droppedSettings;
        std::size_t droppedOtherEntries;
    };
    const std::vector<Case> cases = {
        {"the user's settings, the locked one replaced",
         plistOf("<key>UID</key><string>42</string><key>ServerName</key><string>192.0.2.66</string>"
                 "<key>CorpName</key><string>A &amp; B</string>"),
         {{"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}, {"UID", "42"}, {"CorpName", "A & B"}},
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
         {{"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}, {"UID", "42"}},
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
         {{"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}, {"UID", "42"}},
         {},
         0},
        {"nested as deep as allowed",
         nested(kMaximumStagedNesting),
         {{"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}},
         {"UID"},
         0},
        {"elements whose names only begin like a container",
         plistOf("<key>UID</key><string>42</string>") + std::string(20, ' ') +
             [] {
                 std::string tags;
                 for (std::size_t i = 0; i <= kMaximumStagedNesting; ++i) {
                     tags += "<dictionary>";
                 }
                 return "<!-- " + tags + " -->";
             }(),
         {{"ServerName", "10.0.0.2"}, {"ProxyPort", "3128"}, {"UID", "42"}},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RebuiltSettings rebuilt = rebuildStagedSettings(c.staged, lockedServer());
        ASSERT_TRUE(rebuilt.xml.has_value()) << rebuilt.problem;
        EXPECT_EQ(rebuilt.settings, c.settings);
        EXPECT_EQ(*rebuilt.xml, plist::toXml(c.settings).value_or(""));
        EXPECT_EQ(rebuilt.droppedSettings, c.droppedSettings);
        EXPECT_EQ(rebuilt.droppedOtherEntries, c.droppedOtherEntries);
        EXPECT_EQ(rebuilt.lockedSettings, (std::vector<std::string>{"ServerName", "ProxyPort"}));
        // What was placed rebuilds to itself.
        EXPECT_EQ(rebuildStagedSettings(*rebuilt.xml, lockedServer()).xml, rebuilt.xml);
    }
}

TEST(StagedSettings, RefusesWhatIsNotASmallShallowXmlPropertyList) {
    const std::string largest = [] {
        std::string file = plistOf("<key>UID</key><string></string>");
        file.insert(file.find("</string>"), kMaximumStagedFileSize - file.size(), 'x');
        return file;
    }();
    ASSERT_EQ(largest.size(), kMaximumStagedFileSize);
    EXPECT_TRUE(rebuildStagedSettings(largest, {}).xml.has_value()) << "the largest size is taken";

    struct Case {
        const char* name;
        std::string staged;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"one byte too large", largest + " ", "more than 65536 bytes"},
        {"binary", "bplist00" + std::string(32, '\0'), "not an XML property list"},
        {"a NUL", plistOf(std::string("<key>UID</key><string>4\0002</string>", 34)),
         "not an XML property list"},
        {"text", "UID=42\n", "not an XML property list"},
        {"no declaration", "<plist><dict></dict></plist>", "not an XML property list"},
        {"nested one level too deep", nested(kMaximumStagedNesting + 1), "nests more than"},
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
        EXPECT_TRUE(rebuilt.settings.empty());
    }
}

}  // namespace
