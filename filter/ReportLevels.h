// The supply and state reporter: a background thread that asks the printer for its toner
// levels and error state through the backend's side channel and reports them to the
// scheduler. Starting it is also the one place where the PPD's choices are marked.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/sidechannel.h>

#include <cstddef>

struct ReportLevelsThread;

// Marks the PPD (defaults, then the job's options) and starts the reporter. Returns nothing
// when the options, the argument vector or the PPD is missing (the PPD then stays unmarked),
// or when the PPD does not describe a reporter for this queue.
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

void ProcReportLevels(ReportLevelsThread* handle);
int IsAvailableRelatedAPI();
int GetCurrentSupplyInfo(SupplyInfo* info, int device_type, int color_type);
int GetSupplyInfoBySNMP(SupplyInfo* info, int color_type, double timeout);
int GetSupplyInfoByUSB(SupplyInfo* info, int color_type, double timeout);
int GetSupplyInfoFromPPD(ppd_file_t* ppd, int color_type, SupplyInfo* info);
void SendSupplyInfo(SupplyInfo* info, int color_type);
int GetColorType(ppd_file_t* ppd);
int GetDeviceType(char** argv);
int GetScheme(char** argv, char* scheme, size_t size);
int GetThreadCycleTime(ppd_file_t* ppd, char** argv);

// The marker-level object identifier for marker n (1 to 4).
void markerLevelOID(int n, char* oid, size_t size);
// The device URI as it may be logged: any user name and password removed.
void uriWithoutUserInfo(const char* uri, char* out, size_t size);
