/*
 * Polls the printer's supply levels from a background thread while the job prints and writes them
 * to standard error as ATTR lines for the scheduler. StartReportLevels gathers marker texts,
 * colour type and cycle time from the PPD and hands them to ProcReportLevels, which asks over the
 * side channel, by SNMP or by USB device ID, and sends the levels after a successful cycle. The
 * marker texts stay pointers into the PPD, so StopReportLevels has to join the thread before the
 * PPD is closed. The reporter is optional: a failed start yields a null handle, which the stop
 * accepts.
 */
#include "ReportLevels.h"

#include "ReporterSteps.h"
#include "SideChannel.h"
#include "SupplyAnswers.h"

#include <cups/backend.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <syslog.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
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

// The enterprise number has to be defined as a quoted string, because the neighbouring literals
// are joined at compile time.
constexpr const char* kMarkerLevelPrefix =
    ".1.3.6.1.4.1." STRANDLE_ENTERPRISE_NUMBER ".3.2.1.2.24.1.1.5";
constexpr const char* kPrinterStateOID = ".1.3.6.1.2.1.25.3.5.1.2.1";
// Seconds allowed for one request, not for a whole cycle: the SNMP path spends up to this much on
// each marker and again on the printer state.
constexpr double kRequestTimeout = 5.0;
// How long the stop waits for a first cycle still under way.
constexpr std::chrono::milliseconds kFirstCycleWait{1000};

void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsyslog(LOG_ERR, format, args);
    va_end(args);
}

// One line for the scheduler, written with one call so that it never interleaves with
// another writer's line.
void schedulerLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Stays silent once a stop is requested, because the stop itself interrupts a pending request and
// that failure says nothing about the printer.
void writeRequestFailed(int status) {
    if (!sideChannelStopRequested()) {
        char line[96];
        std::snprintf(line, sizeof(line), "DEBUG: Get Supply-Info request failed with status: %d\n",
                      status);
        schedulerLine(line);
    }
}

}  // namespace

// Everything the reporter thread works on. StartReportLevels fills it before the thread exists and
// gives it to the caller as a raw pointer; StopReportLevels takes it back and frees it after the
// join. In between, info and state are used by the thread alone and need no lock; only
// first_cycle_done is shared, under its mutex.
struct ReportLevelsThread {
    std::thread thread;
    std::unique_ptr<SupplyInfo> info;
    int device_type = kDeviceTypeNone;
    int color_type = kColorTypeUnknown;
    int period = kDefaultCycleTime;
    StateReport state;
    SideChannelStop stop;
    // Set once the first cycle has ended (or the thread has): the stop waits for it a bounded
    // time, so that a job written faster than one cycle still reports the levels once.
    std::mutex first_cycle_mutex;
    std::condition_variable first_cycle_ended;
    bool first_cycle_done = false;

    // May run several times: after each cycle and once more when the thread's function ends. Later
    // calls only set the flag again.
    void endFirstCycle() {
        {
            const std::lock_guard<std::mutex> lock(first_cycle_mutex);
            first_cycle_done = true;
        }
        first_cycle_ended.notify_all();
    }

    // Also runs when the start gives up before openSideChannelStop was called, for instance on a
    // period of 0, so closeSideChannelStop has to cope with a stop that was never opened.
    ~ReportLevelsThread() { closeSideChannelStop(&stop); }
};

// Marker numbers in the OIDs start at 1, while the PPD's marker specs and the SupplyInfo arrays
// start at 0: n = 1 asks for the level kept at index 0.
void markerLevelOID(int n, char* oid, size_t size) {
    std::snprintf(oid, size, "%s.%d", kMarkerLevelPrefix, n);
}

