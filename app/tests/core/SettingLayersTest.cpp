// The administrator's machine-wide settings on real files under a test root: the order of the
// layers (locked, the user's file, site defaults, the app's defaults), files read in name order
// with a later file winning, bad files skipped, reported and logged once, the getters and the
// writers honouring the layers, and the layer file written the way --configure --system writes it.
#include "CoreTestSupport.h"
#include "Locations.h"
#include "PreferenceStore.h"
#include "PropertyListFile.h"
#include "SettingLayerFiles.h"
#include "SettingLayers.h"
#include "SettingsTable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace velquin {
namespace {

using testsupport::CoreTest;
using testsupport::plistOfStrings;
using testsupport::plistWithBody;
using testsupport::SettingLayerFiles;
using testsupport::StderrCapture;
using Layer = SettingLayerFiles::Layer;
using Entries = SettingLayerFiles::Entries;

// One layer file to be created. The name has no folder, because the same structure serves both
// layers, and its sort position decides which file wins.
struct NamedFile {
    std::string name;
    Entries entries;
};

// Adds the administrator's two folders to the base fixture. Neither exists until a test writes a
// file or creates it, and that allows the tests to start from a machine without any layer.
class SettingLayersTest : public CoreTest {
  protected:
    void SetUp() override {
        // Only root's files are an administrator's: as another user every file is skipped.
        if (!testsupport::runningAsRoot()) {
            // A skip in SetUp keeps the test body from running at all. The body could not do its
            // work anyway, as it also hands files to another owner with chown.
            GTEST_SKIP() << "only files owned by root are trusted: run as root";
        }
    }

    // The folder text already ends in a slash, so the name is appended directly.
    std::string sitePath(const std::string& name) const {
        return layers_.folder(Layer::SiteDefaults) + name;
    }
    std::string lockedPath(const std::string& name) const {
        return layers_.folder(Layer::Locked) + name;
    }

