#include "FieldText.h"

#include "TextRules.h"

namespace velquin::platform {

bool isControlCharacter(QChar c) {
    return velquin::isControlCharacter(c.unicode());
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
