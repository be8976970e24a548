/*
 * Sends each line to syslog and, while a flag shared by all threads is on, to standard error too;
 * the printf-style entry builds its text first and hands it to the plain one.
 */
#include "SystemLog.h"

#include <syslog.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace velquin::platform {

namespace {
std::atomic<bool> echoOnStandardError{true};
}  // namespace

void setStandardErrorEcho(bool on) {
    echoOnStandardError = on;
}

void systemLog(const std::string& line) {
    static const bool opened = [] {
        openlog("Velquin", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    syslog(LOG_NOTICE, "%s", line.c_str());
    if (echoOnStandardError) {
        std::fprintf(stderr, "Velquin: %s\n", line.c_str());
    }
}

void systemLogf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up a va_list, so it runs on a copy and args stays fresh for the second pass.
    // "%d" with 42 needs 2, plus 1 for the terminator.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (needed > 0) {
        std::vector<char> text(static_cast<size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        line.assign(text.data(), static_cast<size_t>(needed));
    }
    va_end(args);
    systemLog(line);
}

}  // namespace velquin::platform
