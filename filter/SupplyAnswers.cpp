#include "SupplyAnswers.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace {

bool isLevel(long value) {
    return value >= -100 && value <= 100;
}

bool allLevelsKnown(const SupplyInfo* info, int color_type) {
    for (int k = 0; k < markerCount(color_type); ++k) {
        if (!info->known[k]) {
            return false;
        }
    }
    return true;
}

}  // namespace

int markerCount(int color_type) {
    return color_type == kColorTypeColor ? 4 : 1;
}

int stateWord(const char* octets, int length) {
    // Printers that know the extended error bits send more than two octets; the first two
    // keep their meaning. No octet at all is a printer with nothing to report.
    if (octets == nullptr || length < 1) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(octets);
    return bytes[0] * 256 + (length >= 2 ? bytes[1] : 0);
}

std::string stateChangeLines(int previous, int state) {
    const unsigned changed =
        previous < 0 ? 0xFFFFu : static_cast<unsigned>(previous ^ state) & 0xFFFFu;
    std::string lines;
    for (const PrinterState& row : printer_states) {
        if ((row.mask & changed) != 0) {
            lines.append("STATE: ")
                .append(1, (row.mask & static_cast<unsigned>(state)) != 0 ? '+' : '-')
                .append(row.keyword)
                .append("\n");
        }
    }
    return lines;
}

bool readSnmpLevel(std::string_view text, int* level) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !isLevel(value)) {
        return false;
    }
    *level = value;
    return true;
}

int readDeviceIdLevels(std::string_view device_id, int color_type, SupplyInfo* info) {
    // The device ID is text: it ends at a NUL, if one comes before its length.
    device_id = device_id.substr(0, device_id.find('\0'));
    const size_t rtn = device_id.find("RTN:");
    if (rtn == std::string_view::npos) {
        return -1;
    }
    std::string_view token = device_id.substr(rtn + 4);
    token = token.substr(0, token.find(';'));
    const size_t slash = token.find('/');
    if (token.empty() || slash == std::string_view::npos) {
        return 0;
    }
    // "%d,%d,%d,%d" (one "%d" for a monochrome printer), each integer read as strtol reads
    // it (blanks skipped, an optional sign, the digits): the first integer that does not
    // read, or a missing comma, ends the list, and the levels after it keep the values read
    // before. An integer outside the levels' range (or a long's) is read over but not taken.
    const std::string rest(token.substr(slash + 1));
    const char* at = rest.c_str();
    for (int k = 0; k < markerCount(color_type); ++k) {
        if (k > 0) {
            if (*at != ',') {
                break;
            }
            ++at;
        }
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(at, &end, 10);
        if (end == at) {
            break;
        }
        at = end;
        if (errno != ERANGE && isLevel(value)) {
            info->levels[k] = static_cast<int>(value);
            info->known[k] = true;
        }
    }
    return allLevelsKnown(info, color_type) ? 1 : 0;
}

const PrinterState printer_states[11] = {
    {0x8000, "media-low-report"},
    {0x4004, "media-empty-warning"},
    {0x2000, "toner-low-report"},
    {0x1000, "toner-empty-warning"},
    {0x0800, "door-open-report"},
    {0x0400, "media-jam-warning"},
    {0x0080, "input-tray-missing-warning"},
    {0x0040, "output-tray-missing-warning"},
    {0x0020, "marker-supply-missing-warning"},
    {0x0010, "output-area-almost-full-report"},
    {0x0008, "output-area-full-warning"},
};
