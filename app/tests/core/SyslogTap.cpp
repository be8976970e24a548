#include "SyslogTap.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex& tapMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& tapLines() {
    static std::vector<std::string> lines;
    return lines;
}

void record(const char* format, va_list args) {
    char line[4096];
    std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard lock(tapMutex());
    tapLines().emplace_back(line);
}

}  // namespace

// The C library's entry points, defined by the program: the dynamic linker binds the app's
// calls to these.
extern "C" {

void openlog(const char*, int, int) {}

void syslog(int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    record(format, args);
    va_end(args);
}

void vsyslog(int, const char* format, va_list args) {
    record(format, args);
}

void __syslog_chk(int, int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    record(format, args);
    va_end(args);
}

}  // extern "C"

namespace velquin::testsupport {

std::vector<std::string> syslogLines() {
    std::lock_guard lock(tapMutex());
    return tapLines();
}

void clearSyslogLines() {
    std::lock_guard lock(tapMutex());
    tapLines().clear();
}

}  // namespace velquin::testsupport
