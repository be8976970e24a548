// The app's log: one line per call in the system log (syslog, facility user) and on
// standard error, like the Mac's NSLog. Callers never pass a password.
#pragma once

#include <string>

namespace velquin::platform {

void systemLog(const std::string& line);

// Whether log lines are echoed on standard error as well (on unless switched off; the command
// line keeps its standard error for its own one-line messages).
void setStandardErrorEcho(bool on);

// printf-style convenience for the app's fixed log formats.
void systemLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace velquin::platform
