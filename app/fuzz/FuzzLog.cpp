// The fuzz targets' log: the app's log functions with the lines dropped, so that millions of
// runs neither flood standard error (where the sanitizers report) nor the system log. Linked in
// place of the platform's log, whose object file the targets then never pull in.
#include "SystemLog.h"

namespace velquin::platform {

void systemLog(const std::string& line) {
    (void)line;
}

void systemLogf(const char* format, ...) {
    (void)format;
}

}  // namespace velquin::platform
