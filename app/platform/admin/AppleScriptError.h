// Reads the error text of osascript ("0:80: execution error: <message> (<number>)") as an error
// record; number -128 is the user dismissing the administrator prompt. Compiled on every
// platform so that it is tested everywhere.
#pragma once

#include "AdminPrompt.h"

#include <string>

namespace velquin::platform {

AdminError parseOsascriptError(const std::string& standardError, int exitStatus);

}  // namespace velquin::platform
