/*
 * Turns a scheduler name such as "CUPS/2.4.1" into a comparable number: 2 * 100 + 4 = 204, the
 * third part being ignored.
 */
#include "CCPInfo.h"

#include <cstdlib>
#include <cstring>

namespace {

// A decimal number at text, or 0 when none is there; kept within a range in which
// major * 100 cannot overflow.
long readVersionPart(const char* text, const char** end) {
    char* stop = nullptr;
    long value = std::strtol(text, &stop, 10);
    *end = stop;
    if (stop == text) {
        return 0;
    }
    if (value > 1000000) {
        return 1000000;
    }
    if (value < -1000000) {
        return -1000000;
    }
    return value;
}

}  // namespace

int CUPSVersion(const char* software) {
    static constexpr char kPrefix[] = "CUPS/";
    if (software == nullptr || std::strncmp(software, kPrefix, sizeof kPrefix - 1) != 0) {
        return 0;
    }
    const char* cursor = software + sizeof kPrefix - 1;
    const char* start = cursor;
    long major = readVersionPart(cursor, &cursor);
    long minor = 0;
    // Without digits for the major part the cursor has not moved, so "CUPS/.5" gives 0 and not 5.
    if (cursor != start && *cursor == '.') {
        minor = readVersionPart(cursor + 1, &cursor);
    }
    // Keeps the order of versions: 2.150 would otherwise give 350 and pass for 3.50.
    if (minor >= 100) {
        minor = 99;
    }
    return static_cast<int>(major * 100 + minor);
}

int getCupsVersion() {
    return CUPSVersion(std::getenv("SOFTWARE")) > 200 ? 1 : 0;
}