    // Works under the same root as the base class's folders_, which is complete by now because
    // base classes are constructed before members.
    SettingLayerFiles layers_{folders_.root()};
};

#ifndef __APPLE__
// Uses TEST without the fixture: it only computes paths from given facts and touches no file, so
// it also runs for a user who is not root.
TEST(SettingLayerLocations, TheTestRootMovesOnlyTheAdministratorsFolders) {
    struct Case {
        const char* name;
        std::optional<std::string> testRoot;
        std::string prefix;
    };
    // The root is normalised before use: "/t/x/../root/" becomes "/t/root", and the site folder is
    // then "/t/root/etc/velquin/defaults.d/". A relative root counts as no root, so the prefix
    // stays empty.
    const Case cases[] = {
        {"no test root", std::nullopt, ""},
        {"a test root", "/t/root", "/t/root"},
        {"a test root with a trailing slash and ..", "/t/x/../root/", "/t/root"},
        {"a relative test root is ignored", "t/root", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LocationFacts facts;
        facts.home = "/home/ann";
        facts.testRoot = c.testRoot;
        const platform::PreferenceLocations where = platform::decidePreferenceLocations(facts);
        EXPECT_EQ(where.siteDefaultsFolder, c.prefix + "/etc/velquin/defaults.d/");
        EXPECT_EQ(where.lockedFolder, c.prefix + "/etc/velquin/managed.d/");
        // On this platform the locked layer is a folder only and no single file belongs to it. The
        // systemFolder checked next stays at the real path under a test root, too.
        EXPECT_EQ(where.lockedFile, std::nullopt);
        EXPECT_EQ(where.systemFolder, "/etc/velquin/");
    }
}
#endif

// No folder, or empty folders: exactly the user's file, then the app's defaults.
TEST_F(SettingLayersTest, WithoutAnAdministratorsFileTheUsersFileThenTheDefaults) {
    folders_.setDefaults(Entries{{"ServerPort", "631"}});
    folders_.writeUserPreferences({{"ServerName", "127.0.0.1"}, {"UserName", ""}});
    // The order matters: the folders made in the second round stay, so the round without them has
    // to come first.
    for (const bool foldersExist : {false, true}) {
        SCOPED_TRACE(foldersExist ? "empty folders" : "no folders");
        if (foldersExist) {
            fs::create_directories(layers_.folder(Layer::SiteDefaults));
            fs::create_directories(layers_.folder(Layer::Locked));
        }
        const SettingLayers layers = readSettingLayers();
        EXPECT_TRUE(layers.siteFiles.empty());
        EXPECT_TRUE(layers.lockedFiles.empty());
        EXPECT_TRUE(layers.skipped.empty());

        const SettingLookup server = PreferenceStore::lookupSetting("ServerName");
        EXPECT_EQ(server.value, "127.0.0.1");
        EXPECT_EQ(server.source, SettingSource::UserFile);
        EXPECT_EQ(server.file, folders_.userPreferencePath());
        // The user's file holds an empty text here. It is returned as the value and the search
        // does not go on to a lower layer.
        EXPECT_EQ(PreferenceStore::lookupSetting("UserName").value, "");
        const SettingLookup port = PreferenceStore::lookupSetting("ServerPort");
        EXPECT_EQ(port.value, "631");
        EXPECT_EQ(port.source, SettingSource::AppDefaults);
        // Nothing is named as the file when the value comes from the app's defaults, so callers
        // have to look at source to tell where it came from.
        EXPECT_EQ(port.file, "");
        // Asks the locked layer alone, and so finds nothing although the user's file has the key.
        EXPECT_EQ(PreferenceStore::lockedSetting("ServerName"), std::nullopt);
    }
}

TEST_F(SettingLayersTest, LockedThenTheUsersFileThenSiteDefaultsThenTheAppsDefaults) {
    struct Case {
        const char* name;
        Entries user;
        std::vector<NamedFile> site;    // written in this order
        std::vector<NamedFile> locked;  // written in this order
        const char* key;
        std::string value;
        SettingSource source;
        // A short form, because the real path is known only once the round has made its own root;
        // it is translated further down.
        std::string file;  // "user", a site file "site/NAME", a locked one "locked/NAME", or ""
    };
    // Each key is looked up on its own. With "81" in 40-debconf and "82" in 50-configure the port
    // is "82", but a ServerName that only 40-debconf has still comes from there. The locked pair
    // is created in reverse, 90 before 10, so that creation order would give the wrong value.
    const std::vector<Case> cases = {
        {"a site default where the user's file lacks the key",
         {{"UID", "1"}},
         {{"40-debconf.plist", {{"ServerName", "127.0.0.2"}}}},
         {},
         "ServerName",
         "127.0.0.2",
         SettingSource::SiteFile,
         "site/40-debconf.plist"},
        {"the user's file over a site default",
         {{"ServerName", "127.0.0.3"}},
         {{"40-debconf.plist", {{"ServerName", "127.0.0.2"}}}},
         {},
         "ServerName",
         "127.0.0.3",
         SettingSource::UserFile,
         "user"},
        {"an empty text in the user's file is a value too",
         {{"ServerName", ""}},
         {{"40-debconf.plist", {{"ServerName", "127.0.0.2"}}}},
         {},
         "ServerName",
         "",
         SettingSource::UserFile,
         "user"},
        {"a locked value over the user's file",
         {{"ServerPort", "8080"}},
         {{"40-debconf.plist", {{"ServerPort", "81"}}}},
         {{"40-debconf.plist", {{"ServerPort", "8443"}}}},
         "ServerPort",
         "8443",
         SettingSource::LockedFile,
         "locked/40-debconf.plist"},
        {"a later site file wins",
         {},
         {{"40-debconf.plist", {{"ServerPort", "81"}}},
          {"50-configure.plist", {{"ServerPort", "82"}}}},
         {},
         "ServerPort",
         "82",
         SettingSource::SiteFile,
         "site/50-configure.plist"},
        {"an earlier site file keeps what the later one lacks",
         {},
         {{"40-debconf.plist", {{"ServerName", "127.0.0.4"}, {"ServerPort", "81"}}},
          {"50-configure.plist", {{"ServerPort", "82"}}}},
         {},
         "ServerName",
         "127.0.0.4",
         SettingSource::SiteFile,
         "site/40-debconf.plist"},
        {"name order, not the order the files were made in",
         {},
         {},
         {{"90-last.plist", {{"UseHttps", "0"}}}, {"10-first.plist", {{"UseHttps", "1"}}}},
         "UseHttps",
         "0",
         SettingSource::LockedFile,
         "locked/90-last.plist"},
        {"the app's defaults where no file has the key",
         {{"UID", "1"}},
         {{"40-debconf.plist", {{"ServerName", "127.0.0.2"}}}},
         {{"40-debconf.plist", {{"UseHttps", "0"}}}},
         "ServerPort",
         "631",
         SettingSource::AppDefaults,
         ""},
        {"a site default before the app's defaults",
         {},
         {{"40-debconf.plist", {{"ServerPort", "8631"}}}},
         {},
         "ServerPort",
         "8631",
         SettingSource::SiteFile,
         "site/40-debconf.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case, so no file from an earlier round can take part in the lookup.
        testsupport::TestFolders folders("velquin-layers");
        SettingLayerFiles files(folders.root());
        folders.setDefaults(Entries{{"ServerPort", "631"}});
        folders.writeUserPreferences(c.user);
        for (const NamedFile& file : c.site) {
            files.write(Layer::SiteDefaults, file.name, file.entries);
        }
        for (const NamedFile& file : c.locked) {
            files.write(Layer::Locked, file.name, file.entries);
        }
        // Turns the short form into a path: "site/40-debconf.plist" loses its 5 leading characters
        // and is put behind the site folder, and "locked/" loses 7. It stays empty for the app's
        // defaults.
        std::string expectedFile;
        if (c.file == "user") {
            expectedFile = folders.userPreferencePath();
        } else if (c.file.rfind("site/", 0) == 0) {
            expectedFile = files.folder(Layer::SiteDefaults) + c.file.substr(5);
        } else if (c.file.rfind("locked/", 0) == 0) {
            expectedFile = files.folder(Layer::Locked) + c.file.substr(7);
        }
        const SettingLookup lookup = PreferenceStore::lookupSetting(c.key);
        EXPECT_EQ(lookup.value, c.value);
        EXPECT_EQ(lookup.source, c.source);
        EXPECT_EQ(lookup.file, expectedFile);
        // Makes sure that the value won by the order of the layers and not because a competing
        // file was left out as bad.
        EXPECT_TRUE(readSettingLayers().skipped.empty());
    }
}

TEST_F(SettingLayersTest, ABadFileIsSkippedReportedAndLoggedOnceAndTheOthersStillCount) {
    struct Case {
        const char* name;
        std::string content;
        mode_t mode;
        bool otherOwner;
        // Only a part of the message; the test searches for it inside the reported reason, so the
        // rest of the wording may change.
        std::string reason;
    };
    // Gives a well-formed file with an allowed key, so that the cases using it fail through their
    // mode, owner or value alone.
    const auto good = [](const std::string& server) {
        return plistOfStrings({{"ServerName", server}});
    };
    // Write permission for group (0664) or others (0646) is enough to reject a file, while 0644
    // passes. One bad entry rejects the whole file: where a valid ServerName stands beside an
    // unknown key or a whole number, that ServerName is not used either.
    std::vector<Case> cases = {
        {"writable by the group", good("127.0.0.20"), 0664, false, "writable by group or others"},
        {"writable by others", good("127.0.0.20"), 0646, false, "writable by group or others"},
        {"owned by another user", good("127.0.0.20"), 0644, true, "not owned by root"},
        {"not a property list", "ServerName=127.0.0.20\n", 0644, false, "not a property list"},
        {"an empty file", "", 0644, false, "not a property list"},
        {"an array at the root", plistWithBody("<array><string>127.0.0.20</string></array>"), 0644,
         false, "not a property list with a dictionary"},
        {"a key that is no setting",
         plistOfStrings({{"ServerName", "127.0.0.20"}, {"Colour", "blue"}}), 0644, false,
         "holds a key that is not a setting"},
        {"a whole number instead of a text",
         plistWithBody("<dict><key>ServerName</key><string>127.0.0.20</string>"
                       "<key>ServerPort</key><integer>8080</integer></dict>"),
         0644, false, "the value of ServerPort is not a string"},
        {"a control character in a value", good("127.0.0.20\t"), 0644, false,
         "the value of ServerName holds a control character"},
    };
    // The user's own settings are never an administrator's to give or lock.
    for (const settings::Setting& setting : settings::kSettings) {
        // Built from the settings table, so a setting added there with another scope is covered
        // without a change here. Each of these files also has a valid ServerName, which must be
        // lost along with the forbidden key.
        if (setting.scope != settings::Scope::MachineWide) {
            cases.push_back({setting.key,
                             plistOfStrings({{"ServerName", "127.0.0.20"}, {setting.key, "1"}}),
                             0644, false, std::string("holds ") + setting.key});
        }
    }
    for (const Layer layer : {Layer::SiteDefaults, Layer::Locked}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(layer == Layer::Locked ? "locked: " : "site: ") + c.name);
            testsupport::TestFolders folders("velquin-layers");
            SettingLayerFiles files(folders.root());
            files.write(layer, "10-good.plist", {{"ServerName", "127.0.0.10"}});
            const std::string bad = files.writeRaw(layer, "20-bad.plist", c.content, c.mode);
            if (c.otherOwner) {
                // Done after writing. The id only has to differ from root's 0; the mode stays
                // 0644, which leaves the owner as the sole reason to skip the file.
                ASSERT_EQ(::chown(bad.c_str(), 65534, 65534), 0);
            }

            // Starts before the first lookup, as that is the one expected to write the log line.
            StderrCapture log;
            const SettingLookup lookup = PreferenceStore::lookupSetting("ServerName");
            EXPECT_EQ(lookup.value, "127.0.0.10");
            EXPECT_EQ(lookup.file, files.folder(layer) + "10-good.plist");
            EXPECT_EQ(lookup.source,
                      layer == Layer::Locked ? SettingSource::LockedFile : SettingSource::SiteFile);
            // The result does not matter. This is one more read of the folder, between the lookup
            // above and readSettingLayers below, and it must not log the bad file again.
            PreferenceStore::getServerName();

            const SettingLayers layers = readSettingLayers();
            ASSERT_EQ(layers.skipped.size(), 1u);
            EXPECT_EQ(layers.skipped[0].path, bad);
            EXPECT_NE(layers.skipped[0].reason.find(c.reason), std::string::npos)
                << layers.skipped[0].reason;
            const auto lines = log.logLines();
            // Counts only the lines that name the bad file, so other log output cannot upset the
            // result.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&bad](const std::string& line) {
                                        return line.find(bad) != std::string::npos;
                                    }),
                      1)
                << "every lookup reads the folder; the file is logged once";
        }
    }
}

