#include "ReportLevels.h"

#include <cups/backend.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#ifndef STRANDLE_ENTERPRISE_NUMBER
#error "STRANDLE_ENTERPRISE_NUMBER must be set by the build"
#endif

namespace {

#ifdef __APPLE__
constexpr const char* kCupsLibrary = "libcups.dylib";
#else
constexpr const char* kCupsLibrary = "libcups.so.2";
#endif

constexpr const char* kMarkerLevelPrefix =
    ".1.3.6.1.4.1." STRANDLE_ENTERPRISE_NUMBER ".3.2.1.2.24.1.1.5";
constexpr const char* kPrinterStateOID = ".1.3.6.1.2.1.25.3.5.1.2.1";
constexpr double kRequestTimeout = 5.0;
constexpr size_t kAnswerSize = 1024;

// Result of a side-channel exchange that was given up because the reporter is stopping.
constexpr int kStopped = CUPS_SC_STATUS_NONE;

int markerCount(int color_type) {
    return color_type == kColorTypeColor ? 4 : 1;
}

void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsyslog(LOG_ERR, format, args);
    va_end(args);
}

// One line for the scheduler, written with one call so that it never interleaves with
// another writer's line.
void schedulerLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void schedulerLinef(const char* format, ...) __attribute__((format(printf, 1, 2)));
void schedulerLinef(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n > 0) {
        schedulerLine(
            std::string(line, std::min<size_t>(static_cast<size_t>(n), sizeof(line) - 1)));
    }
}

// How a running reporter is asked to end: a flag, and a pipe whose read end every wait of
// the reporter watches, so that a sleep or a side-channel wait ends at once.
struct StopSignal {
    std::atomic<bool> requested{false};
    int wake_read = -1;
    int wake_write = -1;
};

// The stop signal of the reporter running on this thread; none on other threads, whose
// waits then end only by their time-out.
thread_local const StopSignal* t_stop = nullptr;

bool stopRequested() {
    return t_stop != nullptr && t_stop->requested.load();
}

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        return 0;
    }
    return static_cast<int>(std::min<long long>(left.count(), INT_MAX));
}

enum class Wait { Ready, TimedOut, Stopped, Failed };

// Waits until fd is ready for `events`, the deadline passes or the reporter is stopped.
Wait waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        if (stopRequested()) {
            return Wait::Stopped;
        }
        pollfd fds[2] = {{fd, events, 0}, {t_stop != nullptr ? t_stop->wake_read : -1, POLLIN, 0}};
        int n = poll(fds, 2, millisecondsLeft(deadline));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Wait::Failed;
        }
        if (fds[1].revents != 0) {
            return Wait::Stopped;
        }
        if (fds[0].revents & (POLLERR | POLLNVAL)) {
            return Wait::Failed;
        }
        if (fds[0].revents != 0) {
            return Wait::Ready;
        }
        if (n == 0 && millisecondsLeft(deadline) == 0) {
            return Wait::TimedOut;
        }
    }
}

bool sideChannelIsSocket() {
    struct stat st {};
    return fstat(CUPS_SC_FD, &st) == 0 && S_ISSOCK(st.st_mode);
}

