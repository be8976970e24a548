// The reporter's steps: what it reads from the PPD and the device URI, the requests of one
// cycle and the lines it writes. The reporter thread (ReportLevels.cpp) runs them in order;
// they are declared here for that file and for the reporter's own tests.
#pragma once

#include "SupplyAnswers.h"

#include <cups/ppd.h>

#include <cstddef>

struct ReportLevelsThread;

constexpr int kDeviceTypeUSB = 0;
constexpr int kDeviceTypeNetwork = 1;
constexpr int kDeviceTypeNone = 2;
constexpr int kDefaultCycleTime = 3;

// What one reporter knows about the printer's state between cycles.
struct StateReport {
    // Whether the printer's state is asked for: the PPD's "cupsSNMPSupplies" is not True (the
    // scheduler's own SNMP supply reading then stands back).
    bool queryPrinterState = false;
    // The state word reported last (-1: none reported yet).
    int lastState = -1;
    // The markers (bit n - 1 for marker n) whose answer was said once to be no level.
    unsigned notLevelReported = 0;
};

// The thread body: polls the printer every period until it is stopped, the backend does not
// implement the requests (status 7) or the CUPS library lacks the side-channel SNMP call.
void ProcReportLevels(ReportLevelsThread* handle);

// 1 when the CUPS library in use offers cupsSideChannelSNMPGet, else 0; logs the result.
int IsAvailableRelatedAPI();

// Reads the levels (and, on a network printer, the state) once. Returns a side-channel
// status: 1 levels read, 7 the backend implements no such request; 0 and other statuses
// mean nothing to report this cycle.
int GetCurrentSupplyInfo(SupplyInfo* info, StateReport* state, int device_type, int color_type);

// Reads the levels and, when state->queryPrinterState, the state by SNMP through the backend,
// writing the state changes since state->lastState. An answer that is no level is said once
// per marker in a DEBUG line naming its object; the state is then still asked for and
// reported. Returns 1 when the levels were read (and the state, if asked for), the failed level
// request's status, or 0 for an answer that is no level or a failed state request.
int GetSupplyInfoBySNMP(SupplyInfo* info, StateReport* state, int color_type, double timeout);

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
