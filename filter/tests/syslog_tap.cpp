// Preloaded into the filter by its tests: takes the place of the system log and appends every
// message to the file named by STRANDLE_TEST_SYSLOG, so that a test can read what the filter
// logged. The machine's own log is never touched.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

void record(int priority, const char* format, va_list arguments) {
    const char* path = std::getenv("STRANDLE_TEST_SYSLOG");
    if (path == nullptr) {
        return;
    }
    // Each message is kept as "<priority>" followed by the text.
    char message[8192];
    const int prefix = std::snprintf(message, sizeof message, "<%d>", priority);
    int length = std::vsnprintf(message + prefix, sizeof message - prefix, format, arguments);
    if (length < 0) {
        return;
    }
    length += prefix;
    if (static_cast<std::size_t>(length) >= sizeof message) {
        length = sizeof message - 1;
    }
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    ssize_t ignored = write(fd, message, static_cast<std::size_t>(length));
    (void)ignored;
    close(fd);
}

}  // namespace

extern "C" {

void vsyslog(int priority, const char* format, va_list arguments) {
    record(priority, format, arguments);
}

void syslog(int priority, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    record(priority, format, arguments);
    va_end(arguments);
}

void __vsyslog_chk(int priority, int /*flag*/, const char* format, va_list arguments) {
    record(priority, format, arguments);
}

void __syslog_chk(int priority, int /*flag*/, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    record(priority, format, arguments);
    va_end(arguments);
}

void openlog(const char*, int, int) {}
void closelog() {}

}  // extern "C"
