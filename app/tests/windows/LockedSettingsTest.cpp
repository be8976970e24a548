// The setup view under the administrator's machine-wide settings: a locked field shows its
// value read-only, with a tooltip and an accessible description naming the file that locks it;
// a user without a file of their own sees the site defaults and types only the print user ID;
// Save writes the locked values.
#include "SettingsTable.h"
#include "PrintServiceDouble.h"
#include "PropertyListFile.h"
#include "SettingLayerFiles.h"
#include "SettingsTable.h"
#include "StringTable.h"
#include "WindowsTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace velquin {
namespace {

using doubles::PrintServiceDouble;
using testsupport::SettingLayerFiles;
using Layer = SettingLayerFiles::Layer;

void retype(QLineEdit* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void clickBox(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

class LockedSettingsTest : public testsupport::WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        if (!testsupport::runningAsRoot()) {
            GTEST_SKIP() << "only files owned by root are trusted: run as root";
        }
    }

    // The text a locked field names its file with.
    static QString lockedText(const std::string& file) {
        return platform::localizedString("TooltipLockedSetting").arg(QString::fromStdString(file));
    }

    SettingLayerFiles layers_{folders_.root()};
};

TEST_F(LockedSettingsTest, ALockedFieldIsReadOnlyAndNamesTheFileThatLocksIt) {
    folders_.writeUserPreferences(
        {{"ServerName", "127.0.0.9"}, {"UseHttps", "1"}, {"ServerPort", "443"}, {"UID", "1"}});
    const std::string file =
        layers_.write(Layer::Locked, "40-debconf.plist",
                      {{"ServerName", "127.0.0.1"}, {"UseHttps", "0"}, {"ServerPort", "8080"}});
    auto view = openView();
    testsupport::saveScreenshot(*view, "setup-view-locked");

    const QString text = lockedText(file);
    ASSERT_NE(text, "TooltipLockedSetting") << "the string table has the text";
    EXPECT_TRUE(text.contains(QString::fromStdString(file)));
    for (QLineEdit* field : {view->txtServerName(), view->txtFldServerPort()}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_EQ(field->toolTip(), text);
        EXPECT_EQ(field->accessibleDescription(), text);
    }
    EXPECT_EQ(view->txtServerName()->text(), "127.0.0.1");
    EXPECT_EQ(view->txtFldServerPort()->text(), "8080");
    EXPECT_FALSE(view->btnChkHttps()->isChecked());
    EXPECT_FALSE(view->btnChkHttps()->isEnabled());
    EXPECT_EQ(view->btnChkHttps()->toolTip(), text);
    EXPECT_EQ(view->btnChkHttps()->accessibleDescription(), text);

    // Typing changes nothing; the fields nobody locked stay the user's.
    retype(view->txtServerName(), "127.0.0.2");
    EXPECT_EQ(view->txtServerName()->text(), "127.0.0.1");
    EXPECT_FALSE(view->txtPrintUserID()->isReadOnly());
    EXPECT_TRUE(view->txtPrintUserID()->toolTip().isEmpty());
    EXPECT_TRUE(view->txtPrintUserID()->accessibleDescription().isEmpty());
    // The locked values are the stored ones: Cancel finds nothing changed and quits.
    QTest::mouseClick(view->buttonCancel(), Qt::LeftButton);
    EXPECT_EQ(quitRequests, 1);
    EXPECT_TRUE(alerts().shown().empty());
}

TEST_F(LockedSettingsTest, AUserWithoutAFileSeesTheSiteDefaultsAndTypesOnlyTheUserID) {
    PrintServiceDouble service;
    service.setKnownPrintUIDs({"20240601"});
    const std::string port = std::to_string(service.port());
    layers_.write(Layer::SiteDefaults, "40-debconf.plist",
                  {{"ServerName", service.host()},
                   {"ServerPort", port},
                   {"UseHttps", "0"},
                   {"PrinterDescription", "Office 3"}});
    auto view = openView();
    EXPECT_EQ(view->txtServerName()->text().toStdString(), service.host());
    EXPECT_EQ(view->txtFldServerPort()->text().toStdString(), port);
    EXPECT_FALSE(view->btnChkHttps()->isChecked());
    EXPECT_EQ(view->txtPortName()->text(), "Office 3");
    // Defaults, not locks: the user may change them.
    EXPECT_FALSE(view->txtServerName()->isReadOnly());
    EXPECT_TRUE(view->btnChkHttps()->isEnabled());
    EXPECT_TRUE(view->txtServerName()->toolTip().isEmpty());

    retype(view->txtPrintUserID(), "20240601");
    QTest::mouseClick(view->buttonOkay(), Qt::LeftButton);
    EXPECT_TRUE(alerts().shown().empty());
    EXPECT_EQ(quitRequests, 1);
    const auto saved = testsupport::readPropertyList(folders_.userPreferencePath());
    ASSERT_TRUE(saved.readable);
    EXPECT_EQ(saved.value("ServerName"), service.host());
    EXPECT_EQ(saved.value("ServerPort"), port);
    EXPECT_EQ(saved.value("PrinterDescription"), "Office 3");
    EXPECT_EQ(saved.value("UID"), "20240601");
}

TEST_F(LockedSettingsTest, SaveWritesTheLockedValuesAndTheHttpsBoxLeavesALockedPortAlone) {
    PrintServiceDouble service;
    service.setKnownPrintUIDs({"20240601"});
    const std::string port = std::to_string(service.port());
    folders_.writeUserPreferences({{"ServerName", service.host()}, {"UseHttps", "0"}});
    layers_.write(Layer::Locked, "40-debconf.plist",
                  {{"ServerPort", port}, {"PrinterDescription", "Office 3"}, {"UserName", "it"}});
    auto view = openView();
    EXPECT_TRUE(view->txtFldServerPort()->isReadOnly());
    clickBox(view->btnChkHttps());  // on: the setup view would put 443 here
    EXPECT_EQ(view->txtFldServerPort()->text().toStdString(), port);
    clickBox(view->btnChkHttps());  // off: it would put 80 here
    EXPECT_EQ(view->txtFldServerPort()->text().toStdString(), port);

    retype(view->txtPrintUserID(), "20240601");
    QTest::mouseClick(view->buttonOkay(), Qt::LeftButton);
    EXPECT_TRUE(alerts().shown().empty());
    const auto saved = testsupport::readPropertyList(folders_.userPreferencePath());
    ASSERT_TRUE(saved.readable);
    // Every setting of the setup view's table, and the server's four octets as the preferences
    // window holds them.
    for (const auto& setting : settings::kSetupViewSettings) {
        EXPECT_TRUE(saved.value(setting.key).has_value()) << setting.key;
    }
    for (const char* octet : {"ServerIP1", "ServerIP2", "ServerIP3", "ServerIP4"}) {
        EXPECT_TRUE(saved.value(octet).has_value()) << octet;
    }
    EXPECT_EQ(saved.value("ServerPort"), port);
    EXPECT_EQ(saved.value("PrinterDescription"), "Office 3");
    EXPECT_EQ(saved.value("UserName"), "it");
    EXPECT_EQ(saved.value("UseHttps"), "0");
}

// In the setup view too, a locked field looks locked, and a locked proxy octet locks the
// whole proxy address.
TEST_F(LockedSettingsTest, LockedFieldsAreDrawnDisabledAndAnAddressIsLockedWhole) {
    folders_.writeUserPreferences({{"UseProxy", "1"}, {"ProxyIP1", "127"}, {"UID", "1"}});
    const std::string file = layers_.write(Layer::Locked, "40-debconf.plist",
                                           {{"ServerName", "127.0.0.1"}, {"ProxyIP3", "0"}});
    auto view = openView();
    for (QLineEdit* field : {view->txtServerName(), view->txtFldProxyIP1(), view->txtFldProxyIP2(),
                             view->txtFldProxyIP3(), view->txtFldProxyIP4()}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_EQ(field->toolTip(), lockedText(file));
        const QPalette look = field->palette();
        EXPECT_EQ(look.color(QPalette::Active, QPalette::Text),
                  look.color(QPalette::Disabled, QPalette::Text));
    }
    EXPECT_FALSE(view->txtFldProxyPort()->isReadOnly());
    EXPECT_FALSE(view->txtPrintUserID()->isReadOnly());
    testsupport::saveScreenshot(*view, "setup-view-locked-proxy");
}

}  // namespace
}  // namespace velquin
