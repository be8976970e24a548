// The one correction every text field of the app makes while the user types or pastes: control
// characters (below U+0020, and DEL) are dropped, the way the field filters drop the other
// characters a field does not take. A text with one would make the preference file ill-formed.
#pragma once

#include <QChar>
#include <QString>

namespace velquin::platform {

// True for U+0000 to U+001F, U+007F, U+FFFE and U+FFFF (no XML 1.0 character).
bool isControlCharacter(QChar c);

// `text` without its control characters.
QString withoutControlCharacters(const QString& text);

}  // namespace velquin::platform
