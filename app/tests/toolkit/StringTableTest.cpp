// The string table: language choice, both tables loaded from the resources folder, the key as
// its own text when no text exists, and complete texts for every key the windows look up.
#include "Locations.h"
#include "ScopedEnvironment.h"
#include "StringTable.h"
#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>

namespace velquin::platform {
namespace {

using velquin::testsupport::ScopedEnvironment;
using velquin::testsupport::TemporaryFolder;

// Every key looked up by the setup view, the install view, the help window and their alerts.
constexpr std::array kWindowKeys{
    // setup view
    "TitleUISave", "TitlePrinterDescriptionName", "TitleServerGroup", "TitleServerUseHttps",
    "TitleServerIPAddress", "TitleServerPort", "TitleProxyGroup", "TitleProxyUseProxy",
    "TitleProxyIPAddress", "TitleProxyPort", "TitleProxyUser", "TitleProxyPasswd", "TitleUID",
    "TitleHelp", "TitleCheckButton", "TitleCancleButton", "TitleInstallButton", "TitleSaveButton",
    // alerts of the setup view
    "AlertButtonOK", "WarnningTitleServerPort", "WarnningInforServerPort", "WarnningTitleProxyPort",
    "WarnningInforProxyPort", "WarnningTitleUIDPort", "WarnningInforUIDPort", "ErrorTitle",
    "ErrorPleaseInputCorrectServerIP", "ErrorPleaseCheckSettings", "ErrorTitleConnectSuccess",
    "ErrorInforConnectSuccess", "SaveAlertTitle", "SaveAlertMsg", "SaveAlertButtonSave",
    "SaveAlertButtonUnSave",
    // install view
    "InforInstallingDriver", "InforInstallSuccess", "InforInstallFail", "TitlButtonFinish",
    // help window
    "TitleHelpWindow", "FileNameHelpPage1", "FileNameHelpPage2", "FileNameHelpPage3",
    "TitleHelpPage1", "TitleHelpPage2", "TitleHelpPage3", "TitleHelpLastPage", "TitleHelpNextPage",
    "TitleHelpClose"};

// The installed table is shared by the whole process: localizedString takes no table argument.
// Removing it after each test keeps one test's language from reaching the next.
class StringTableTest : public ::testing::Test {
  protected:
    void TearDown() override { removeStringTable(); }
};

// This needs no fixture, since it only asks which language a locale maps to and installs nothing.
// Traditional Chinese locales such as zh_TW also map to zh_CN, and the "C" locale falls to
// English.
TEST(StringTableLanguage, ChineseLocalesGetSimplifiedChineseAndAllOthersEnglish) {
    struct Case {
        const char* locale;
        const char* language;
    };
    const Case cases[] = {
        {"zh_CN", "zh_CN"}, {"zh_TW", "zh_CN"}, {"zh_HK", "zh_CN"},
        {"zh_SG", "zh_CN"}, {"en_US", "en"},    {"en_GB", "en"},
        {"de_DE", "en"},    {"ja_JP", "en"},    {"C", "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stringTableLanguage(QLocale(QString::fromLatin1(c.locale))),
                  QString::fromLatin1(c.language))
            << c.locale;
    }
}

// Nothing is installed here, so the result depends on the earlier tests having removed their
// tables in TearDown.
TEST_F(StringTableTest, NoTableShowsEveryKeyAsItself) {
    EXPECT_EQ(localizedString("TitleSaveButton"), "TitleSaveButton");
}

// installStringTable returns the language it loaded, which is "en" for en_US, not the locale's
// name. The second install needs no removal in between. In the button texts the ampersand marks
// the keyboard mnemonic, so it is part of the expected value.
TEST_F(StringTableTest, EnglishAndChineseTablesGiveTheirTexts) {
    ASSERT_EQ(installStringTable(QLocale("en_US")), "en");
    EXPECT_EQ(localizedString("TitleSaveButton"), "&Save Settings");
    EXPECT_EQ(localizedString("TitlButtonFinish"), "&Finish");
    EXPECT_EQ(localizedString("FileNameHelpPage1"), "HelpPage1_en");

    ASSERT_EQ(installStringTable(QLocale("zh_CN")), "zh_CN");
    EXPECT_EQ(localizedString("TitleSaveButton"), QString::fromUtf8("保存设置(&S)"));
    EXPECT_EQ(localizedString("TitlButtonFinish"), QString::fromUtf8("完成(&F)"));
    EXPECT_EQ(localizedString("FileNameHelpPage1"), "HelpPage1_zh_CN");
}

TEST_F(StringTableTest, KeyWithoutTextShowsTheKeyInBothLanguages) {
    for (const char* locale : {"en_US", "zh_CN"}) {
        // A failed install returns an empty string and would also show keys as themselves, so
        // without this check the test could pass with no table loaded.
        ASSERT_FALSE(installStringTable(QLocale(QString::fromLatin1(locale))).isEmpty());
        EXPECT_EQ(localizedString("TitleNotInTheTable"), "TitleNotInTheTable") << locale;
        EXPECT_EQ(localizedString(""), "") << locale;
    }
}

TEST_F(StringTableTest, ReplacingAndRemovingTheTable) {
    installStringTable(QLocale("zh_CN"));
    installStringTable(QLocale("en_US"));
    // Only the last table answers: the Chinese one was taken out, not stacked behind.
    EXPECT_EQ(localizedString("TitleCancleButton"), "&Cancel");
    // After the removal the key itself must come back; an English or Chinese text here would mean
    // that a table was still installed.
    removeStringTable();
    EXPECT_EQ(localizedString("TitleCancleButton"), "TitleCancleButton");
}

// Qt's own texts, such as a text field's context menu, follow the table's language: Chinese
// from Qt's translations (package qt6-translations-l10n), Qt's English otherwise; removing the
// table removes them too.
TEST_F(StringTableTest, QtsOwnTextsFollowTheTablesLanguage) {
    // These are functions rather than stored strings because a text has to be translated again
    // after each change of table; a kept QString would stay in the old language.
    const auto copy = [] { return QCoreApplication::translate("QWidgetTextControl", "&Copy"); };
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    ASSERT_EQ(installStringTable(QLocale("zh_CN")), "zh_CN");
    EXPECT_NE(copy(), "&Copy");
    // One Han character is enough, so the test does not depend on the exact wording of Qt's
    // translation. It does need Qt's Chinese translations installed on the machine.
    EXPECT_TRUE(copy().contains(QRegularExpression(QStringLiteral("\\p{Han}"))))
        << copy().toStdString();
    EXPECT_TRUE(cancel().contains(QRegularExpression(QStringLiteral("\\p{Han}"))))
        << cancel().toStdString();

    ASSERT_EQ(installStringTable(QLocale("en_US")), "en");
    EXPECT_EQ(copy(), "&Copy");
    // Chinese goes back in before the removal, because after the English table "&Copy" would
    // appear whether or not the removal worked.
    installStringTable(QLocale("zh_CN"));
    removeStringTable();
    EXPECT_EQ(copy(), "&Copy");
}

TEST_F(StringTableTest, MissingTableFileLeavesKeysShowingAsThemselves) {
    // The folder is declared before the override that names it, so it is destroyed after the
    // override.
    TemporaryFolder empty;
    ScopedEnvironment resources("VELQUIN_RESOURCES_DIR", empty.path().string());
    // The empty result is how a caller learns that no table was loaded; lookups still work and
    // give the key back.
    EXPECT_EQ(installStringTable(QLocale("zh_CN")), "");
    EXPECT_EQ(localizedString("TitleSaveButton"), "TitleSaveButton");
}

TEST_F(StringTableTest, EveryWindowKeyHasATextInBothLanguages) {
    for (const char* locale : {"en_US", "zh_CN"}) {
        // The loop over the keys makes sense only with a table loaded, so a failed install ends
        // the test here instead of reporting every key.
        ASSERT_FALSE(installStringTable(QLocale(QString::fromLatin1(locale))).isEmpty());
        for (const char* key : kWindowKeys) {
            const QString text = localizedString(key);
            EXPECT_FALSE(text.isEmpty()) << locale << " " << key;
            // A missing text shows up as the key itself, not as an empty string, so both checks
            // are needed.
            EXPECT_NE(text, QString::fromLatin1(key)) << locale << " " << key;
        }
    }
}

TEST_F(StringTableTest, ChineseTextsDifferFromTheEnglishOnes) {
    installStringTable(QLocale("en_US"));
    // The English texts are kept in the order of kWindowKeys, so index i below pairs both
    // languages of one key.
    std::vector<QString> english;
    for (const char* key : kWindowKeys) {
        english.push_back(localizedString(key));
    }
    installStringTable(QLocale("zh_CN"));
    for (size_t i = 0; i < kWindowKeys.size(); ++i) {
        // This also catches failed installs: with neither table loaded both sides would be the key
        // and compare equal. The help picture keys pass too, as HelpPage1_en and HelpPage1_zh_CN
        // differ.
        EXPECT_NE(localizedString(kWindowKeys[i]), english[i]) << kWindowKeys[i];
    }
}

TEST_F(StringTableTest, HelpPictureKeysNameImagesOfTheResourcesFolder) {
    for (const char* locale : {"en_US", "zh_CN"}) {
        installStringTable(QLocale(QString::fromLatin1(locale)));
        for (const char* key : {"FileNameHelpPage1", "FileNameHelpPage2", "FileNameHelpPage3"}) {
            // The text of these keys is a file name without its extension: HelpPage1_en is looked
            // up as a png in the help folder. A renamed picture therefore needs its table entry
            // changed in both languages.
            const std::string name = localizedString(key).toStdString();
            EXPECT_TRUE(pathForResource(name, "png", "help").has_value()) << locale << " " << name;
        }
    }
}

}  // namespace
}  // namespace velquin::platform
