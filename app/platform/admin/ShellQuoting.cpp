/*
 * Builds text in two nested layers: each data word is quoted for the shell, then the finished
 * command line is escaped as an AppleScript string. The order matters, because the second step
 * must also escape the backslashes that the first one adds.
 */
#include "ShellQuoting.h"

namespace velquin::platform {

std::string shellQuote(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            // Closes the quoted run, adds an escaped quote and reopens the run, so it's becomes
            // 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string shellCommandLine(const AdminCommand& command) {
    std::string line;
    for (const CommandWord& word : command) {
        if (!line.empty()) {
            line += ' ';
        }
        line += word.fixed ? word.text : shellQuote(word.text);
    }
    return line;
}

std::string appleScriptStringLiteral(const std::string& text) {
    std::string literal = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            literal += '\\';
        }
        literal += c;
    }
    literal += '"';
    return literal;
}

std::string appleScriptStatement(const AdminCommand& command) {
    return "do shell script " + appleScriptStringLiteral(shellCommandLine(command)) +
           " with administrator privileges";
}

}  // namespace velquin::platform
