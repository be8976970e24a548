// The preferences window under the administrator's locked settings: a locked field shows its
// value read-only and names the locking file in its tooltip and accessible description, the
// local-server HTTPS box leaves a locked port alone, and OK writes the locked values.
#include "SettingWindow.h"
#include "ui_SettingWindow.h"

#include "PreferencesTestSupport.h"
#include "PropertyListFile.h"
#include "Screenshot.h"
#include "SettingLayerFiles.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <filesystem>

namespace velquin {
namespace {

using testsupport::SettingLayerFiles;
using Layer = SettingLayerFiles::Layer;

class LockedSettingWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testsupport::runningAsRoot()) {
            GTEST_SKIP() << "only files owned by root are trusted: run as root";
        }
        curl_global_init(0);
        initialised_ = true;
    }
    void TearDown() override {
        if (initialised_) {
            curl_global_cleanup();
        }
    }

    testsupport::PreferencesTestFolders folders;
    SettingLayerFiles layers_{folders.root()};
    bool initialised_ = false;
};

TEST_F(LockedSettingWindowTest, LockedFieldsAreReadOnlyNameTheirFileAndOkWritesTheirValues) {
    folders.writeUserPreferences({{"CorpName", "Acme"},
                                  {"ServerPort", "8080"},
                                  {"UseProxy", "0"},
                                  {"UseHttpsForLocalServer", "0"},
                                  {"UseLocalServer", "1"},
                                  {"LocalServerPort", "8000"},
                                  {"DingUID", "ding-stored"}});
    const std::string file = layers_.write(
        Layer::Locked, "40-debconf.plist",
        {{"CorpName", "Tamsk"}, {"UseLocalServer", "0"}, {"LocalServerPort", "8443"}});
    auto window = std::make_unique<SettingWindow>();
    window->windowDidLoad();
    window->show();
    auto& ui = window->ui();

    EXPECT_EQ(ui.txtFldCorpName->text(), "Tamsk");
    EXPECT_TRUE(ui.txtFldCorpName->isReadOnly());
    EXPECT_TRUE(ui.txtFldCorpName->toolTip().contains(QString::fromStdString(file)))
        << ui.txtFldCorpName->toolTip().toStdString();
    EXPECT_EQ(ui.txtFldCorpName->accessibleDescription(), ui.txtFldCorpName->toolTip());
    EXPECT_FALSE(ui.btnChkLocalServer->isChecked());
    EXPECT_FALSE(ui.btnChkLocalServer->isEnabled());
    EXPECT_TRUE(
        ui.btnChkLocalServer->accessibleDescription().contains(QString::fromStdString(file)));
    EXPECT_FALSE(ui.txtFldServerPort->isReadOnly());
    EXPECT_TRUE(ui.txtFldServerPort->toolTip().isEmpty());

    // The box would put 443 into the port, and empty it when switched off again.
    QTest::mouseClick(ui.btnChkHttpsForLocalServer, Qt::LeftButton, {},
                      QPoint(8, ui.btnChkHttpsForLocalServer->height() / 2));
    EXPECT_EQ(ui.txtFldLocalServerPort->text(), "8443");
    QTest::mouseClick(ui.btnChkHttpsForLocalServer, Qt::LeftButton, {},
                      QPoint(8, ui.btnChkHttpsForLocalServer->height() / 2));
    EXPECT_EQ(ui.txtFldLocalServerPort->text(), "8443");

    QTest::mouseClick(ui.btnOK, Qt::LeftButton);
    const auto saved = testsupport::readPropertyList(folders.userPreferencePath());
    ASSERT_TRUE(saved.readable);
    EXPECT_EQ(saved.value("CorpName"), "Tamsk");
    EXPECT_EQ(saved.value("UseLocalServer"), "0");
    EXPECT_EQ(saved.value("LocalServerPort"), "8443");
    EXPECT_EQ(saved.value("ServerPort"), "8080");
    EXPECT_EQ(saved.value("DingUID"), "ding-stored");
}

