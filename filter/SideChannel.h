// The backend's side channel as the supply reporter uses it: one request and its answer at a
// time through libcups' message framing, answers that arrive after their request gave up
// dropped before the next request, and waits that a stop request ends at once.
#pragma once

#include <cups/sidechannel.h>

#include <atomic>

// Result of an exchange or a sleep that was given up because the reporter is stopping.
inline constexpr int kSideChannelStopped = CUPS_SC_STATUS_NONE;

// Size of the area an SNMP value is read into; a value must fit it with a terminator.
inline constexpr int kSideChannelAnswerSize = 1024;

// How a running reporter is asked to end: a flag, and a pipe whose read end every wait of
// the watching thread watches.
struct SideChannelStop {
    std::atomic<bool> requested{false};
    int wake_read = -1;
    int wake_write = -1;
};

// Makes the wake pipe. false when it cannot be made (the stop is then unusable).
bool openSideChannelStop(SideChannelStop* stop);

// Closes the wake pipe; the stop must no longer be watched.
void closeSideChannelStop(SideChannelStop* stop);

// Asks the thread that watches stop to end its waits; callable from any thread.
void requestSideChannelStop(SideChannelStop* stop);

// From now on the waits of the calling thread end when stop is requested (nothing: they end
// only by their time-out).
void watchSideChannelStop(const SideChannelStop* stop);

// true when the stop the calling thread watches was requested.
bool sideChannelStopRequested();

// true when descriptor 4 is a socket, as the scheduler leaves it to a filter; false when the
// filter runs by hand.
bool sideChannelIsSocket();

// Sends one request and waits at most timeout seconds for its answer. Messages for another
// command, and SNMP answers that name another object than the request, are skipped. answer
// holds *answer_len bytes of capacity; on return *answer_len is the answer's length. Returns
// the answer's status, CUPS_SC_STATUS_TIMEOUT, CUPS_SC_STATUS_IO_ERROR (no channel, closed,
// unreadable) or kSideChannelStopped.
int sideChannelExchange(cups_sc_command_t command, const char* request, int request_len,
                        char* answer, int* answer_len, double timeout);

// Asks for one SNMP object. On CUPS_SC_STATUS_OK value (kSideChannelAnswerSize bytes) holds
// the value's *value_len bytes, which may contain NUL, followed by zeroes; a value that does
// not fit gives CUPS_SC_STATUS_TOO_BIG, an answer without the object's name
// CUPS_SC_STATUS_BAD_MESSAGE. Other results as sideChannelExchange.
int sideChannelSNMPGet(const char* oid, char* value, int* value_len, double timeout);

// Sleeps the given seconds. false when the watched stop was requested meanwhile.
bool sideChannelSleep(int seconds);