// True when the backend has closed its end of the side channel.
bool sideChannelClosed() {
    char probe = 0;
    return recv(CUPS_SC_FD, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// Reads one message without waiting (the caller saw the socket readable).
int readMessage(cups_sc_command_t* command, cups_sc_status_t* status, char* data, int* datalen) {
    return cupsSideChannelRead(command, status, data, datalen, 0.0);
}

// Answers that arrive after their request timed out would otherwise be taken for the
// answer to the next request: drop whatever is already waiting before asking.
bool drainStaleAnswers() {
    char scratch[2048];
    for (int i = 0; i < 64; ++i) {
        pollfd pfd{CUPS_SC_FD, POLLIN, 0};
        if (poll(&pfd, 1, 0) <= 0) {
            return true;
        }
        if (sideChannelClosed() || (pfd.revents & (POLLERR | POLLNVAL))) {
            return false;
        }
        cups_sc_command_t command;
        cups_sc_status_t status;
        int len = sizeof(scratch);
        readMessage(&command, &status, scratch, &len);
    }
    return true;
}

// A wait that did not end ready ends the exchange with this status.
constexpr int kReady = -1;
int statusOfWait(Wait wait) {
    switch (wait) {
        case Wait::Ready:
            return kReady;
        case Wait::Stopped:
            return kStopped;
        case Wait::TimedOut:
            return CUPS_SC_STATUS_TIMEOUT;
        case Wait::Failed:
            break;
    }
    return CUPS_SC_STATUS_IO_ERROR;
}

// One request and its answer on the side channel, through libcups' message framing. The
// waits are made here so that a stopping reporter is not held for the time-out. For SNMP
// requests only an answer naming the requested object is accepted. Returns a side-channel
// status, or kStopped.
int exchange(cups_sc_command_t command, const char* request, int request_len, char* answer,
             int* answer_len, double timeout) {
    if (!sideChannelIsSocket()) {
        return CUPS_SC_STATUS_IO_ERROR;
    }
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<int>(timeout * 1000));
    if (!drainStaleAnswers()) {
        return CUPS_SC_STATUS_IO_ERROR;
    }
    if (const int status = statusOfWait(waitFor(CUPS_SC_FD, POLLOUT, deadline)); status != kReady) {
        return status;
    }
    if (cupsSideChannelWrite(command, CUPS_SC_STATUS_NONE, request, request_len, 0.0) != 0) {
        return CUPS_SC_STATUS_IO_ERROR;
    }
    const int capacity = *answer_len;
    for (;;) {
        if (const int status = statusOfWait(waitFor(CUPS_SC_FD, POLLIN, deadline));
            status != kReady) {
            return status;
        }
        if (sideChannelClosed()) {
            return CUPS_SC_STATUS_IO_ERROR;
        }
        cups_sc_command_t answer_command = CUPS_SC_CMD_NONE;
        cups_sc_status_t status = CUPS_SC_STATUS_NONE;
        *answer_len = capacity;
        std::memset(answer, 0, static_cast<size_t>(capacity));
        if (readMessage(&answer_command, &status, answer, answer_len) != 0) {
            return CUPS_SC_STATUS_IO_ERROR;
        }
        if (answer_command != command) {
            continue;  // a stray message: keep waiting for ours
        }
        if (status == CUPS_SC_STATUS_TOO_BIG) {
            *answer_len = 0;
            return status;
        }
        if (command == CUPS_SC_CMD_SNMP_GET && status == CUPS_SC_STATUS_OK) {
            // An answer starts with the object identifier and its NUL, like the request.
            if (std::memchr(answer, '\0', static_cast<size_t>(*answer_len)) == nullptr) {
                return CUPS_SC_STATUS_BAD_MESSAGE;
            }
            if (*answer_len < request_len || std::memcmp(answer, request, request_len) != 0) {
                continue;  // the answer to an earlier request
            }
        }
        return status;
    }
}

// Asks for one SNMP object. On status OK, value/value_len hold the value's bytes (which
// may contain NUL) and value is followed by a NUL; a value that does not fit the
// 1024-byte answer area gives CUPS_SC_STATUS_TOO_BIG.
int snmpGet(const char* oid, char* value, int* value_len, double timeout) {
    const int request_len = static_cast<int>(std::strlen(oid)) + 1;
    char answer[kAnswerSize + 256] = {};
    int answer_len = sizeof(answer);
    int status = exchange(CUPS_SC_CMD_SNMP_GET, oid, request_len, answer, &answer_len, timeout);
    if (status != CUPS_SC_STATUS_OK) {
        return status;
    }
    const int len = answer_len - request_len;
    if (len + 1 > static_cast<int>(kAnswerSize)) {
        return CUPS_SC_STATUS_TOO_BIG;
    }
    std::memset(value, 0, kAnswerSize);
    std::memcpy(value, answer + request_len, static_cast<size_t>(len));
    *value_len = len;
    return CUPS_SC_STATUS_OK;
}

// A marker level: a decimal integer between -100 and 100 (the range printers report
// percentages and their special values in). Anything else is not a level.
bool parseLevel(std::string_view text, int* level) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < -100 || value > 100) {
        return false;
    }
    *level = value;
    return true;
}

bool allLevelsKnown(const SupplyInfo* info, int color_type) {
    for (int k = 0; k < markerCount(color_type); ++k) {
        if (!info->known[k]) {
            return false;
        }
    }
    return true;
}

void writeRequestFailed(int status) {
    if (!stopRequested()) {
        schedulerLinef("DEBUG: Get Supply-Info request failed with status: %d\n", status);
    }
}

