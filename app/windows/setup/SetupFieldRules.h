// The setup view's silent corrections while the user types, and the shape check of the
// server address. Pure functions over texts, so every rule can be checked without widgets.
#pragma once

#include <QString>

namespace velquin {

// The text a field must hold after an edit, chosen by the field's identifier:
//   "txtPortName"                         quotes, apostrophes and backslashes removed
//   "txtUserID"                           digits only, at most 20
//   "txtFldServerIP*", "txtFldLocalServerIP*", "txtFldProxyIP*"
//                                         digits only, at most 3, capped at "255"
//   "txtFldServerPort", "txtFldProxyPort", "txtFldLocalServerPort"
//                                         digits only, at most 5, capped at "65535"
//   "txtServerName"                       digits and dots only, at most 20
// Every field, whatever its identifier, drops control characters (below U+0020, and DEL); any
// other identifier keeps the rest of the text as it is. Digits are the ASCII digits only.
QString correctedFieldText(const QString& identifier, const QString& text);

// Where the insertion point belongs after `before` was corrected to `after`: behind the
// characters that were kept from the part in front of the old position.
int correctedCursorPosition(const QString& identifier, const QString& before, int cursor,
                            const QString& after);

// True when `text` is four dot-separated parts of decimal digits, none empty and none above
// 255 (leading zeros allowed, so "010" is 10).
bool isWellFormedServerAddress(const QString& text);

}  // namespace velquin
