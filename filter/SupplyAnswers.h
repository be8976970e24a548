// The printer's answers to the reporter's requests, read into levels and state words: pure
// functions over the bytes that came through the side channel.
#pragma once

#include <string>
#include <string_view>

constexpr int kColorTypeMono = 0;
constexpr int kColorTypeColor = 1;
constexpr int kColorTypeUnknown = 2;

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

// The number of markers a colour type has: 4 for colour, else 1.
int markerCount(int color_type);

// The detected-error-state bits and the scheduler's state keywords, in report order.
struct PrinterState {
    unsigned mask;
    const char* keyword;
};
extern const PrinterState printer_states[11];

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