void uriWithoutUserInfo(const char* uri, char* out, size_t size) {
    if (out == nullptr || size == 0) {
        return;
    }
    const std::string_view text = uri != nullptr ? uri : "";
    // libcups reads user info only in an authority: "//" after the scheme (up to the first
    // ":"), or at the start of a URI without scheme. The authority ends at the first "/"
    // alone: "?" and "#" may stand in a password. libcups ends the user info at the first
    // "@"; here everything up to the last "@" of the authority goes, so that a password
    // holding an unescaped "@" does not survive either (with several "@" more than libcups'
    // user info may go).
    size_t authority = std::string_view::npos;
    if (text.substr(0, 1) == "/") {
        if (text.substr(0, 2) == "//") {
            authority = 2;
        }
    } else if (const size_t colon = text.find(':');
               colon != std::string_view::npos && text.substr(colon + 1, 2) == "//") {
        authority = colon + 3;
    }
    // With "//u:x@y@h/p" the authority starts at 2 and its last "@" is at 5 within it, so keep_to
    // is 2, resume is 8 and the result is "//h/p". Without an "@" both stay at the text's length,
    // and the second piece printed is empty.
    size_t keep_to = text.size();  // the text is kept up to here...
    size_t resume = text.size();   // ...and again from here
    if (authority != std::string_view::npos) {
        const std::string_view rest = text.substr(authority);
        const size_t at = rest.substr(0, rest.find('/')).rfind('@');
        if (at != std::string_view::npos) {
            keep_to = authority;
            resume = authority + at + 1;
        }
    }
    std::snprintf(out, size, "%.*s%.*s", static_cast<int>(keep_to), text.data(),
                  static_cast<int>(text.size() - resume), text.data() + resume);
}

// A PPD without the attribute gives "unknown", not "mono", and GetSupplyInfoFromPPD then refuses,
// so no reporter starts. An attribute that is present with any value other than "True" means mono.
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
    // The URI can carry a password, so only the stripped copy reaches the log; the scheme test
    // below uses the original. Any scheme other than "usb" counts as network and is asked by SNMP.
    uriWithoutUserInfo(uri, shown, sizeof(shown));
    logError("GetDeviceTypr: device type = %s\n", shown);
    return strncasecmp(uri, "usb://", 6) == 0 ? kDeviceTypeUSB : kDeviceTypeNetwork;
}

// Returns 0 on success and 1 on failure, the reverse of GetSupplyInfoFromPPD. The scheme is
// cleared first, so a failure with a usable buffer leaves an empty string.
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
    // Only values below HTTP_URI_STATUS_OK are errors; those above it are warnings, such as a
    // missing resource, and the scheme is still usable then.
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
    // The scheme serves as the attribute's spec, so one PPD can give a different cycle time for
    // "usb" than for "socket".
    ppd_attr_t* attr = ppdFindAttr(ppd, "KVSupplyLevelCycleTime", scheme);
    if (attr == nullptr || attr->value == nullptr || *attr->value == '\0') {
        return kDefaultCycleTime;
    }
    std::string_view value = attr->value;
    // Digits only: "-5" or "30 s" falls back to the default. "0" passes and is returned as 0,
    // which makes StartReportLevels start no reporter.
    if (value.find_first_not_of("0123456789") != std::string_view::npos) {
        return kDefaultCycleTime;
    }
    // A period too long to count in an int is as good as the longest one.
    long long seconds = 0;
    // "99999999999" fits a long long but exceeds INT_MAX, while a value of 30 nines makes
    // from_chars report an error; both end as INT_MAX.
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc() || seconds > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(seconds);
}

// Returns 1 only when every marker of the colour type has a name entry. On 0 the record may be
// partly filled and must not be used; the caller drops it. Nothing is copied: types, colours and
// names point into the PPD.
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
        // The spec is a single digit, "0" for the first marker, so this works for at most ten
        // markers.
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

