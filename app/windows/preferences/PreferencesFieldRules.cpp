#include "PreferencesFieldRules.h"

#include "FieldText.h"

namespace velquin {

namespace {

// The three steps, in this order: cut to maxLength characters, drop every character that is
// not an ASCII digit, cap the value at maxValue.
QString digitsWithin(const QString& text, qsizetype maxLength, int maxValue) {
    QString digits;
    for (const QChar c : text.left(maxLength)) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        }
    }
    // At most five digits: the value fits an int.
    if (digits.toInt() > maxValue) {
        return QString::number(maxValue);
    }
    return digits;
}

}  // namespace

QString preferencesFieldText(const QString& identifier, const QString& text) {
    if (identifier.startsWith(QLatin1String("txtFldServerIP")) ||
        identifier.startsWith(QLatin1String("txtFldLocalServerIP")) ||
        identifier.startsWith(QLatin1String("txtFldProxyIP"))) {
        return digitsWithin(text, 3, 255);
    }
    if (identifier == QLatin1String("txtFldServerPort") ||
        identifier == QLatin1String("txtFldProxyPort") ||
        identifier == QLatin1String("txtFldLocalServerPort")) {
        return digitsWithin(text, 5, 65535);
    }
    return platform::withoutControlCharacters(text);
}

}  // namespace velquin
