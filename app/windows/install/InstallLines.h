// The install and copy scripts' lines as the user reads them, in the app's language: a keyed
// line (ScriptLines.h) through the string table, any other line as the script wrote it. Used by
// the install view and by --configure.
#pragma once

#include <QString>

#include <string>

namespace velquin {

QString shownInstallLine(const std::string& line);

}  // namespace velquin
