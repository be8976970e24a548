#include "SideChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace {

// The stop watched by the calling thread; none on other threads, whose waits then end only
// by their time-out.
thread_local const SideChannelStop* t_stop = nullptr;

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        return 0;
    }
    return static_cast<int>(std::min<long long>(left.count(), INT_MAX));
}

int wakeDescriptor() {
    return t_stop != nullptr ? t_stop->wake_read : -1;
}

enum class Wait { Ready, TimedOut, Stopped, Failed };

// True when fd has input waiting now.
bool inputWaiting(int fd) {
    pollfd pfd{fd, POLLIN, 0};
    return poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0;
}

// Waits until fd is ready for `events`, the deadline passes or the watched stop is requested.
// An answer that has already arrived is taken even when the stop came meanwhile: it ends an
// exchange asked before the stop. A stop never lets a new request go out.
Wait waitFor(int fd, short events, Clock::time_point deadline) {
    const bool answer = (events & POLLIN) != 0;
    for (;;) {
        if (sideChannelStopRequested()) {
            return answer && inputWaiting(fd) ? Wait::Ready : Wait::Stopped;
        }
        pollfd fds[2] = {{fd, events, 0}, {wakeDescriptor(), POLLIN, 0}};
        int n = poll(fds, 2, millisecondsLeft(deadline));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Wait::Failed;
        }
        if (fds[0].revents & (POLLERR | POLLNVAL)) {
            return Wait::Failed;
        }
        if (answer && (fds[0].revents & POLLIN) != 0) {
            return Wait::Ready;
        }
        if (fds[1].revents != 0) {
            return Wait::Stopped;
        }
        if (fds[0].revents != 0) {
            return Wait::Ready;
        }
        if (n == 0 && millisecondsLeft(deadline) == 0) {
            return Wait::TimedOut;
        }
    }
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

// libcups stores a message's command and status bytes as they came, and a peer may send any
// byte, which need not be a value of the enumeration: they are read as the integers they hold.
template <typename Enum>
int enumBytes(const Enum& value) {
    static_assert(sizeof(Enum) == sizeof(int));
    int raw = 0;
    std::memcpy(&raw, &value, sizeof(raw));
    return raw;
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
            return kSideChannelStopped;
        case Wait::TimedOut:
            return CUPS_SC_STATUS_TIMEOUT;
        case Wait::Failed:
            break;
    }
    return CUPS_SC_STATUS_IO_ERROR;
}

}  // namespace

bool openSideChannelStop(SideChannelStop* stop) {
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) {
        return false;
    }
    stop->wake_read = wake[0];
    stop->wake_write = wake[1];
    return true;
}

void closeSideChannelStop(SideChannelStop* stop) {
    for (int* fd : {&stop->wake_read, &stop->wake_write}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

void requestSideChannelStop(SideChannelStop* stop) {
    stop->requested.store(true);
    const char wake = 1;
    while (stop->wake_write >= 0 && write(stop->wake_write, &wake, 1) < 0 && errno == EINTR) {
    }
}

void watchSideChannelStop(const SideChannelStop* stop) {
    t_stop = stop;
}

bool sideChannelStopRequested() {
    return t_stop != nullptr && t_stop->requested.load();
}

bool sideChannelIsSocket() {
    struct stat st = {};
    return fstat(CUPS_SC_FD, &st) == 0 && S_ISSOCK(st.st_mode);
}

// The waits are made here rather than inside libcups so that a stopping reporter is not held
// for the time-out.
int sideChannelExchange(cups_sc_command_t command, const char* request, int request_len,
                        char* answer, int* answer_len, double timeout) {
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
        cups_sc_command_t read_command = CUPS_SC_CMD_NONE;
        cups_sc_status_t read_status = CUPS_SC_STATUS_NONE;
        *answer_len = capacity;
        std::memset(answer, 0, static_cast<size_t>(capacity));
        if (readMessage(&read_command, &read_status, answer, answer_len) != 0) {
            return CUPS_SC_STATUS_IO_ERROR;
        }
        if (enumBytes(read_command) != command) {
            continue;  // a stray message: keep waiting for ours
        }
        const int status = enumBytes(read_status);
        if (status < CUPS_SC_STATUS_NONE || status > CUPS_SC_STATUS_NOT_IMPLEMENTED) {
            return CUPS_SC_STATUS_BAD_MESSAGE;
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

int sideChannelSNMPGet(const char* oid, char* value, int* value_len, double timeout) {
    const int request_len = static_cast<int>(std::strlen(oid)) + 1;
    char answer[kSideChannelAnswerSize + 256] = {};
    int answer_len = sizeof(answer);
    int status =
        sideChannelExchange(CUPS_SC_CMD_SNMP_GET, oid, request_len, answer, &answer_len, timeout);
    if (status != CUPS_SC_STATUS_OK) {
        return status;
    }
    const int len = answer_len - request_len;
    if (len + 1 > kSideChannelAnswerSize) {
        return CUPS_SC_STATUS_TOO_BIG;
    }
    std::memset(value, 0, kSideChannelAnswerSize);
    std::memcpy(value, answer + request_len, static_cast<size_t>(len));
    *value_len = len;
    return CUPS_SC_STATUS_OK;
}

bool sideChannelSleep(int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (sideChannelStopRequested()) {
            return false;
        }
        int wait_ms = millisecondsLeft(deadline);
        if (wait_ms == 0) {
            return true;
        }
        pollfd pfd{wakeDescriptor(), POLLIN, 0};
        if (poll(&pfd, 1, wait_ms) > 0) {
            return false;
        }
    }
}
