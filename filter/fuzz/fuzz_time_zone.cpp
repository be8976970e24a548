// The job's time-zone option: whatever the bytes, a text taken as a time zone never holds a
// character the C library could read as a path or a file name, and the filter never stalls on
// it (tzset runs on every accepted text).
#include "JobInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The option's value as the filter sees it: a C string, ending at the first NUL.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = bytes.c_str();
    if (!isPosixTimeZoneText(text.c_str())) {
        return 0;
    }
    if (text.empty() || text.size() > kMaxTimeZoneText || text.find('/') != std::string::npos ||
        text.find(':') != std::string::npos) {
        std::abort();
    }
    setenv("TZ", text.c_str(), 1);
    tzset();
    std::time_t now = 0;
    std::tm local{};
    localtime_r(&now, &local);
    return 0;
}
