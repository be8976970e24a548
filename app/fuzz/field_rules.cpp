// The address check and the field filters of both windows, as pure rules over texts: the first
// byte picks the field, the rest is the typed or pasted text (UTF-8, or UTF-16 when the second
// byte is odd). Properties: a corrected text holds no control character, keeps only what its
// field takes within its limits, and does not change when corrected again; the cursor stays
// inside the text; a text the address check accepts has four parts of at most 255.
#include "FuzzCheck.h"
#include "PreferencesFieldRules.h"
#include "SetupFieldRules.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

const char* const kIdentifiers[] = {
    "txtPortName",     "txtUserID",
    "txtFldServerIP1", "txtFldLocalServerIP4",
    "txtFldProxyIP2",  "txtFldServerPort",
    "txtFldProxyPort", "txtFldLocalServerPort",
    "txtServerName",   "txtFldUserName",
    "txtFldPassword",  "txtFldCorpName",
    "txtPrintUserID",  "",
    "txtFldServerIP",  "txtFldServerPortX",
};

bool holdsControl(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return true;
        }
    }
    return false;
}

bool onlyDigits(const QString& text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

void checkDigits(const QString& text, qsizetype maxLength, int maxValue) {
    FUZZ_CHECK(onlyDigits(text));
    FUZZ_CHECK(text.size() <= maxLength);
    FUZZ_CHECK(text.isEmpty() || text.toInt() <= maxValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const QString identifier = QString::fromLatin1(kIdentifiers[data[0] % std::size(kIdentifiers)]);
    const int cursorSeed = data[1];
    const char* body = reinterpret_cast<const char*>(data + 2);
    const std::size_t bodySize = size - 2;
    const QString text = (data[1] & 1) != 0
                             ? QString::fromUtf16(reinterpret_cast<const char16_t*>(body),
                                                  static_cast<qsizetype>(bodySize / 2))
                             : QString::fromUtf8(body, static_cast<qsizetype>(bodySize));

    // The setup view.
    const QString setup = velquin::correctedFieldText(identifier, text);
    FUZZ_CHECK(!holdsControl(setup));
    FUZZ_CHECK(velquin::correctedFieldText(identifier, setup) == setup);
    const int cursor = text.isEmpty() ? 0 : cursorSeed % (static_cast<int>(text.size()) + 1);
    const int moved = velquin::correctedCursorPosition(identifier, text, cursor, setup);
    FUZZ_CHECK(moved >= 0 && moved <= setup.size());
    if (identifier == QLatin1String("txtUserID")) {
        FUZZ_CHECK(onlyDigits(setup) && setup.size() <= 20);
    } else if (identifier.startsWith(QLatin1String("txtFldServerIP"))) {
        checkDigits(setup, 3, 255);
    } else if (identifier == QLatin1String("txtFldProxyPort")) {
        checkDigits(setup, 5, 65535);
    } else if (identifier == QLatin1String("txtPortName")) {
        FUZZ_CHECK(!setup.contains(u'"') && !setup.contains(u'\'') && !setup.contains(u'\\'));
    }

    // The preferences window.
    const QString preferences = velquin::preferencesFieldText(identifier, text);
    FUZZ_CHECK(!holdsControl(preferences));
    FUZZ_CHECK(velquin::preferencesFieldText(identifier, preferences) == preferences);
    if (identifier.startsWith(QLatin1String("txtFldServerIP")) ||
        identifier.startsWith(QLatin1String("txtFldLocalServerIP")) ||
        identifier.startsWith(QLatin1String("txtFldProxyIP"))) {
        checkDigits(preferences, 3, 255);
    } else if (identifier == QLatin1String("txtFldLocalServerPort")) {
        checkDigits(preferences, 5, 65535);
    }

    // The address check, on the raw text and on what the address field leaves of it.
    for (const QString& address :
         {text, velquin::correctedFieldText(QStringLiteral("txtServerName"), text)}) {
        if (velquin::isWellFormedServerAddress(address)) {
            const QStringList parts = address.split(u'.');
            FUZZ_CHECK(parts.size() == 4);
            for (const QString& part : parts) {
                FUZZ_CHECK(!part.isEmpty() && onlyDigits(part));
                // Leading zeros are allowed, so the value is checked, not the length.
                bool ok = false;
                const qulonglong value = part.toULongLong(&ok);
                FUZZ_CHECK(!ok || value <= 255);
            }
        }
    }
    return 0;
}
