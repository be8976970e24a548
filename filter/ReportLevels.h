// The supply and state reporter: a background thread that asks the printer for its toner
// levels and error state through the backend's side channel and reports them to the
// scheduler. Starting it is also the one place where the PPD's choices are marked.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/sidechannel.h>

#include <cstddef>
#include <string>
#include <string_view>

struct ReportLevelsThread;

// Marks the PPD (defaults, then the job's options) and starts the reporter. Returns nothing
// when the options, the argument vector or the PPD is missing (the PPD then stays unmarked),
// when the PPD does not describe a reporter for this queue, or when memory, a pipe or a
// thread cannot be had: the job goes on without a reporter.
ReportLevelsThread* StartReportLevels(int num_options, cups_option_t* options, char** argv,
                                      ppd_file_t* ppd);

// Ends the reporter and releases it; accepts nothing. When it returns, no thread touches the
// PPD any more.
void StopReportLevels(ReportLevelsThread* handle);

// ---- The reporter's parts, for the filter's tests ----

// Marker descriptions borrowed from the PPD and the levels last read from the printer.
struct SupplyInfo {
    const char* colors[4];
    const char* names[4];
    const char* types[4];
    int levels[4];
    // Whether levels[k] holds a value read from the printer: a level never read is not
    // reported, so an answer that leaves one out cannot report a made-up 0.
    bool known[4];
};

constexpr int kDeviceTypeUSB = 0;
constexpr int kDeviceTypeNetwork = 1;
constexpr int kDeviceTypeNone = 2;
constexpr int kColorTypeMono = 0;
constexpr int kColorTypeColor = 1;
constexpr int kColorTypeUnknown = 2;
constexpr int kDefaultCycleTime = 3;

// The detected-error-state bits and the scheduler's state keywords, in report order.
struct PrinterState {
    unsigned mask;
    const char* keyword;
};
extern const PrinterState printer_states[11];

// Process-wide: whether printer states are queried, and the last state word reported
// (-1: none reported yet).
extern bool current_cupsSNMPSupplies;
extern int current_state;

// The thread body: polls the printer every period until it is stopped, the backend does not
// implement the requests (status 7) or the CUPS library lacks the side-channel SNMP call.
void ProcReportLevels(ReportLevelsThread* handle);

// 1 when the CUPS library in use offers cupsSideChannelSNMPGet, else 0; logs the result.
int IsAvailableRelatedAPI();

// Reads the levels (and, on a network printer, the state) once. Returns a side-channel
// status: 1 levels read, 7 the backend implements no such request; 0 and other statuses
// mean nothing to report this cycle.
int GetCurrentSupplyInfo(SupplyInfo* info, int device_type, int color_type);

// Reads the levels and, when states are queried, the state by SNMP through the backend.
// Returns 1 when the levels were read (and the state, if asked for), the failed level
// request's status, or 0 for an answer that is no level or a failed state request.
int GetSupplyInfoBySNMP(SupplyInfo* info, int color_type, double timeout);

// Reads the levels from the printer's device ID. Returns 1 when every used level is known,
// the failed request's status, or 0 for a device ID without usable levels.
int GetSupplyInfoByUSB(SupplyInfo* info, int color_type, double timeout);

// Fills the marker colours, names and types from the PPD. Returns 1 when filled, 0 when the
// PPD does not describe every used marker (or the colour type is unknown).
int GetSupplyInfoFromPPD(ppd_file_t* ppd, int color_type, SupplyInfo* info);

// Writes the four "ATTR:" lines (levels of -100 reported as 10); an unknown colour type
// writes nothing and logs it.
void SendSupplyInfo(SupplyInfo* info, int color_type);

// 1 colour ("ColorDevice" True in any case), 0 monochrome, 2 no PPD or no "ColorDevice".
int GetColorType(ppd_file_t* ppd);

// 0 USB ("usb://"), 1 any other device URI, 2 none; logs the URI without its user info.
int GetDeviceType(char** argv);

// Writes the device URI's scheme into scheme. Returns 0 when it was taken, 1 when there is no
// URI or libcups cannot split it.
int GetScheme(char** argv, char* scheme, size_t size);

// The polling period in seconds for the device URI's scheme: the PPD's digits-only value, or
// 3 when there is none; 0 means no reporter.
int GetThreadCycleTime(ppd_file_t* ppd, char** argv);

// The marker-level object identifier for marker n (1 to 4).
void markerLevelOID(int n, char* oid, size_t size);

// The device URI as it may be logged: the user info of its authority removed, by libcups'
// rule for where the authority ends (the first "/").
void uriWithoutUserInfo(const char* uri, char* out, size_t size);

// ---- Reading the printer's answers ----

// The 16-bit state word of a detected-error-state answer: two octets, first one high; one
// octet is the high one; no octet is 0 (all clear).
int stateWord(const char* octets, int length);

// The "STATE:" lines for going from the previous state word (-1: none reported yet, every
// keyword is listed) to state: one line for each row whose bits changed, in table order.
std::string stateChangeLines(int previous, int state);

// An SNMP level answer: true and *level set when the text is a decimal integer between -100
// and 100 and nothing else.
bool readSnmpLevel(std::string_view text, int* level);

// Reads the levels of a device ID's "RTN:" token as "%d,%d,%d,%d" (one "%d" for a monochrome
// printer) into info; integers outside -100..100 and those not read keep their last values.
// Returns 1 when every used level is known, 0 when not, -1 when there is no "RTN:".
int readDeviceIdLevels(std::string_view device_id, int color_type, SupplyInfo* info);
