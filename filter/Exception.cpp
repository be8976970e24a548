/*
 * Keeps the filter's first error code and writes its messages to standard error and the system
 * log.
 */
#include "Exception.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <syslog.h>

int err_no = 0;

void recordError(int code) {
    if (err_no == 0) {
        err_no = code;
    }
}

void writeError(const char* message) {
    // "ERROR: " (7 bytes) + at most 92 bytes of message + the terminator.
    char line[100];
    // perror describes errno as it stands, so call this before another library call can change it.
    std::snprintf(line, sizeof line, "ERROR: %.92s", message == nullptr ? "" : message);
    std::perror(line);
}

void writeSchedulerLine(const char* prefix, const char* text) {
    std::string line = prefix == nullptr ? "" : prefix;
    for (const char* c = text == nullptr ? "" : text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text intact; the prefix is not
        // filtered.
        line += byte < 0x20 || byte == 0x7F ? '?' : *c;
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void writeLog(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vsyslog(LOG_ERR, format, arguments);
    va_end(arguments);
}
