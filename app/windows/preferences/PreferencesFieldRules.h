// The preferences window's silent corrections while the user types, as a pure function over
// texts so that every rule can be checked without widgets.
#pragma once

#include <QString>

namespace velquin {

// The text a field of the preferences window must hold after an edit, chosen by its identifier:
//   "txtFldServerIP*", "txtFldLocalServerIP*", "txtFldProxyIP*"
//       cut to 3 characters, then every character but the ASCII digits removed, then a value
//       above 255 becomes "255"
//   "txtFldServerPort", "txtFldProxyPort", "txtFldLocalServerPort"
//       the same with 5 characters and 65535
// Every other field (corporate name, proxy user name and password) keeps its text but for the
// control characters (below U+0020, and DEL), which every field drops.
QString preferencesFieldText(const QString& identifier, const QString& text);

}  // namespace velquin
