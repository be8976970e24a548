// The side-channel transport against a peer in this process that answers each request with
// given bytes, well formed or not, on the other end of descriptor 4.
#include "SideChannel.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string kOid = ".1.3.6.1.2.1.25.3.5.1.2.1";

std::string message(int command, int status, const std::string& data) {
    return std::string{static_cast<char>(command), static_cast<char>(status),
                       static_cast<char>(data.size() >> 8), static_cast<char>(data.size() & 0xFF)} +
           data;
}

std::string snmpData(const std::string& oid, const std::string& value) {
    return oid + std::string(1, '\0') + value;
}

// The backend's end of descriptor 4: before the exchange it sends `early`, and it answers the
// first request with each of `answers`, one write each, then closes its end when `close` is
// set.
class Peer {
  public:
    Peer(std::string early, std::vector<std::string> answers, bool close = false,
         std::function<void()> afterAnswers = {}) {
        peer_ = strandle_test::openSideChannelPair();
        if (!early.empty()) {
            EXPECT_EQ(write(peer_, early.data(), early.size()), ssize_t(early.size()));
        }
        thread_ = std::thread(
            [this, answers = std::move(answers), close, afterAnswers = std::move(afterAnswers)] {
                pollfd pfd{peer_, POLLIN, 0};
                if (poll(&pfd, 1, 5000) == 1) {
                    char request[2048];
                    if (read(peer_, request, sizeof(request)) > 0) {
                        for (std::size_t k = 0; k < answers.size(); ++k) {
                            (void)!write(peer_, answers[k].data(), answers[k].size());
                            if (k + 1 < answers.size()) {
                                std::this_thread::sleep_for(5ms);  // one message per read
                            }
                        }
                        if (afterAnswers) {
                            afterAnswers();
                        }
                    }
                }
                if (close) {
                    ::close(peer_);
                    peer_ = -1;
                }
            });
    }
    ~Peer() {
        thread_.join();
        if (peer_ >= 0) {
            ::close(peer_);
        }
        ::close(CUPS_SC_FD);
    }

  private:
    int peer_ = -1;
    std::thread thread_;
};

TEST(SideChannel, AnswersOfEveryShape) {
    const int kSnmp = CUPS_SC_CMD_SNMP_GET;
    const int kId = CUPS_SC_CMD_GET_DEVICE_ID;
    struct Case {
        const char* name;
        int command;
        std::string early;
        std::vector<std::string> answers;
        int status;
        std::string data;
    } cases[] = {
        {"device ID", kId, "", {message(kId, 1, "MFG:K;RTN:a/1;")}, 1, "MFG:K;RTN:a/1;"},
        {"SNMP value", kSnmp, "", {message(kSnmp, 1, snmpData(kOid, "\x40"))}, 1, "\x40"},
        {"empty SNMP value", kSnmp, "", {message(kSnmp, 1, snmpData(kOid, ""))}, 1, ""},
        {"a status of the backend", kId, "", {message(kId, 7, "")}, 7, ""},
        {"a message for another command first",
         kId,
         "",
         {message(kSnmp, 1, "x"), message(kId, 1, "RTN:b/2;")},
         1,
         "RTN:b/2;"},
        {"a late answer waiting before the request",
         kId,
         message(kId, 1, "RTN:b/1;"),
         {message(kId, 1, "RTN:b/2;")},
         1,
         "RTN:b/2;"},
        {"an answer for another object first",
         kSnmp,
         "",
         {message(kSnmp, 1, snmpData(".1.2", "9")), message(kSnmp, 1, snmpData(kOid, "7"))},
         1,
         "7"},
        // a status byte that is no status of libcups (found by fuzzing: it was loaded as the
        // status enumeration, which holds no such value)
        {"status byte 33", kId, "", {message(kId, 33, "x")}, CUPS_SC_STATUS_BAD_MESSAGE, ""},
        {"status byte 255", kSnmp, "", {message(kSnmp, 255, "")}, CUPS_SC_STATUS_BAD_MESSAGE, ""},
        // a command byte that is no command: libcups refuses to read the message
        {"command byte 200", kId, "", {message(200, 1, "x")}, CUPS_SC_STATUS_IO_ERROR, ""},
        {"SNMP answer without the object's name",
         kSnmp,
         "",
         {message(kSnmp, 1, "3132")},
         CUPS_SC_STATUS_BAD_MESSAGE,
         ""},
        {"SNMP value longer than its area",
         kSnmp,
         "",
         {message(kSnmp, 1, snmpData(kOid, std::string(1100, '7')))},
         CUPS_SC_STATUS_TOO_BIG,
         ""},
        {"the backend says too big", kId, "", {message(kId, 6, "")}, CUPS_SC_STATUS_TOO_BIG, ""},
        {"a truncated message", kId, "", {std::string("\x04\x01", 2)}, CUPS_SC_STATUS_IO_ERROR, ""},
        {"a length beyond the bytes sent",
         kId,
         "",
         {std::string("\x04\x01\x00\x10", 4) + "abc"},
         CUPS_SC_STATUS_TOO_BIG,
         ""},
        {"no answer", kId, "", {}, CUPS_SC_STATUS_TIMEOUT, ""},
    };
    for (const Case& c : cases) {
        Peer peer(c.early, c.answers);
        char area[kSideChannelAnswerSize] = {};
        int length = sizeof(area);
        int status = 0;
        std::string data;
        if (c.command == CUPS_SC_CMD_SNMP_GET) {
            status = sideChannelSNMPGet(kOid.c_str(), area, &length, 0.3);
        } else {
            status = sideChannelExchange(CUPS_SC_CMD_GET_DEVICE_ID, nullptr, 0, area, &length, 0.3);
        }
        if (status == CUPS_SC_STATUS_OK) {
            data.assign(area, static_cast<size_t>(length));
        }
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
}

TEST(SideChannel, ClosedOrMissingChannel) {
    {
        Peer peer("", {}, true);
        std::this_thread::sleep_for(50ms);
        char area[64];
        int length = sizeof(area);
        EXPECT_EQ(sideChannelExchange(CUPS_SC_CMD_GET_DEVICE_ID, nullptr, 0, area, &length, 1.0),
                  CUPS_SC_STATUS_IO_ERROR);
    }
    // descriptor 4 is no socket: the filter run by hand
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, CUPS_SC_FD);
    close(null_fd);
    EXPECT_FALSE(sideChannelIsSocket());
    char area[64];
    int length = sizeof(area);
    EXPECT_EQ(sideChannelExchange(CUPS_SC_CMD_GET_DEVICE_ID, nullptr, 0, area, &length, 1.0),
              CUPS_SC_STATUS_IO_ERROR);
    close(CUPS_SC_FD);
}