// Sleeps the period; false when the reporter was stopped meanwhile.
bool sleepPeriod(int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (stopRequested()) {
            return false;
        }
        int wait_ms = millisecondsLeft(deadline);
        if (wait_ms == 0) {
            return true;
        }
        pollfd pfd{t_stop != nullptr ? t_stop->wake_read : -1, POLLIN, 0};
        if (poll(&pfd, 1, wait_ms) > 0) {
            return false;
        }
    }
}

}  // namespace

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

bool current_cupsSNMPSupplies = false;
int current_state = -1;

struct ReportLevelsThread {
    std::thread thread;
    std::unique_ptr<SupplyInfo> info;
    int device_type = kDeviceTypeNone;
    int color_type = kColorTypeUnknown;
    int period = kDefaultCycleTime;
    StopSignal stop;

    ~ReportLevelsThread() {
        if (stop.wake_read >= 0) {
            close(stop.wake_read);
        }
        if (stop.wake_write >= 0) {
            close(stop.wake_write);
        }
    }
};

void markerLevelOID(int n, char* oid, size_t size) {
    std::snprintf(oid, size, "%s.%d", kMarkerLevelPrefix, n);
}

void uriWithoutUserInfo(const char* uri, char* out, size_t size) {
    if (size == 0) {
        return;
    }
    std::string text = uri != nullptr ? uri : "";
    if (size_t authority = text.find("://"); authority != std::string::npos) {
        authority += 3;
        size_t end = text.find_first_of("/?#", authority);
        if (end == std::string::npos) {
            end = text.size();
        }
        size_t at = text.rfind('@', end - 1);
        if (end > authority && at != std::string::npos && at >= authority) {
            text.erase(authority, at + 1 - authority);
        }
    }
    std::snprintf(out, size, "%s", text.c_str());
}

int GetColorType(ppd_file_t* ppd) {
    if (ppd == nullptr) {
        return kColorTypeUnknown;
    }
    ppd_attr_t* attr = ppdFindAttr(ppd, "ColorDevice", nullptr);
    if (attr == nullptr) {
        return kColorTypeUnknown;
    }
    return attr->value != nullptr && strcasecmp(attr->value, "True") == 0 ? kColorTypeColor
                                                                          : kColorTypeMono;
}

int GetDeviceType(char** argv) {
    const char* uri = cupsBackendDeviceURI(argv);
    if (uri == nullptr) {
        return kDeviceTypeNone;
    }
    char shown[1024];
    uriWithoutUserInfo(uri, shown, sizeof(shown));
    logError("GetDeviceTypr: device type = %s\n", shown);
    return strncasecmp(uri, "usb://", 6) == 0 ? kDeviceTypeUSB : kDeviceTypeNetwork;
}

int GetScheme(char** argv, char* scheme, size_t size) {
    if (scheme == nullptr || size == 0) {
        return 1;
    }
    std::memset(scheme, 0, size);
    const char* uri = cupsBackendDeviceURI(argv);
    if (uri == nullptr) {
        return 1;
    }
    char found[32] = {}, userpass[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, found, sizeof(found), userpass, sizeof(userpass),
                        host, sizeof(host), &port, resource,
                        sizeof(resource)) < HTTP_URI_STATUS_OK) {
        return 1;
    }
    std::snprintf(scheme, size, "%s", found);
    return 0;
}

int GetThreadCycleTime(ppd_file_t* ppd, char** argv) {
    if (ppd == nullptr || argv == nullptr) {
        return kDefaultCycleTime;
    }
    char scheme[32];
    if (GetScheme(argv, scheme, sizeof(scheme)) != 0) {
        return kDefaultCycleTime;
    }
    ppd_attr_t* attr = ppdFindAttr(ppd, "KVSupplyLevelCycleTime", scheme);
    if (attr == nullptr || attr->value == nullptr || *attr->value == '\0') {
        return kDefaultCycleTime;
    }
    std::string_view value = attr->value;
    if (value.find_first_not_of("0123456789") != std::string_view::npos) {
        return kDefaultCycleTime;
    }
    // A period too long to count in an int is as good as the longest one.
    long long seconds = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc() || seconds > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(seconds);
}

int GetSupplyInfoFromPPD(ppd_file_t* ppd, int color_type, SupplyInfo* info) {
    if (ppd == nullptr || info == nullptr || color_type == kColorTypeUnknown) {
        return 0;
    }
    ppd_attr_t* types = ppdFindAttr(ppd, "KVMarkerTypes", nullptr);
    if (types == nullptr || types->value == nullptr) {
        return 0;
    }
    const int count = markerCount(color_type);
    for (int k = 0; k < count; ++k) {
        info->types[k] = types->value;
    }
    for (int k = 0; k < count; ++k) {
        const char spec[2] = {static_cast<char>('0' + k), '\0'};
        ppd_attr_t* marker = ppdFindAttr(ppd, "cupsMarkerName", spec);
        if (marker == nullptr || marker->value == nullptr) {
            return 0;
        }
        info->colors[k] = marker->value;
        info->names[k] = marker->text;
    }
    return 1;
}

