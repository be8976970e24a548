// The setup view's field corrections and the server-address shape, case by case.
#include "SetupFieldRules.h"

#include <gtest/gtest.h>

namespace velquin {
namespace {

struct Correction {
    const char* identifier;
    const char* text;
    const char* expected;
};

TEST(SetupFieldRules, CorrectsEachFieldByItsIdentifier) {
    const Correction cases[] = {
        // Printer name: quotes, apostrophes and backslashes go, everything else stays.
        {"txtPortName", "Floor \"3\" 'east' \\ $x, #2", "Floor 3 east  $x, #2"},
        // Print user ID: ASCII digits only, at most 20.
        {"txtUserID", "12 ab-34", "1234"},
        {"txtUserID", "1234567890123456789012345", "12345678901234567890"},
        {"txtUserID", "١٢٣", ""},  // digits of other scripts are not digits here
        // Octets of every octet-wise field.
        {"txtFldProxyIP1", "300", "255"},
        {"txtFldProxyIP3", "256", "255"},
        {"txtFldProxyIP2", "255", "255"},
        {"txtFldProxyIP4", "1234", "123"},
        {"txtFldProxyIP1", "1.2", "12"},
        {"txtFldProxyIP1", "007", "007"},
        {"txtFldProxyIP1", "", ""},
        {"txtFldServerIP2", "9999", "255"},
        {"txtFldLocalServerIP4", "a1b", "1"},
        // Ports.
        {"txtFldServerPort", "70000", "65535"},
        {"txtFldProxyPort", "65535", "65535"},
        {"txtFldProxyPort", "65536", "65535"},
        {"txtFldLocalServerPort", "1234567", "12345"},
        {"txtFldServerPort", "987654", "65535"},
        {"txtFldServerPort", "00080", "00080"},
        {"txtFldServerPort", "", ""},
        // Server address: digits and dots, at most 20.
        {"txtServerName", "10.0.0.1:80", "10.0.0.180"},
        {"txtServerName", "10..1", "10..1"},
        {"txtServerName", "111.222.333.444.555.666", "111.222.333.444.555."},
        // Fields without a rule keep their text.
        {"txtFldUserName", "a \"b\" 1.2", "a \"b\" 1.2"},
        {"txtFldPassword", "p'\\\"", "p'\\\""},
        {"", "x", "x"},
    };
    for (const Correction& c : cases) {
        EXPECT_EQ(correctedFieldText(c.identifier, QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.expected))
            << c.identifier << " <" << c.text << ">";
    }
}

TEST(SetupFieldRules, KeepsTheInsertionPointBehindTheKeptCharactersBeforeIt) {
    // "1x2|399" -> "12|399"
    EXPECT_EQ(correctedCursorPosition("txtUserID", "1x2399", 3, "12399"), 2);
    // A capped value leaves the point inside the new text.
    EXPECT_EQ(correctedCursorPosition("txtFldProxyIP1", "300", 3, "255"), 3);
    EXPECT_EQ(correctedCursorPosition("txtFldProxyIP1", "1234", 4, "123"), 3);
}

struct AddressCase {
    const char* text;
    bool wellFormed;
};

TEST(SetupFieldRules, AcceptsOnlyFourDottedDecimalPartsUpTo255) {
    const AddressCase cases[] = {
        {"192.168.1.10", true},
        {"192.168.01.010", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"192.168.1.256", false},
        {"192.168.1", false},
        {"192.168.1.1.5", false},
        {"1.2.3.4.", false},
        {".1.2.3", false},
        {"192.168..1", false},
        {" 10.0.0.1", false},
        {"10.0.0.1 ", false},
        {"+1.2.3.4", false},
        {"1.2.3.a", false},
        {"", false},
        {"...", false},
        {"1.2.3.00000000000000000255", true},
        {"1.2.3.99999999999999999999", false},
        {"1.2.3.18446744073709551617", false},  // wraps to 1 in 64 bits
        {"1.2.3.٣", false},
    };
    for (const AddressCase& c : cases) {
        EXPECT_EQ(isWellFormedServerAddress(QString::fromUtf8(c.text)), c.wellFormed)
            << "<" << c.text << ">";
    }
}

}  // namespace
}  // namespace velquin