// Each opening loads the window anew: a lock the administrator has lifted is gone, and the field
// gets back its own tooltip, description and look.
TEST_F(LockedSettingWindowTest, ALiftedLockIsGoneAtTheNextOpening) {
    folders.writeUserPreferences({{"CorpName", "Acme"}, {"UseLocalServer", "1"}});
    const std::string file = layers_.write(Layer::Locked, "40-debconf.plist",
                                           {{"CorpName", "Tamsk"}, {"UseLocalServer", "0"}});
    auto window = std::make_unique<SettingWindow>();
    auto& ui = window->ui();
    ui.txtFldCorpName->setToolTip("The company's name");
    const QPalette look = ui.txtFldCorpName->palette();
    window->windowDidLoad();
    ASSERT_TRUE(ui.txtFldCorpName->isReadOnly());
    EXPECT_NE(ui.txtFldCorpName->palette(), look);

    std::filesystem::remove(file);
    window->windowDidLoad();
    EXPECT_EQ(ui.txtFldCorpName->text(), "Acme");
    EXPECT_FALSE(ui.txtFldCorpName->isReadOnly());
    EXPECT_EQ(ui.txtFldCorpName->toolTip(), "The company's name");
    EXPECT_TRUE(ui.txtFldCorpName->accessibleDescription().isEmpty());
    EXPECT_EQ(ui.txtFldCorpName->palette(), look);
    EXPECT_TRUE(ui.btnChkLocalServer->isChecked());
    EXPECT_TRUE(ui.btnChkLocalServer->isEnabled());
}

// A locked address is locked as a whole: one locked octet locks all four, each drawn as a
// disabled field and naming the file; the other addresses stay the user's.
TEST_F(LockedSettingWindowTest, OneLockedOctetLocksTheWholeAddressAndItLooksLocked) {
    folders.writeUserPreferences({{"ServerIP1", "127"},
                                  {"ServerIP2", "0"},
                                  {"ServerIP3", "0"},
                                  {"ServerIP4", "9"},
                                  {"UseProxy", "1"}});
    const std::string file =
        layers_.write(Layer::Locked, "40-debconf.plist", {{"ServerIP2", "0"}, {"ServerIP4", "1"}});
    auto window = std::make_unique<SettingWindow>();
    window->windowDidLoad();
    window->show();
    auto& ui = window->ui();
    for (QLineEdit* octet :
         {ui.txtFldServerIP1, ui.txtFldServerIP2, ui.txtFldServerIP3, ui.txtFldServerIP4}) {
        SCOPED_TRACE(octet->objectName().toStdString());
        EXPECT_TRUE(octet->isReadOnly());
        EXPECT_TRUE(octet->toolTip().contains(QString::fromStdString(file)));
        EXPECT_EQ(octet->accessibleDescription(), octet->toolTip());
        // Drawn as a disabled field is: greyed text on the window's background.
        const QPalette look = octet->palette();
        EXPECT_EQ(look.color(QPalette::Active, QPalette::Text),
                  look.color(QPalette::Disabled, QPalette::Text));
        EXPECT_EQ(look.color(QPalette::Active, QPalette::Base),
                  look.color(QPalette::Active, QPalette::Window));
        // Typing changes nothing.
        const QString before = octet->text();
        octet->setFocus();
        QTest::keyClicks(octet, "7");
        EXPECT_EQ(octet->text(), before);
    }
    EXPECT_EQ(ui.txtFldServerIP4->text(), "1");
    EXPECT_EQ(ui.txtFldServerIP1->text(), "127") << "the unlocked octets keep the user's value";
    for (QLineEdit* octet : {ui.txtFldProxyIP1, ui.txtFldLocalServerIP1}) {
        EXPECT_FALSE(octet->isReadOnly()) << octet->objectName().toStdString();
        EXPECT_NE(octet->palette().color(QPalette::Active, QPalette::Text),
                  octet->palette().color(QPalette::Disabled, QPalette::Text));
    }
    testsupport::saveScreenshot(*window, "preferences-locked-server");
}

}  // namespace
}  // namespace velquin