// Returns CUPS_SC_STATUS_OK only when the levels may be sent. A failed level request returns its
// own status, by which the caller recognises "not implemented"; 0 means no report this cycle, but
// polling goes on.
int GetSupplyInfoBySNMP(SupplyInfo* info, StateReport* state, int color_type, double timeout) {
    const int count = markerCount(color_type);
    // Levels are collected here and copied to info only when all were read, so info never mixes
    // markers of two cycles. The array limits markerCount to 4.
    int levels[4] = {};
    bool levels_read = true;
    for (int n = 1; n <= count; ++n) {
        char oid[128];
        markerLevelOID(n, oid, sizeof(oid));
        char value[kSideChannelAnswerSize] = {};
        int value_len = 0;
        int status = sideChannelSNMPGet(oid, value, &value_len, timeout);
        if (status != CUPS_SC_STATUS_OK) {
            writeRequestFailed(status);
            return status;
        }
        if (!readSnmpLevel(std::string_view(value, static_cast<size_t>(value_len)),
                           &levels[n - 1])) {
            // Not a level (a printer without the maker's marker objects answers with nothing):
            // no levels this cycle, but the printer's state is still asked for and reported.
            levels_read = false;
            // One bit per marker, so the message appears once for each marker and not in every
            // cycle: marker 3 uses bit value 4.
            const unsigned bit = 1u << (n - 1);
            if ((state->notLevelReported & bit) == 0) {
                state->notLevelReported |= bit;
                char line[256];
                std::snprintf(line, sizeof(line),
                              "DEBUG: The printer's answer for the marker level %s is not a "
                              "level; the levels are not reported\n",
                              oid);
                schedulerLine(line);
            }
        }
    }
    if (levels_read) {
        for (int k = 0; k < count; ++k) {
            info->levels[k] = levels[k];
            info->known[k] = true;
        }
    }
    if (!state->queryPrinterState) {
        return levels_read ? CUPS_SC_STATUS_OK : 0;
    }

    char value[kSideChannelAnswerSize] = {};
    int value_len = 0;
    // When this request fails, lastState keeps its old value, so the next good answer is compared
    // with the last state really seen.
    if (sideChannelSNMPGet(kPrinterStateOID, value, &value_len, timeout) != CUPS_SC_STATUS_OK) {
        return 0;
    }
    const int word = stateWord(value, value_len);
    const std::string lines = stateChangeLines(state->lastState, word);
    if (!lines.empty()) {
        schedulerLine(lines);
    }
    state->lastState = word;
    return levels_read ? CUPS_SC_STATUS_OK : 0;
}

int GetSupplyInfoByUSB(SupplyInfo* info, int color_type, double timeout) {
    char device_id[kSideChannelAnswerSize] = {};
    // Goes in as the buffer size less one and then gives the length of the answer, which is what
    // the view below is built from.
    int len = sizeof(device_id) - 1;
    int status =
        sideChannelExchange(CUPS_SC_CMD_GET_DEVICE_ID, nullptr, 0, device_id, &len, timeout);
    if (status != CUPS_SC_STATUS_OK) {
        writeRequestFailed(status);
        return status;
    }
    // A negative result means an unexpected format and is logged; 1 means levels were read;
    // anything else ends the cycle without a report or a message.
    const int read =
        readDeviceIdLevels(std::string_view(device_id, static_cast<size_t>(len)), color_type, info);
    if (read < 0) {
        schedulerLine("DEBUG: Unexpected Device-ID format\n");
        return 0;
    }
    return read == 1 ? CUPS_SC_STATUS_OK : 0;
}

