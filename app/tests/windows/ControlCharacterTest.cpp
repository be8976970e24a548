// Control characters typed or pasted into the setup view's text fields are dropped as the other
// characters a field does not take are, and the file the view saves is well-formed XML for a
// reader other than libplist (Qt's QXmlStreamReader). The print user ID stays out of the log.
#include "XmlPropertyList.h"
#include "PrintServiceDouble.h"

#include "HttpClient.h"
#include "SetupFieldRules.h"
#include "ViewController.h"
#include "WindowsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <map>
#include <optional>

namespace velquin {
namespace {

using doubles::PrintServiceDouble;

// Types `text` key by key; a control character arrives as a key event carrying it as its
// text, the way a keyboard or an input method can deliver one.
void typeText(QWidget* field, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        } else {
            QTest::keyClicks(field, QString(c));
        }
    }
}

void retype(QLineEdit* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

void paste(QLineEdit* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// The rule itself, for every kind of field and every control character.
TEST(SetupFieldRulesControlCharacters, EveryFieldDropsEveryControlCharacter) {
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c) {
        controls.append(QChar(c));
    }
    controls.append(QChar(0x7F));
    const struct {
        const char* identifier;
        QString text;
        QString kept;
    } cases[] = {
        {"txtFldUserName", "a" + controls + "b", "ab"},
        {"txtFldPassword", controls, ""},
        {"txtPortName", "x\t\"y\"", "xy"},
        {"txtUserID", "12\n34", "1234"},
        {"txtServerName", "1.2\r.3.4", "1.2.3.4"},
        {"txtFldProxyIP1", "2\t5\t5", "255"},
        {"txtFldProxyPort",
         "80\x7f"
         "80",
         "8080"},
        // What is not a control character stays: DEL's neighbours, a line separator, NBSP.
        {"txtFldUserName", QString::fromUtf8("~\u0080\u2028\u00a0"),
         QString::fromUtf8("~\u0080\u2028\u00a0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(correctedFieldText(c.identifier, c.text), c.kept);
    }
    // The insertion point stays behind what was kept in front of it.
    EXPECT_EQ(correctedCursorPosition("txtFldUserName", "a\tb\tc", 4, "abc"), 2);
}

class ControlCharacterTest : public testsupport::WindowsTest {
  protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // An app frame test earlier in this program may have quit, which closes the gate.
        HttpClient::openTransfers();
    }
};

TEST_F(ControlCharacterTest, SetupFieldsDropThemAndTheSavedFileIsWellFormed) {
    PrintServiceDouble service;
    auto view = std::make_unique<ViewController>();
    int quits = 0;
    view->setQuitHandler([&] { ++quits; });
    view->setLocalAddressSource([] { return std::optional<std::string>("192.0.2.10"); });
    view->show();
    // The printer name comes from the stored file and its field is locked on screen; it takes
    // the same correction when it can be edited.
    view->txtPortName()->setEnabled(true);
    // The proxy's fields take input with the proxy box on.
    const auto clickBox = [](QCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    };
    clickBox(view->btnChkProxy());

    struct Case {
        const char* name;
        QLineEdit* field;
        QString entered;
        bool pasted;
        QString kept;
    };
    const Case cases[] = {
        {"printer name, pasted", view->txtPortName(), "Floor\t3\x01 \"East\"\n", true,
         "Floor3 East"},
        {"printer name, typed", view->txtPortName(),
         "Floor\x1b"
         "3",
         false, "Floor3"},
        {"user name, typed", view->txtFldUserName(),
         "b\x02o\x7f"
         "b",
         false, "bob"},
        {"user name, pasted", view->txtFldUserName(), QString::fromUtf8("b\x0bö\tb\r\n"), true,
         QString::fromUtf8("böb")},
        {"password, typed", view->txtFldPassword(), "hun\x07ter2", false, "hunter2"},
        {"password, pasted", view->txtFldPassword(),
         "hun\x1fter\x08"
         "2",
         true, "hunter2"},
        {"server address, pasted", view->txtServerName(), "127.0.0.1\n", true, "127.0.0.1"},
        {"print user ID, pasted", view->txtPrintUserID(), "2024\t0601", true, "20240601"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pasted) {
            paste(c.field, c.entered);
        } else {
            retype(c.field, c.entered);
        }
        EXPECT_EQ(c.field->text(), c.kept);
        EXPECT_EQ(c.field->cursorPosition(), c.kept.size());
    }

    // Save against the double (the proxy off again): sign-in, staging, copy step, quit.
    clickBox(view->btnChkProxy());
    if (view->btnChkHttps()->isChecked()) {
        clickBox(view->btnChkHttps());
    }
    retype(view->txtFldServerPort(), QString::number(service.port()));
    testsupport::StderrCapture log;
    QTest::mouseClick(view->buttonOkay(), Qt::LeftButton);
    ASSERT_TRUE(alerts().shown().empty());
    EXPECT_EQ(quits, 1);
    // The copy step placed both copies and removed the staged file.
    EXPECT_FALSE(std::filesystem::exists(folders_.stagedPreferencePath()));
    for (const std::string& path :
         {folders_.systemPreferencePath(), folders_.userPreferencePath()}) {
        SCOPED_TRACE(path);
        const auto values = testsupport::readWithXmlStreamReader(QString::fromStdString(path));
        ASSERT_TRUE(values.has_value());
        EXPECT_EQ(values->at("PrinterDescription"), "Floor3");
        EXPECT_EQ(values->at("UserName"), QString::fromUtf8("böb"));
        EXPECT_EQ(values->at("Password"), "hunter2");
        EXPECT_EQ(values->at("UID"), "20240601");
    }
    // The print user ID is the user's PIN: the logged settings show it masked.
    const std::string text = log.text();
    EXPECT_NE(text.find("UID = \"******01\""), std::string::npos) << text;
    EXPECT_EQ(text.find("20240601"), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
}

}  // namespace
}  // namespace velquin