TEST_F(SettingLayersTest, AFolderOthersCanWriteIsNotUsedAtAll) {
    layers_.write(Layer::Locked, "40-debconf.plist", {{"ServerName", "127.0.0.5"}});
    layers_.write(Layer::SiteDefaults, "40-debconf.plist", {{"ServerPort", "81"}});
    // The file inside is still in order, but whoever can write to the folder could replace it. The
    // folder as a whole is therefore dropped.
    ASSERT_EQ(::chmod(layers_.folder(Layer::Locked).c_str(), 0777), 0);
    const SettingLayers layers = readSettingLayers();
    EXPECT_TRUE(layers.lockedFiles.empty());
    ASSERT_EQ(layers.skipped.size(), 1u);
    // The one entry names the folder and not the file in it, as the files were not even looked at.
    EXPECT_EQ(layers.skipped[0].path, layers_.folder(Layer::Locked));
    EXPECT_NE(layers.skipped[0].reason.find("writable by group or others"), std::string::npos);
    // No other layer has this key, so the lookup falls through to the app's defaults, while the
    // site folder goes on working and still supplies the port.
    EXPECT_EQ(PreferenceStore::lookupSetting("ServerName").source, SettingSource::AppDefaults);
    EXPECT_EQ(PreferenceStore::getServerPort(), "81");
}

