// The settings tables against what is built from them: every key once, each form's table naming
// only known keys, the writers putting exactly their table's keys into the file, and the shipped
// defaults file holding exactly the table's defaults.
#include "CoreTestSupport.h"
#include "PreferenceStore.h"
#include "PropertyList.h"
#include "SettingLayers.h"
#include "SettingsTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace velquin {
namespace {

namespace fs = std::filesystem;
using testsupport::plistWithBody;

class SettingsTableTest : public testsupport::CoreTest {};

template <class Form>
std::vector<std::string> keysOf() {
    std::vector<std::string> keys;
    for (const auto& setting : settings::formSettings<Form>()) {
        keys.emplace_back(setting.key);
    }
    return keys;
}

std::vector<std::string> keysOf(const OrderedSettings& written) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : written) {
        keys.push_back(key);
    }
    return keys;
}

std::vector<std::string> duplicates(std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> twice;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (keys[i] == keys[i - 1]) {
            twice.push_back(keys[i]);
        }
    }
    return twice;
}

TEST_F(SettingsTableTest, EveryKeyOnceAndEveryFormKeyKnown) {
    std::vector<std::string> all;
    for (const settings::Setting& setting : settings::kSettings) {
        all.emplace_back(setting.key);
    }
    EXPECT_EQ(duplicates(all), std::vector<std::string>{});
    const std::set<std::string> known(all.begin(), all.end());

    std::set<std::string> written;
    for (const auto& keys : {keysOf<SetupViewForm>(), keysOf<PreferencesForm>()}) {
        EXPECT_EQ(duplicates(keys), std::vector<std::string>{});
        for (const std::string& key : keys) {
            EXPECT_EQ(known.count(key), 1u) << key << " is in a form's table but not in kSettings";
            written.insert(key);
        }
    }
    // A setting no window writes would only ever show its default.
    EXPECT_EQ(written, known);
}

TEST_F(SettingsTableTest, WritersPutTheirTablesKeysInTheTablesOrder) {
    EXPECT_EQ(keysOf(PreferenceStore::buildSetupViewSettings({}, std::nullopt, std::nullopt)),
              keysOf<SetupViewForm>());
    EXPECT_EQ(keysOf(PreferenceStore::buildSetupViewSettings({}, "10.0.0.1", "80")),
              keysOf<SetupViewForm>());
    // The preferences window also writes its server in the setup view's form.
    std::vector<std::string> preferences = keysOf<PreferencesForm>();
    preferences.emplace_back("ServerName");
    EXPECT_EQ(keysOf(PreferenceStore::buildPreferencesSettings({})), preferences);
}

TEST_F(SettingsTableTest, EachRowFillsOneMemberOrIsTheWritersOwn) {
    // A row names at most one member of its form; a setting no window shows names none (its
    // writer fills it), and one with a member is shown by the window that writes it.
    const auto check = [&](const auto& table, unsigned window) {
        for (const auto& setting : table) {
            const int members =
                (setting.text != nullptr ? 1 : 0) + (setting.flag != nullptr ? 1 : 0);
            const settings::Setting* row = settings::findSetting(setting.key);
            ASSERT_NE(row, nullptr) << setting.key;
            EXPECT_LE(members, 1) << setting.key;
            if (row->windows == settings::kNoWindow) {
                EXPECT_EQ(members, 0) << setting.key;
            }
            if (members == 1) {
                EXPECT_NE(row->windows & window, 0u) << setting.key;
            }
            if (setting.flag != nullptr) {
                EXPECT_STREQ(setting.rule, "") << setting.key << ": a check box has no field rule";
            }
        }
    };
    check(settings::kSetupViewSettings, settings::kSetupView);
    check(settings::kPreferencesSettings, settings::kPreferences);
}

TEST_F(SettingsTableTest, EachSettingIsDescribedAndShownWhereItIsWritten) {
    for (const settings::Setting& setting : settings::kSettings) {
        SCOPED_TRACE(setting.key);
        EXPECT_STRNE(setting.label, "");
        // A window that shows a setting writes it.
        const bool inSetup = settings::findFormSetting<SetupViewForm>(setting.key) != nullptr;
        const bool inPreferences =
            settings::findFormSetting<PreferencesForm>(setting.key) != nullptr;
        if ((setting.windows & settings::kSetupView) != 0) {
            EXPECT_TRUE(inSetup);
        }
        if ((setting.windows & settings::kPreferences) != 0) {
            EXPECT_TRUE(inPreferences);
        }
        // What a sign-in leaves behind is never the machine's.
        if (setting.windows == settings::kNoWindow || settings::sameKey(setting.key, "DingUID")) {
            EXPECT_EQ(setting.scope, settings::Scope::User);
            EXPECT_STREQ(setting.option, "");
        }
    }
    // The user's secrets stay the user's, and no report shows them.
    for (const char* secret : {"Password", "UID", "DingUID"}) {
        EXPECT_EQ(settings::findSetting(secret)->scope, settings::Scope::User) << secret;
        EXPECT_TRUE(settings::findSetting(secret)->secret) << secret;
    }
}

TEST_F(SettingsTableTest, ConfigureOptionsAreUniqueLongOptions) {
    std::vector<std::string> options;
    for (const auto& option : settings::kConfigureOptions) {
        for (const char* name : {option.name, option.negation, option.fileOption}) {
            if (*name != '\0') {
                options.emplace_back(name);
                EXPECT_EQ(std::string(name).rfind("--", 0), 0u) << name;
            }
        }
    }
    EXPECT_EQ(duplicates(options), std::vector<std::string>{});
}

TEST_F(SettingsTableTest, AdministratorsLayersKnowEveryKeyOnce) {
    // The layers read the table's keys: each once, none missing.
    const std::vector<std::string>& layerKeys = preferenceKeys();
    EXPECT_EQ(duplicates(layerKeys), std::vector<std::string>{});
    std::set<std::string> known;
    for (const settings::Setting& setting : settings::kSettings) {
        known.insert(setting.key);
    }
    EXPECT_EQ(std::set<std::string>(layerKeys.begin(), layerKeys.end()), known);
}

TEST_F(SettingsTableTest, ShippedDefaultsFileIsTheTableRendered) {
    OrderedSettings shipped;
    for (const settings::Setting& setting : settings::kSettings) {
        shipped.emplace_back(setting.key, setting.shipped);
    }
    const auto rendered = plist::toXml(shipped);
    ASSERT_TRUE(rendered.has_value());
    EXPECT_EQ(testsupport::readFile(VELQUIN_SOURCE_RESOURCES_DIR "/InitConfig.plist"), *rendered);
}

TEST_F(SettingsTableTest, DefaultsAreTheShippedOrTheFallbackValues) {
    fs::copy_file(VELQUIN_SOURCE_RESOURCES_DIR "/InitConfig.plist",
                  folders_.resources() + "/InitConfig.plist");
    for (const settings::Setting& setting : settings::kSettings) {
        EXPECT_EQ(PreferenceStore::lookupSetting(setting.key).value, setting.shipped)
            << setting.key;
    }
    // A defaults file that lacks every key.
    writeDefaults(plistWithBody("<dict/>"));
    for (const settings::Setting& setting : settings::kSettings) {
        EXPECT_EQ(PreferenceStore::lookupSetting(setting.key).value, setting.fallback)
            << setting.key;
    }
    EXPECT_EQ(PreferenceStore::getInitConfigValue("NoSuchSetting"), "");
}

}  // namespace
}  // namespace velquin
