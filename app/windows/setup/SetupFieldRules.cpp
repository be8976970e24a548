/*
 * Cleans up the text of a form field after an edit, working on strings alone without touching a
 * widget. The field's identifier selects a rule, the rule filters the text character by character,
 * and some rules then cut the length or cap the number. The cursor calculation reruns the same
 * filter on the text in front of the cursor, so both must use the same identifier. The address
 * check is separate and hands its text to the shared checks.
 */
#include "SetupFieldRules.h"

#include "SetupChecks.h"
#include "FieldText.h"

#include <QStringList>

#include <algorithm>

namespace velquin {

namespace {

enum class Rule { None, PrinterName, PrintUserID, Octet, Port, ServerAddress };

// Octet fields match by prefix, so the numbered boxes of one address share a rule; the other names
// must match exactly, including case.
Rule ruleFor(const QString& identifier) {
    if (identifier == QLatin1String("txtPortName")) {
        return Rule::PrinterName;
    }
    if (identifier == QLatin1String("txtUserID")) {
        return Rule::PrintUserID;
    }
    if (identifier.startsWith(QLatin1String("txtFldServerIP")) ||
        identifier.startsWith(QLatin1String("txtFldLocalServerIP")) ||
        identifier.startsWith(QLatin1String("txtFldProxyIP"))) {
        return Rule::Octet;
    }
    if (identifier == QLatin1String("txtFldServerPort") ||
        identifier == QLatin1String("txtFldProxyPort") ||
        identifier == QLatin1String("txtFldLocalServerPort")) {
        return Rule::Port;
    }
    if (identifier == QLatin1String("txtServerName")) {
        return Rule::ServerAddress;
    }
    return Rule::None;
}

// QChar::isDigit would also accept digits of other scripts, which smallNumber cannot convert by
// subtracting '0'.
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Which characters a rule keeps. No field keeps a control character.
bool keeps(Rule rule, QChar c) {
    if (platform::isControlCharacter(c)) {
        return false;
    }
    switch (rule) {
        case Rule::PrinterName:
            return c != QLatin1Char('"') && c != QLatin1Char('\'') && c != QLatin1Char('\\');
        case Rule::PrintUserID:
        case Rule::Octet:
        case Rule::Port:
            return isAsciiDigit(c);
        case Rule::ServerAddress:
            return isAsciiDigit(c) || c == QLatin1Char('.');
        case Rule::None:
            break;
    }
    return true;
}

QString keptCharacters(Rule rule, const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (keeps(rule, c)) {
            kept.append(c);
        }
    }
    return kept;
}

// The value of a text of at most five ASCII digits; the empty text reads as 0.
int smallNumber(const QString& digits) {
    int value = 0;
    for (QChar c : digits) {
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

}  // namespace

QString correctedFieldText(const QString& identifier, const QString& text) {
    const Rule rule = ruleFor(identifier);
    QString result = keptCharacters(rule, text);
    switch (rule) {
        case Rule::PrintUserID:
            result.truncate(20);
            break;
        case Rule::Octet:
            // Cutting comes before the cap and keeps smallNumber within its limit: "1234" becomes
            // "123", while "999" becomes "255". An empty text reads as 0 and stays empty.
            result.truncate(3);
            if (smallNumber(result) >= 256) {
                result = QStringLiteral("255");
            }
            break;
        case Rule::Port:
            result.truncate(5);
            if (smallNumber(result) > 65535) {
                result = QStringLiteral("65535");
            }
            break;
        case Rule::ServerAddress:
            result.truncate(20);
            break;
        case Rule::PrinterName:
        case Rule::None:
            break;
    }
    return result;
}

int correctedCursorPosition(const QString& identifier, const QString& before, int cursor,
                            const QString& after) {
    const QString kept = keptCharacters(ruleFor(identifier), before.left(cursor));
    // Cutting can leave fewer characters than the filter kept: with "1234" in an octet and the
    // cursor at 4, kept has 4 characters but after is "123", so the result is 3.
    return std::min<int>(static_cast<int>(kept.size()), static_cast<int>(after.size()));
}

bool isWellFormedServerAddress(const QString& text) {
    // One rule for the window and the command line.
    return checks::isWellFormedServerAddress(text.toStdString());
}

}  // namespace velquin
