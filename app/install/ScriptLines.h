// The lines the install and copy scripts write for the user: "[KEY|VALUE|...] TEXT", where the
// key names the app's own text for the line (its %1, %2... filled with the values) and TEXT is
// the script's English for the whole line, shown wherever the key is unknown. A line without
// such a prefix is TEXT alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velquin {

struct ScriptLine {
    std::string key;                  // empty: the line carries no key
    std::vector<std::string> values;  // fill %1, %2... of the key's text
    std::string text;                 // the script's own English for the line
};

ScriptLine parseScriptLine(const std::string& line);

// The app's text for a key (empty when the string table has none).
using ScriptLineText = std::function<std::string(const std::string& key)>;

// The line as the user reads it: the key's text with its values, or the script's own text when
// the key is unknown, has no text or asks for more values than the line has.
std::string shownScriptLine(const std::string& line, const ScriptLineText& textFor);

}  // namespace velquin
