// Turns an administrator command into the texts a prompt needs: a shell command line in which
// every data word is one single-quoted argument, and the AppleScript statement that hands that
// command line to "do shell script" with administrator privileges.
#pragma once

#include "AdminPrompt.h"

#include <string>

namespace velquin::platform {

// The word enclosed in single quotes, each single quote inside written as '\''.
std::string shellQuote(const std::string& word);

// The words joined by blanks: fixed words as they stand, the others shell-quoted.
std::string shellCommandLine(const AdminCommand& command);

// An AppleScript string literal: the text in double quotes, every backslash and double quote
// preceded by a backslash.
std::string appleScriptStringLiteral(const std::string& text);

// do shell script "<command line>" with administrator privileges
std::string appleScriptStatement(const AdminCommand& command);

}  // namespace velquin::platform