// The job may end, and the reporter be stopped, just after the printer answered: an answer that
// has arrived still ends its exchange, whoever is scheduled first.
TEST(SideChannel, AnAnswerThatArrivedBeforeTheStopIsTaken) {
    SideChannelStop stop;
    const std::string answer = snmpData(kOid, "42");
    Peer peer("", {message(CUPS_SC_CMD_SNMP_GET, CUPS_SC_STATUS_OK, answer)}, false,
              [&stop] { requestSideChannelStop(&stop); });
    ASSERT_TRUE(openSideChannelStop(&stop));
    int status = -1;
    char value[kSideChannelAnswerSize] = {};
    int length = 0;
    std::thread reporter([&] {
        watchSideChannelStop(&stop);
        status = sideChannelSNMPGet(kOid.c_str(), value, &length, 30.0);
    });
    reporter.join();
    EXPECT_EQ(status, CUPS_SC_STATUS_OK);
    EXPECT_EQ(std::string(value, static_cast<size_t>(length)), "42");

    // Stopped now: no new request goes out.
    std::thread late([&] {
        watchSideChannelStop(&stop);
        EXPECT_EQ(sideChannelSNMPGet(kOid.c_str(), value, &length, 30.0), kSideChannelStopped);
    });
    late.join();
    closeSideChannelStop(&stop);
}

TEST(SideChannel, AStopEndsWaitsAndSleepsAtOnce) {
    Peer peer("", {});  // never answers; first, so that the wake pipe is not made on 4
    SideChannelStop stop;
    ASSERT_TRUE(openSideChannelStop(&stop));
    std::thread watcher([&] {
        watchSideChannelStop(&stop);
        char area[64];
        int length = sizeof(area);
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(sideChannelExchange(CUPS_SC_CMD_GET_DEVICE_ID, nullptr, 0, area, &length, 30.0),
                  kSideChannelStopped);
        EXPECT_FALSE(sideChannelSleep(3600));
        EXPECT_TRUE(sideChannelStopRequested());
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(sideChannelStopRequested()) << "this thread watches no stop";
    requestSideChannelStop(&stop);
    watcher.join();
    closeSideChannelStop(&stop);
    EXPECT_EQ(stop.wake_read, -1);

    // without a stop to watch, a sleep lasts its time
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(sideChannelSleep(1));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 900ms);
}

}  // namespace
