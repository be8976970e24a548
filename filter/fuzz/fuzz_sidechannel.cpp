// The printer's answers through the backend's side channel, as the reporter reads them: device
// IDs, SNMP level values and state octets, well formed or not: answers for another command or
// another object, truncated and over-long messages, several messages at once, statuses of
// every kind. A peer thread plays the backend on descriptor 4 and answers each request with
// the next answer of the input.
//
// Input: one mode byte (bit 0 colour printer, bit 1 states queried, bit 2 USB), two bytes of
// the state last reported (0xFFFF: none yet), then answers, each one flag byte, two length
// bytes (high first) and that many bytes:
//   flag bit 0  the bytes go out as they are (raw), else as one message: the bytes' first
//               byte is the status, the rest the data, the command that of the request
//               (bit 2: the bytes' second byte is the command and the data starts after it)
//   flag bit 1  the answer to this request is complete after these bytes
// A request with no answer left gets "not implemented".
//
// What must hold: the reporter returns a side-channel status; a level it keeps is a level
// (-100 to 100) or the one it had; a success means every used level is known; the state word
// stays a 16-bit word; and the "STATE:" lines for any two state words name each changed row
// once, in table order, with the sign of the new state.
#include "ReporterSteps.h"
#include "SideChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kUnset = 1000;  // a level value no answer can produce

struct Answer {
    bool raw = false;
    bool complete = false;
    bool ownCommand = false;
    std::string bytes;
};

std::mutex g_mutex;
std::vector<Answer> g_answers;  // what the peer sends, in turn
std::size_t g_next = 0;
int g_peer = -1;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "side channel: %s\n", what);
    std::abort();
}

void writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(g_peer, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string message(unsigned char command, unsigned char status, const std::string& data) {
    const std::size_t length = std::min<std::size_t>(data.size(), 0xFFFF);
    std::string bytes = {static_cast<char>(command), static_cast<char>(status),
                         static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    return bytes + data.substr(0, length);
}

// The backend: each request read gets the next answer of the input.
void servePeer() {
    std::vector<char> request(70000);
    for (;;) {
        const ssize_t n = recv(g_peer, request.data(), request.size(), 0);
        if (n <= 0) {
            return;
        }
        const auto command = static_cast<unsigned char>(request[0]);
        std::vector<std::string> out;
        {
            std::lock_guard lock(g_mutex);
            while (g_next < g_answers.size()) {
                const Answer& answer = g_answers[g_next++];
                if (answer.raw) {
                    out.push_back(answer.bytes);
                } else if (answer.ownCommand) {
                    const std::string data = answer.bytes.size() > 2 ? answer.bytes.substr(2) : "";
                    out.push_back(message(answer.bytes.size() > 1 ? answer.bytes[1] : 0,
                                          answer.bytes.empty() ? 0 : answer.bytes[0], data));
                } else {
                    out.push_back(message(command, answer.bytes.empty() ? 0 : answer.bytes[0],
                                          answer.bytes.size() > 1 ? answer.bytes.substr(1) : ""));
                }
                if (answer.complete) {
                    break;
                }
            }
        }
        if (out.empty()) {
            out.push_back(message(command, CUPS_SC_STATUS_NOT_IMPLEMENTED, ""));
        }
        for (const std::string& bytes : out) {
            writeAll(bytes);
        }
    }
}

void checkLevels(const SupplyInfo& info, int color_type, int status) {
    const int count = color_type == kColorTypeColor ? 4 : 1;
    for (int k = 0; k < 4; ++k) {
        const int level = info.levels[k];
        if (level != kUnset && (level < -100 || level > 100)) {
            fail("a level outside -100..100");
        }
        if (k >= count && level != kUnset) {
            fail("an unused level was written");
        }
        if (info.known[k] && level == kUnset) {
            fail("a level known but not read");
        }
        if (status == CUPS_SC_STATUS_OK && k < count && !info.known[k]) {
            fail("success with a level not known");
        }
    }
}

void checkStateLines(int previous, int state) {
    const std::string lines = stateChangeLines(previous, state);
    const unsigned changed = previous < 0 ? 0xFFFFu : static_cast<unsigned>(previous ^ state);
    std::string expected;
    for (const PrinterState& row : printer_states) {
        if ((row.mask & changed) != 0) {
            expected += std::string("STATE: ") + ((row.mask & unsigned(state)) ? '+' : '-') +
                        row.keyword + "\n";
        }
    }
    if (lines != expected) {
        fail("state lines that do not follow the changed bits");
    }
    if (previous < 0 && std::count(lines.begin(), lines.end(), '\n') != 11) {
        fail("a first state report without all eleven keywords");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The reporter's lines for the scheduler go to standard error; libFuzzer keeps its own
    // output and the sanitizers' reports on a copy of it and discards the rest.
    static std::vector<char*> args(*argv, *argv + *argc);
    static char closeStderr[] = "-close_fd_mask=2";
    args.push_back(closeStderr);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();

    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        fail("no socket pair");
    }
    const int filterEnd = fcntl(sv[0], F_DUPFD_CLOEXEC, 10);
    g_peer = fcntl(sv[1], F_DUPFD_CLOEXEC, 10);
    close(sv[0]);
    close(sv[1]);
    if (dup2(filterEnd, CUPS_SC_FD) != CUPS_SC_FD) {
        fail("cannot place the side channel");
    }
    close(filterEnd);
    std::thread(servePeer).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const int mode = data[0];
    const int color_type = (mode & 1) != 0 ? kColorTypeColor : kColorTypeMono;
    const int previous = data[1] == 0xFF && data[2] == 0xFF ? -1 : data[1] * 256 + data[2];

    std::vector<Answer> answers;
    for (std::size_t at = 3; at + 3 <= size;) {
        const int flags = data[at];
        const std::size_t length =
            std::min<std::size_t>((data[at + 1] << 8) | data[at + 2], size - at - 3);
        Answer answer;
        answer.raw = (flags & 1) != 0;
        answer.complete = (flags & 2) != 0;
        answer.ownCommand = (flags & 4) != 0;
        answer.bytes.assign(reinterpret_cast<const char*>(data + at + 3), length);
        answers.push_back(std::move(answer));
        at += 3 + length;
    }

    // The state octets as the answer to the state request would carry them.
    if (!answers.empty()) {
        const std::string& bytes = answers.back().bytes;
        checkStateLines(previous, stateWord(bytes.data(), static_cast<int>(bytes.size())));
    }

    {
        std::lock_guard lock(g_mutex);
        g_answers = std::move(answers);
        g_next = 0;
    }
    StateReport state;
    state.queryPrinterState = (mode & 2) != 0;
    state.lastState = previous;
    SupplyInfo info{};
    for (int& level : info.levels) {
        level = kUnset;
    }
    const int status = (mode & 4) != 0 ? GetSupplyInfoByUSB(&info, color_type, 0.005)
                                       : GetSupplyInfoBySNMP(&info, &state, color_type, 0.005);
    if (status < CUPS_SC_STATUS_NONE || status > CUPS_SC_STATUS_NOT_IMPLEMENTED) {
        fail("not a side-channel status");
    }
    checkLevels(info, color_type, status);
    if (state.lastState < -1 || state.lastState > 0xFFFF) {
        fail("a state word beyond 16 bits");
    }
    if ((mode & 4) == 0 && (mode & 2) != 0 && status == CUPS_SC_STATUS_OK && state.lastState < 0) {
        fail("states queried, success, and no state");
    }
    return 0;
}
