// The system log as the core tests see it: the test program defines syslog() itself, so every
// line the app sends to the system log lands here instead (the machine has no log daemon).
#pragma once

#include <string>
#include <vector>

namespace velquin::testsupport {

// The lines sent to the system log so far, and their removal.
std::vector<std::string> syslogLines();
void clearSyslogLines();

}  // namespace velquin::testsupport