TEST_F(SettingLayersTest, OnlyVisiblePlistFilesAreRead) {
    // The files that follow carry ports of their own, 82 and 83, so a wrong value would show which
    // one had been read by mistake.
    layers_.write(Layer::SiteDefaults, "40-debconf.plist", {{"ServerPort", "81"}});
    // A tool's half-written temporary file, a package manager's leftover, a note.
    layers_.write(Layer::SiteDefaults, ".50-configure.plist.Ab12Cd", {{"ServerPort", "82"}});
    // The name contains .plist but does not end in it, and only the ending counts.
    layers_.write(Layer::SiteDefaults, "40-debconf.plist.dpkg-old", {{"ServerPort", "83"}});
    layers_.writeRaw(Layer::SiteDefaults, "README", "not settings");
    fs::create_directories(layers_.folder(Layer::SiteDefaults) + "old");
    const SettingLayers layers = readSettingLayers();
    ASSERT_EQ(layers.siteFiles.size(), 1u);
    EXPECT_EQ(layers.siteFiles[0].path, sitePath("40-debconf.plist"));
    // Files with other names and subfolders are passed over silently. They are not errors and must
    // not be reported like a bad property list.
    EXPECT_TRUE(layers.skipped.empty());
    EXPECT_EQ(PreferenceStore::getServerPort(), "81");
}