int GetSupplyInfoBySNMP(SupplyInfo* info, int color_type, double timeout) {
    const int count = markerCount(color_type);
    int levels[4] = {};
    for (int n = 1; n <= count; ++n) {
        char oid[128];
        markerLevelOID(n, oid, sizeof(oid));
        char value[kAnswerSize] = {};
        int value_len = 0;
        int status = snmpGet(oid, value, &value_len, timeout);
        if (status != CUPS_SC_STATUS_OK) {
            writeRequestFailed(status);
            return status;
        }
        if (!parseLevel(std::string_view(value, static_cast<size_t>(value_len)), &levels[n - 1])) {
            return 0;  // not a level: nothing is reported this cycle
        }
    }
    for (int k = 0; k < count; ++k) {
        info->levels[k] = levels[k];
        info->known[k] = true;
    }
    if (!current_cupsSNMPSupplies) {
        return CUPS_SC_STATUS_OK;
    }

    char value[kAnswerSize] = {};
    int value_len = 0;
    if (snmpGet(kPrinterStateOID, value, &value_len, timeout) != CUPS_SC_STATUS_OK ||
        value_len < 1) {
        return 0;
    }
    // Printers that know the extended error bits send more than two octets; the first two
    // keep their meaning.
    const auto* octets = reinterpret_cast<const unsigned char*>(value);
    int state = octets[0] * 256 + (value_len >= 2 ? octets[1] : 0);
    unsigned changed = current_state < 0 ? 0xFFFFu : static_cast<unsigned>(current_state ^ state);
    for (const PrinterState& row : printer_states) {
        if ((row.mask & changed) != 0) {
            schedulerLinef("STATE: %c%s\n", (row.mask & static_cast<unsigned>(state)) ? '+' : '-',
                           row.keyword);
        }
    }
    current_state = state;
    return CUPS_SC_STATUS_OK;
}

int GetSupplyInfoByUSB(SupplyInfo* info, int color_type, double timeout) {
    char device_id[kAnswerSize] = {};
    int len = sizeof(device_id) - 1;
    int status = exchange(CUPS_SC_CMD_GET_DEVICE_ID, nullptr, 0, device_id, &len, timeout);
    if (status != CUPS_SC_STATUS_OK) {
        writeRequestFailed(status);
        return status;
    }
    // The device ID is text: it ends at its length or at a NUL, whichever comes first.
    std::string_view id(device_id, strnlen(device_id, static_cast<size_t>(len)));
    size_t rtn = id.find("RTN:");
    if (rtn == std::string_view::npos) {
        schedulerLine("DEBUG: Unexpected Device-ID format\n");
        return 0;
    }
    std::string_view token = id.substr(rtn + 4);
    token = token.substr(0, token.find(';'));
    size_t slash = token.find('/');
    if (token.empty() || slash == std::string_view::npos) {
        return 0;
    }
    // Levels separated by commas; the first one that is not a level ends the list, and the
    // levels after it keep the values read before.
    std::string_view rest = token.substr(slash + 1);
    for (int k = 0; k < markerCount(color_type); ++k) {
        size_t comma = rest.find(',');
        if (!parseLevel(rest.substr(0, comma), &info->levels[k])) {
            break;
        }
        info->known[k] = true;
        if (comma == std::string_view::npos) {
            break;
        }
        rest = rest.substr(comma + 1);
    }
    return allLevelsKnown(info, color_type) ? CUPS_SC_STATUS_OK : 0;
}

int GetCurrentSupplyInfo(SupplyInfo* info, int device_type, int color_type) {
    if (device_type == kDeviceTypeNetwork) {
        return GetSupplyInfoBySNMP(info, color_type, kRequestTimeout);
    }
    if (device_type == kDeviceTypeUSB) {
        return GetSupplyInfoByUSB(info, color_type, kRequestTimeout);
    }
    logError("GetCurrentSupplyInfo:unknow device type\n");
    return 0;
}

