#include "FieldText.h"

#include "TextRules.h"

namespace velquin::platform {

bool isControlCharacter(QChar c) {
    // A surrogate here is half of a pair, which the field keeps.
    return velquin::isRefusedCharacter(c.unicode()) && !c.isSurrogate();
}

QString withoutControlCharacters(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!isControlCharacter(c)) {
            kept.append(c);
        }
    }
    return kept;
}

}  // namespace velquin::platform