TEST_F(SettingLayersTest, ABinaryPropertyListIsReadLikeAnXmlOne) {
    const std::string binary = testsupport::binaryPropertyList({{"ServerName", "127.0.0.6"}});
    // Stops here if no binary list could be made; otherwise the test would go on with an empty
    // file, which is skipped for a different reason.
    ASSERT_FALSE(binary.empty());

    layers_.writeRaw(Layer::Locked, "40-mdm.plist", binary);
    EXPECT_EQ(PreferenceStore::lookupSetting("ServerName").value, "127.0.0.6");
    // Parses the bytes directly, without a file, so the format is checked apart from the rules on
    // owner and mode.
    EXPECT_EQ(parseLayerFile(binary).settings, (Entries{{"ServerName", "127.0.0.6"}}));
}

// A user without a file of their own sees the site's settings; the getters, the composed
// addresses and the scheme all come from the one lookup.
TEST_F(SettingLayersTest, TheGettersAndComposedValuesHonourTheLayers) {
    layers_.write(Layer::SiteDefaults, "40-debconf.plist",
                  {{"ServerName", "127.0.0.7"},
                   {"UseProxy", "1"},
                   {"ProxyIP1", "127"},
                   {"ProxyIP2", "0"},
                   {"ProxyIP3", "0"},
                   {"ProxyIP4", "9"},
                   {"ProxyPort", "3128"}});
    // Two layers now supply the settings together: server and proxy come from the site file,
    // scheme and port from the locked one.
    layers_.write(Layer::Locked, "40-debconf.plist", {{"UseHttps", "0"}, {"ServerPort", "8080"}});
    EXPECT_EQ(PreferenceStore::getServerName(), "127.0.0.7");
    EXPECT_EQ(PreferenceStore::getUseProxy(), "1");
    // Joined from the four ProxyIP settings, each of which goes through the lookup separately.
    EXPECT_EQ(PreferenceStore::getProxyIPAddress(), "127.0.0.9");
    EXPECT_EQ(PreferenceStore::getProxyPort(), "3128");
    EXPECT_EQ(PreferenceStore::getHttpString(), "http");
    EXPECT_EQ(PreferenceStore::getServerPort(), "8080");
    EXPECT_EQ(PreferenceStore::getPrintUID(), "");

    // The user's own octets win one by one; with all four from files they are joined.
    folders_.writeUserPreferences({{"ProxyIP4", "10"}, {"ServerPort", "80"}, {"UseHttps", "1"}});
    EXPECT_EQ(PreferenceStore::getProxyIPAddress(), "127.0.0.10");
    EXPECT_EQ(PreferenceStore::getServerPort(), "8080");
    EXPECT_EQ(PreferenceStore::getHttpString(), "http");
    // No octet of the server address in any file: the defaults, as before.
    EXPECT_EQ(PreferenceStore::getServerIPAddress(), PreferenceStore::getInitServerIPAddress());
}