void SendSupplyInfo(SupplyInfo* info, int color_type) {
    if (color_type != kColorTypeColor && color_type != kColorTypeMono) {
        logError("SendSupplyInfo:unknow color type\n");
        return;
    }
    const int count = markerCount(color_type);
    for (int k = 0; k < count; ++k) {
        if (info->levels[k] == -100) {
            info->levels[k] = 10;
        }
    }
    auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
    std::string colors = "ATTR: marker-colors=";
    std::string names = "ATTR: marker-names=";
    std::string types = "ATTR: marker-types=";
    std::string levels = "ATTR: marker-levels=";
    for (int k = 0; k < count; ++k) {
        const char* separator = k == 0 ? "" : ",";
        // Appended piece by piece: "separator + string" trips GCC 12's -Wrestrict at -O3.
        colors.append(separator).append(text(info->colors[k]));
        names.append(separator).append("\"").append(text(info->names[k])).append("\"");
        types.append(separator).append(text(info->types[k]));
        levels.append(separator).append(std::to_string(info->levels[k]));
    }
    schedulerLine(colors + "\n");
    schedulerLine(names + "\n");
    schedulerLine(types + "\n");
    schedulerLine(levels + "\n");
}

int IsAvailableRelatedAPI() {
    int result = 0;
    if (void* library = dlopen(kCupsLibrary, RTLD_LAZY)) {
        result = dlsym(library, "cupsSideChannelSNMPGet") != nullptr ? 1 : 0;
        dlclose(library);
    }
    logError("IsAvailableRelatedAPI result = %d\n", result);
    return result;
}

void ProcReportLevels(ReportLevelsThread* handle) {
    t_stop = &handle->stop;
    if (IsAvailableRelatedAPI() == 0) {
        return;
    }
    while (!stopRequested()) {
        int status =
            GetCurrentSupplyInfo(handle->info.get(), handle->device_type, handle->color_type);
        if (stopRequested()) {
            break;
        }
        if (status == CUPS_SC_STATUS_OK) {
            SendSupplyInfo(handle->info.get(), handle->color_type);
        } else if (status == CUPS_SC_STATUS_NOT_IMPLEMENTED) {
            break;
        }
        if (!sleepPeriod(handle->period)) {
            break;
        }
    }
}

ReportLevelsThread* StartReportLevels(int num_options, cups_option_t* options, char** argv,
                                      ppd_file_t* ppd) {
    if (num_options <= 0 || options == nullptr || argv == nullptr || ppd == nullptr) {
        return nullptr;
    }
    auto info = std::make_unique<SupplyInfo>();
    ppdMarkDefaults(ppd);
    cupsMarkOptions(ppd, num_options, options);

    const int color_type = GetColorType(ppd);
    const int device_type = GetDeviceType(argv);
    if (ppd_attr_t* supplies = ppdFindAttr(ppd, "cupsSNMPSupplies", nullptr)) {
        current_cupsSNMPSupplies =
            !(supplies->value != nullptr && strcasecmp(supplies->value, "True") == 0);
    }
    const int filled = GetSupplyInfoFromPPD(ppd, color_type, info.get());
    if (device_type == kDeviceTypeNone || filled == 0) {
        return nullptr;
    }
    // Without the backend's side channel (the filter run by hand) there is nobody to ask.
    if (!sideChannelIsSocket()) {
        return nullptr;
    }

    auto handle = std::make_unique<ReportLevelsThread>();
    handle->info = std::move(info);
    handle->device_type = device_type;
    handle->color_type = color_type;
    handle->period = GetThreadCycleTime(ppd, argv);
    if (handle->period <= 0) {
        return nullptr;
    }
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) {
        return nullptr;
    }
    handle->stop.wake_read = wake[0];
    handle->stop.wake_write = wake[1];

    // The reporter takes no signals: SIGTERM is the main thread's, and a backend that has
    // gone away shows as a failed write instead of SIGPIPE.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    try {
        ReportLevelsThread* raw = handle.get();
        handle->thread = std::thread([raw] { ProcReportLevels(raw); });
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return nullptr;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return handle.release();
}

void StopReportLevels(ReportLevelsThread* handle) {
    if (handle == nullptr) {
        return;
    }
    std::unique_ptr<ReportLevelsThread> owned(handle);
    owned->stop.requested.store(true);
    const char wake = 1;
    while (write(owned->stop.wake_write, &wake, 1) < 0 && errno == EINTR) {
    }
    if (owned->thread.joinable()) {
        owned->thread.join();
    }
}

#pragma GCC diagnostic pop
