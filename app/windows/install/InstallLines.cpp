#include "InstallLines.h"

#include "ScriptLines.h"
#include "StringTable.h"

namespace velquin {

QString shownInstallLine(const std::string& line) {
    return QString::fromStdString(shownScriptLine(line, [](const std::string& key) {
        // A key without a text comes back as itself: then the script's own text is shown.
        const QString text = platform::localizedString(key.c_str());
        return text == QString::fromStdString(key) ? std::string() : text.toStdString();
    }));
}

}  // namespace velquin
