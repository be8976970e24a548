/*
 * Splits a script's output line into key, values and English text, then builds the line to show
 * from the key's pattern. Parsing never fails: a prefix that doesn't fit leaves the whole line as
 * text with an empty key, which makes shownScriptLine fall back to that text.
 */
#include "ScriptLines.h"

#include <cctype>

namespace velquin {

ScriptLine parseScriptLine(const std::string& line) {
    ScriptLine parsed;
    parsed.text = line;
    // The shortest prefix, "[K] ", takes four characters.
    if (line.size() < 4 || line[0] != '[') {
        return parsed;
    }
    const std::size_t close = line.find("] ");
    if (close == std::string::npos) {
        return parsed;
    }
    const std::string inside = line.substr(1, close - 1);
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t bar = inside.find('|', from);
        // substr takes npos as "to the end", so the last field needs no bar; "A||b" gives "A", ""
        // and "b", which keeps later values in their places.
        fields.push_back(inside.substr(from, bar == std::string::npos ? bar : bar - from));
        if (bar == std::string::npos) {
            break;
        }
        from = bar + 1;
    }
    // A key is a name the string table could hold: letters and digits, a letter first.
    const std::string& key = fields.front();
    // The cast matters: passing a negative char to isalpha or isalnum is undefined behaviour.
    if (key.empty() || std::isalpha(static_cast<unsigned char>(key[0])) == 0) {
        return parsed;
    }
    for (const char c : key) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            return parsed;
        }
    }
    parsed.key = key;
    parsed.values.assign(fields.begin() + 1, fields.end());
    parsed.text = line.substr(close + 2);
    return parsed;
}

std::string shownScriptLine(const std::string& line, const ScriptLineText& textFor) {
    const ScriptLine parsed = parseScriptLine(line);
    if (parsed.key.empty() || !textFor) {
        return parsed.text;
    }
    const std::string pattern = textFor(parsed.key);
    if (pattern.empty()) {
        return parsed.text;
    }
    // "%1".."%9" from the values, in one pass, so that a value holding "%2" stays as it is.
    std::string shown;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            // "%2" gives index 1; "%12" reads as "%1" followed by a plain "2".
            const std::size_t index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index >= parsed.values.size()) {
                return parsed.text;
            }
            shown += parsed.values[index];
            ++i;
        } else {
            shown += pattern[i];
        }
    }
    return shown;
}

}  // namespace velquin