TEST_F(SettingLayersTest, BothWritersWriteTheLockedValues) {
    // The path is kept because lockedSetting reports the file together with the value, so that a
    // user can be told where a lock comes from.
    const std::string locking =
        layers_.write(Layer::Locked, "40-debconf.plist",
                      {{"ServerName", "127.0.0.5"}, {"UseHttps", "0"}, {"CorpName", "Tamsk"}});
    EXPECT_EQ(PreferenceStore::lockedSetting("CorpName"),
              std::optional<LayerValue>(LayerValue{"Tamsk", locking}));

    // The form disagrees with the locked server and scheme on purpose. The port is not locked, so
    // the 443 typed here must survive.
    SetupViewForm setup;
    setup.serverName = "127.0.0.1";
    setup.useHttps = true;
    setup.serverPort = "443";
    setup.printUID = "123456";
    const OrderedSettings written =
        PreferenceStore::buildSetupViewSettings(setup, std::string("127.0.0.8"), std::string("81"));
    // Its own keys, then the server as four octets (no user file to keep keys from).
    ASSERT_EQ(written.size(), std::size(settings::kSetupViewSettings) + 4);
    // Searches the ordered list from the front. "(absent)" makes a missing key differ from one
    // that was written with an empty value.
    const auto value = [&written](const std::string& key) {
        for (const auto& [k, v] : written) {
            if (k == key) {
                return v;
            }
        }
        return std::string("(absent)");
    };
    EXPECT_EQ(value("ServerName"), "127.0.0.5");
    EXPECT_EQ(value("UseHttps"), "0");
    EXPECT_EQ(value("ServerPort"), "443");
    EXPECT_EQ(value("UID"), "123456");
    // The last address is padded with spaces to 15 characters, the length of the longest dotted
    // address: 9 characters and 6 spaces. The port below is padded to 5 in the same way.
    EXPECT_EQ(value("LastIP"), "127.0.0.8      ");
    // The last sign-in's server is the user's own: never locked.
    EXPECT_EQ(value("LastIPPort"), "81   ");
    // The server's other form follows the locked address, not the form's.
    EXPECT_EQ(value("ServerIP1") + "." + value("ServerIP4"), "127.5");

    PreferencesForm preferences;
    // Replaced by the locked "Tamsk" when the settings are built, so a writer cannot get round a
    // lock by way of the form.
    preferences.corpName = "Other";
    preferences.useHttps = true;
    const OrderedSettings saved = PreferenceStore::buildPreferencesSettings(preferences);
    // Its own keys, then the setup view's form of the server.
    ASSERT_EQ(saved.size(), std::size(settings::kPreferencesSettings) + 1);
    const auto savedValue = [&saved](const std::string& key) {
        for (const auto& [k, v] : saved) {
            if (k == key) {
                return v;
            }
        }
        return std::string("(absent)");
    };
    EXPECT_EQ(savedValue("CorpName"), "Tamsk");
    EXPECT_EQ(savedValue("UseHttps"), "0");
    // The setup view's form of the server is locked: it keeps its locked value.
    EXPECT_EQ(savedValue("ServerName"), "127.0.0.5");
}

TEST_F(SettingLayersTest, TheLayerFileIsWrittenWholeAsRootsWithMode0644) {
    const std::string folder = layers_.folder(Layer::SiteDefaults);
    // The folder must be missing at the start, because the test also checks the mode with which
    // writeLayerFile creates it.
    ASSERT_FALSE(fs::exists(folder));
    std::string error;
    ASSERT_TRUE(writeLayerFile(folder, "50-configure.plist",
                               {{"ServerName", "127.0.0.11"}, {"ServerPort", "8080"}}, error))
        << error;
    struct stat info = {};
    ASSERT_EQ(::stat((folder + "50-configure.plist").c_str(), &info), 0);
    // The reader rejects files that root does not own or that others can write to, so the writer
    // has to produce files that meet those same rules.
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(info.st_gid, 0u);
    // The mask 07777 removes the file type from st_mode and keeps the permission and special bits,
    // so an unexpected setuid or sticky bit would fail as well.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);

    // A second write replaces the file whole and leaves nothing else behind.
    ASSERT_TRUE(writeLayerFile(folder, "50-configure.plist", {{"UseHttps", "0"}}, error)) << error;
    const SettingLayers layers = readSettingLayers();
    ASSERT_EQ(layers.siteFiles.size(), 1u);
    EXPECT_EQ(layers.siteFiles[0].settings, (Entries{{"UseHttps", "0"}}));
    // Counts directory entries, hidden ones included, so a temporary file left over from either
    // write would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // A value no preference file can hold is refused and nothing is written.
    EXPECT_FALSE(writeLayerFile(folder, "60-bad.plist", {{"ServerName", "a\x01"}}, error));
    EXPECT_FALSE(fs::exists(folder + "60-bad.plist"));
}

}  // namespace
}  // namespace velquin