int GetCurrentSupplyInfo(SupplyInfo* info, StateReport* state, int device_type, int color_type) {
    if (device_type == kDeviceTypeNetwork) {
        return GetSupplyInfoBySNMP(info, state, color_type, kRequestTimeout);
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
    // The replacement is stored in info itself, so the record holds 10 afterwards, not -100.
    for (int k = 0; k < count; ++k) {
        if (info->levels[k] == -100) {
            info->levels[k] = 10;
        }
    }
    // Turns a null text into an empty one, so each list keeps one entry per marker and the four
    // lists stay aligned.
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

// Looks the function up at run time, so a libcups without it ends the reporter quietly. The check
// applies to USB printers too.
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
    // The destructor runs on every way out, including the early return below, so StopReportLevels
    // does not sit out its full wait for a thread that has already ended.
    struct EndsFirstCycle {
        ReportLevelsThread* handle;
        ~EndsFirstCycle() { handle->endFirstCycle(); }
    } ends_first_cycle{handle};
    watchSideChannelStop(&handle->stop);
    if (IsAvailableRelatedAPI() == 0) {
        return;
    }
    while (!sideChannelStopRequested()) {
        int status = GetCurrentSupplyInfo(handle->info.get(), &handle->state, handle->device_type,
                                          handle->color_type);
        // A stop interrupts a request, which then fails; a cycle whose answers all arrived is
        // reported even when the job ended meanwhile, since its levels are the printer's latest.
        if (status == CUPS_SC_STATUS_OK) {
            SendSupplyInfo(handle->info.get(), handle->color_type);
        }
        // Comes after SendSupplyInfo, so a stop waiting for the first cycle is let go only once
        // that cycle's lines are written.
        handle->endFirstCycle();
        // A backend that does not implement the request will not do so later in the job either, so
        // polling ends; other failures are tried again after the period.
        if (status == CUPS_SC_STATUS_NOT_IMPLEMENTED) {
            break;
        }
        if (sideChannelStopRequested()) {
            break;
        }
        if (!sideChannelSleep(handle->period)) {
            break;
        }
    }
}

ReportLevelsThread* StartReportLevels(int num_options, cups_option_t* options, char** argv,
                                      ppd_file_t* ppd) {
    if (num_options <= 0 || options == nullptr || argv == nullptr || ppd == nullptr) {
        return nullptr;
    }
    std::unique_ptr<SupplyInfo> info(new (std::nothrow) SupplyInfo{});
    if (!info) {
        return nullptr;
    }

    const int color_type = GetColorType(ppd);
    const int device_type = GetDeviceType(argv);
    StateReport state;
    // Only the value "True" turns the printer-state query off. Without the attribute,
    // StateReport's own default stands.
    if (ppd_attr_t* supplies = ppdFindAttr(ppd, "cupsSNMPSupplies", nullptr)) {
        state.queryPrinterState =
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

    std::unique_ptr<ReportLevelsThread> handle(new (std::nothrow) ReportLevelsThread);
    if (!handle) {
        return nullptr;
    }
    handle->info = std::move(info);
    handle->device_type = device_type;
    handle->color_type = color_type;
    handle->state = state;
    handle->period = GetThreadCycleTime(ppd, argv);
    if (handle->period <= 0 || !openSideChannelStop(&handle->stop)) {
        return nullptr;
    }

    // The reporter takes no signals: SIGTERM is the main thread's, and a backend that has
    // gone away shows as a failed write instead of SIGPIPE.
    sigset_t all, previous;
    sigfillset(&all);
    // A new thread inherits the signal mask of its creator, so the signals are blocked before the
    // thread is made and the old mask is restored after it. Both exceptions are caught in between,
    // so the restore is reached on failure too.
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    try {
        ReportLevelsThread* raw = handle.get();
        // The thread may already be running before this assignment is complete, so
        // ProcReportLevels must not touch handle->thread.
        handle->thread = std::thread([raw] { ProcReportLevels(raw); });
    } catch (const std::system_error&) {
        // no thread: no reporter
    } catch (const std::bad_alloc&) {
        // no memory for the thread's start: no reporter
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!handle->thread.joinable()) {
        return nullptr;
    }
    // From here the caller owns the handle and has to pass it to StopReportLevels: destroying it
    // with the thread still joinable would terminate the process.
    return handle.release();
}

void StopReportLevels(ReportLevelsThread* handle) {
    if (handle == nullptr) {
        return;
    }
    std::unique_ptr<ReportLevelsThread> owned(handle);
    {
        std::unique_lock<std::mutex> lock(owned->first_cycle_mutex);
        // Waits on the flag, not just the signal, so a cycle that ended earlier returns at once.
        // The lock is released before the join, since the thread needs the mutex to end its cycle.
        owned->first_cycle_ended.wait_for(lock, kFirstCycleWait,
                                          [&owned] { return owned->first_cycle_done; });
    }
    // Has to precede the join: it wakes a thread that is sleeping for its period or waiting for an
    // answer. The handle, with the condition variable the thread may still be notifying, is freed
    // only after the join.
    requestSideChannelStop(&owned->stop);
    if (owned->thread.joinable()) {
        owned->thread.join();
    }
}

#pragma GCC diagnostic pop
