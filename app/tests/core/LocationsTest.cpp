// Where the preference file lives: the one decision over the home folder, XDG_CONFIG_HOME, the
// user's runtime folder and the tests' staging override, and the store reading what an earlier
// release saved while there is no user copy yet.
#include "CoreTestSupport.h"
#include "Locations.h"
#include "PreferenceStore.h"
#include "PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace velquin {
namespace {

using testsupport::CoreTest;
using testsupport::plistOfStrings;
using testsupport::writeFile;

using platform::decidePreferenceLocations;
using platform::LocationFacts;
using platform::PreferenceLocations;

#ifndef __APPLE__
TEST(PreferenceLocations, FollowTheFilesystemHierarchyAndTheXdgBaseDirectories) {
    struct Case {
        const char* name;
        LocationFacts facts;
        std::string userFolder;
        std::string stagingFolder;
        std::string earlierUserFolder;
    };
    const auto facts = [](std::string home, std::optional<std::string> configHome,
                          bool runtimePrivate = false,
                          std::optional<std::string> stagingOverride = std::nullopt) {
        LocationFacts f;
        f.home = std::move(home);
        f.configHome = std::move(configHome);
        f.uid = 1000;
        f.runtimeFolderIsPrivate = runtimePrivate;
        f.stagingOverride = std::move(stagingOverride);
        return f;
    };
    const std::vector<Case> cases = {
        {"no XDG_CONFIG_HOME", facts("/home/ann", std::nullopt), "/home/ann/.config/velquin/",
         "/tmp/", "/home/ann/Library/Preferences/"},
        {"XDG_CONFIG_HOME", facts("/home/ann", "/srv/conf/ann"), "/srv/conf/ann/velquin/", "/tmp/",
         "/home/ann/Library/Preferences/"},
        {"XDG_CONFIG_HOME with a trailing slash, // and ..",
         facts("/home/ann", "/srv//conf/x/../ann/"), "/srv/conf/ann/velquin/", "/tmp/",
         "/home/ann/Library/Preferences/"},
        {"relative XDG_CONFIG_HOME is ignored", facts("/home/ann", "conf"),
         "/home/ann/.config/velquin/", "/tmp/", "/home/ann/Library/Preferences/"},
        {"empty XDG_CONFIG_HOME is ignored", facts("/home/ann", ""), "/home/ann/.config/velquin/",
         "/tmp/", "/home/ann/Library/Preferences/"},
        {"home with trailing slashes", facts("/home/ann//", std::nullopt),
         "/home/ann/.config/velquin/", "/tmp/", "/home/ann/Library/Preferences/"},
        {"home is /", facts("/", std::nullopt), "/.config/velquin/", "/tmp/",
         "/Library/Preferences/"},
        {"private runtime folder", facts("/home/ann", std::nullopt, true),
         "/home/ann/.config/velquin/", "/run/user/1000/", "/home/ann/Library/Preferences/"},
        {"the tests' staging folder wins", facts("/home/ann", std::nullopt, true, "/t/stage//"),
         "/home/ann/.config/velquin/", "/t/stage/", "/home/ann/Library/Preferences/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreferenceLocations where = decidePreferenceLocations(c.facts);
        EXPECT_EQ(where.userFolder, c.userFolder);
        EXPECT_EQ(where.systemFolder, "/etc/velquin/");
        EXPECT_EQ(where.stagingFolder, c.stagingFolder);
        EXPECT_EQ(where.earlierUserFolder, std::optional<std::string>(c.earlierUserFolder));
        EXPECT_EQ(where.userFile(), c.userFolder + "com.tamsk.Orbenst.plist");
        EXPECT_EQ(where.systemFile(), "/etc/velquin/com.tamsk.Orbenst.plist");
    }
}
#endif

using LocationsOfThisProcess = CoreTest;

TEST_F(LocationsOfThisProcess, FollowTheEnvironment) {
    EXPECT_EQ(platform::userPreferenceFile(),
              folders_.home() + "/.config/velquin/com.tamsk.Orbenst.plist");
    EXPECT_EQ(platform::stagingDirectory(), folders_.staging() + "/");
    {
        testsupport::ScopedEnvironment configHome("XDG_CONFIG_HOME", folders_.root() + "/config");
        EXPECT_EQ(platform::userPreferenceFile(),
                  folders_.root() + "/config/velquin/com.tamsk.Orbenst.plist");
        EXPECT_EQ(PreferenceStore::getReadPreferencePath(), platform::userPreferenceFile());
    }
    testsupport::ScopedEnvironment relative("XDG_CONFIG_HOME", "config");
    EXPECT_EQ(platform::userPreferenceFile(),
              folders_.home() + "/.config/velquin/com.tamsk.Orbenst.plist");
}

// What an earlier release saved in ~/Library/Preferences is read while there is no user copy,
// and only then: once a save has placed the user copy, that copy alone counts, even when it
// cannot be read.
TEST_F(LocationsOfThisProcess, AnEarlierCopyIsReadOnlyWhileThereIsNoUserCopy) {
    const std::string earlier = folders_.home() + "/Library/Preferences/com.tamsk.Orbenst.plist";
    fs::remove_all(folders_.home() + "/.config");
    writeDefaults(plistOfStrings({}));
    writeFile(earlier, plistOfStrings({{"UID", "111"}, {"ServerPort", "8443"}}));

    EXPECT_EQ(PreferenceStore::getReadPreferencePath(), earlier);
    EXPECT_EQ(PreferenceStore::getPrintUID(), "111");
    EXPECT_EQ(PreferenceStore::getServerPort(), "8443");
    // The user copy's place is the new one, whatever is read meanwhile.
    EXPECT_EQ(platform::userPreferenceFile(), folders_.userPreferencePath());
    EXPECT_EQ(PreferenceStore::getReadPreferenceDirectory(), folders_.home() + "/.config/velquin/");

    writeUserPreferences(plistOfStrings({{"UID", "222"}}));
    EXPECT_EQ(PreferenceStore::getReadPreferencePath(), folders_.userPreferencePath());
    EXPECT_EQ(PreferenceStore::getPrintUID(), "222");
    EXPECT_EQ(PreferenceStore::getServerPort(), "80");  // not mixed with the earlier copy

    writeUserPreferences("not a property list");
    EXPECT_EQ(PreferenceStore::getPrintUID(), "");

    fs::remove(folders_.userPreferencePath());
    fs::create_symlink(folders_.home() + "/nowhere",
                       folders_.userPreferencePath());  // a user copy all the same
    EXPECT_EQ(PreferenceStore::getReadPreferencePath(), folders_.userPreferencePath());
    EXPECT_EQ(PreferenceStore::getPrintUID(), "");
}

TEST_F(LocationsOfThisProcess, WithNeitherCopyTheUserCopyIsReadAndDefaultsApply) {
    writeDefaults(plistOfStrings({}));
    EXPECT_EQ(PreferenceStore::getReadPreferencePath(), folders_.userPreferencePath());
    EXPECT_EQ(PreferenceStore::getServerPort(), "80");
}

// The staging name the scripts accept, and nothing near it.
TEST(StagingName, HasOneForm) {
    const std::string name = platform::currentStagingFileName();
    EXPECT_TRUE(platform::isStagingFileName(name)) << name;
    EXPECT_TRUE(platform::isStagingFileName("com.tamsk.Orbenst.plist.0123456789abcdef"));
    for (const std::string& other :
         {std::string("com.tamsk.Orbenst.plist"), std::string("com.tamsk.Orbenst.plist."),
          name.substr(0, name.size() - 1), name + "0",
          std::string("com.tamsk.Orbenst.plist.0123456789ABCDEF"),
          std::string("com.tamsk.Orbenst.plist.0123456789abcdeg"),
          std::string(".com.tamsk.Orbenst.plist.0123456789abcdef"),
          std::string("/tmp/com.tamsk.Orbenst.plist.0123456789abcdef"),
          std::string("com.tamsk.Orbenst.plist.0123456789abcde\n"),
          std::string("com.tamsk.Orbenst-plist.0123456789abcdef")}) {
        EXPECT_FALSE(platform::isStagingFileName(other)) << other;
    }
}

// Each save stages under a name of its own, which the copy step is then handed; an earlier
// staged file of this process that no copy step placed goes with the next save (it holds the
// password), and a refused write changes neither the name nor the earlier file.
TEST_F(LocationsOfThisProcess, EachSaveStagesUnderANameOfItsOwn) {
    const OrderedSettings first = {{"UID", "1"}, {"Password", "secret 1"}};
    const OrderedSettings second = {{"UID", "2"}, {"Password", "secret 2"}};
    ASSERT_TRUE(PreferenceStore::writeStagingCopy(first));
    const std::string firstPath = PreferenceStore::getWritePreferencePath();
    EXPECT_EQ(fs::path(firstPath).parent_path().string(), folders_.staging());
    EXPECT_TRUE(platform::isStagingFileName(fs::path(firstPath).filename().string()));
    EXPECT_EQ(testsupport::readFile(firstPath), plist::toXml(first).value_or(""));
    EXPECT_EQ(PreferenceStore::getWritePreferencePath(), firstPath) << "stable until the next save";

    EXPECT_FALSE(PreferenceStore::writeStagingCopy({{"UID", "bad\x01"}}));
    EXPECT_EQ(PreferenceStore::getWritePreferencePath(), firstPath);
    EXPECT_TRUE(fs::exists(firstPath));

    ASSERT_TRUE(PreferenceStore::writeStagingCopy(second));
    const std::string secondPath = PreferenceStore::getWritePreferencePath();
    EXPECT_NE(secondPath, firstPath);
    EXPECT_EQ(testsupport::readFile(secondPath), plist::toXml(second).value_or(""));
    EXPECT_FALSE(fs::exists(firstPath)) << "the earlier, unplaced staging is gone";
    std::vector<std::string> staged;
    for (const auto& entry : fs::directory_iterator(folders_.staging())) {
        staged.push_back(entry.path().string());
    }
    EXPECT_EQ(staged, std::vector<std::string>{secondPath});
}

}  // namespace
}  // namespace velquin
