// Ending transfers early, with real libcurl against the print-service double holding its answer
// back: a client's own stop, and the process-wide gate the app closes when it quits. The
// double's record tells whether the client really went away.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stop_token>
#include <thread>

#include "CoreTestSupport.h"
#include "HttpClient.h"
#include "PrintService.h"
#include "PrintServiceDouble.h"

using namespace std::chrono_literals;
using nlohmann::json;
using velquin::HttpClient;
using velquin::doubles::Answer;
using velquin::doubles::PrintServiceDouble;

namespace velquin {
namespace {

using testsupport::CoreTest;
using testsupport::plistWithBody;
using testsupport::StderrCapture;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Waits until the double has received `count` requests to `path`.
bool waitForRequests(const PrintServiceDouble& service, const std::string& path,
                     std::size_t count) {
    // Polling every 5 ms, with a bound of five seconds, turns a request that never arrives into a
    // false result, which the callers assert on. More than `count` requests also satisfy the wait,
    // so a test that needs an exact number checks it separately.
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (service.requestsTo(path).size() < count) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class TransferCancellationTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        writeDefaults(plistWithBody("<dict/>"));
        // The gate belongs to the whole process and not to a client, so each test opens it for
        // itself rather than rely on the state an earlier one left.
        HttpClient::openTransfers();
        Answer slow(200, R"({"errcode":0,"data":{"userid":"u","name":"n","email":"e"}})");
        // Eight seconds lies far beyond the limits the tests set (0.5 s and 2 s), so a transfer
        // that finishes within them was cut short and did not simply get its answer.
        slow.delay = 8s;
        service_.setAnswer("/getUidByCode", slow);
        service_.setAnswer("/slow", slow);
    }
    void TearDown() override {
        // The gate test can leave through a failed ASSERT while the gate is still closed; opening
        // it here keeps that from spreading to later tests.
        HttpClient::openTransfers();
        CoreTest::TearDown();
    }
    PrintServiceDouble service_;
};

TEST_F(TransferCancellationTest, StoppingAClientEndsItsTransferAtOnce) {
    // Both request groups, through the identity request's own path and a plain GET.
    struct Case {
        const char* name;
        std::function<int(HttpClient&, HttpClient::Response&)> request;
        const char* path;
    };
    const Case cases[] = {
        {"identity request (JSON POST)",
         [this](HttpClient& client, HttpClient::Response& answer) {
             return client.PostJSONPartUseUISettings(service_.url("/getUidByCode"), "0", "", ":",
                                                     json{{"dcode", "c"}}, answer);
         },
         "/getUidByCode"},
        {"GET",
         [this](HttpClient& client, HttpClient::Response& answer) {
             return client.GetPartUseUISettings(service_.url("/slow"), "0", "", ":", answer);
         },
         "/slow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_.clearRequests();
        // A stop request cannot be taken back, so each case needs a source of its own. The source,
        // the answer and the time are declared before the future: on an early exit the future's
        // destructor waits for the task, which still refers to them.
        std::stop_source stop;
        HttpClient::Response answer;
        std::chrono::steady_clock::time_point stoppedAt;
        auto transfer = std::async(std::launch::async, [&] {
            HttpClient client(stop.get_token());
            return c.request(client, answer);
        });
        // The stop must come after the request has arrived. Before that, the client might never
        // have sent anything, which is the separate case further down.
        ASSERT_TRUE(waitForRequests(service_, c.path, 1));
        stoppedAt = std::chrono::steady_clock::now();
        stop.request_stop();
        ASSERT_EQ(transfer.wait_for(2s), std::future_status::ready);
        const double took = secondsSince(stoppedAt);
        // 42 is libcurl's CURLE_ABORTED_BY_CALLBACK. Calling get() also joins the task's writes to
        // `answer`, so reading it below is no data race.
        EXPECT_EQ(transfer.get(), 42);
        EXPECT_LT(took, 0.5);
        std::printf("[ figures ] %s ended %.1f ms after its stop\n", c.name, took * 1000);
        // A stopped request leaves an answer that is present but empty, not std::nullopt.
        EXPECT_EQ(answer, std::optional<std::string>(""));
        // The double saw the client go away long before its answer was due.
        ASSERT_TRUE(service_.waitUntilAllEnded(1s));
        const auto recorded = service_.requestsTo(c.path);
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_TRUE(recorded[0].clientLeft);
        // `ended` is an optional that is dereferenced here, which is why the wait for all requests
        // to end has to come first.
        EXPECT_LT(std::chrono::duration<double>(*recorded[0].ended - recorded[0].received).count(),
                  2.0);
    }

    // A client stopped before it starts sends nothing.
    service_.clearRequests();
    std::stop_source stopped;
    // The stop is requested before the client even exists, so its token is already stopped when
    // the GET begins. The result is the same 42 as for a transfer cut off midway.
    stopped.request_stop();
    HttpClient client(stopped.get_token());
    HttpClient::Response answer;
    EXPECT_EQ(client.GetPartUseUISettings(service_.url("/slow"), "0", "", ":", answer), 42);
    EXPECT_TRUE(service_.requests().empty());

    // The identity request of the QR window ends the same way through its stop token.
    std::stop_source identityStop;
    auto identity = std::async(std::launch::async, [&] {
        return printservice::getUidByCode("http", service_.hostAndPort(), "Acme", "code",
                                          {"0", "", ":"}, identityStop.get_token());
    });
    ASSERT_TRUE(waitForRequests(service_, "/getUidByCode", 1));
    identityStop.request_stop();
    ASSERT_EQ(identity.wait_for(2s), std::future_status::ready);
    const auto outcome = identity.get();
    EXPECT_EQ(outcome.result, 42);
    EXPECT_FALSE(outcome.requestSucceeded);
}

TEST_F(TransferCancellationTest, ClosingTheGateEndsEveryTransferAndRefusesNewOnes) {
    // These clients get no stop token, so nothing but the gate can end them before the slow
    // answer.
    auto slowPost = [this] {
        HttpClient client;
        HttpClient::Response answer;
        return client.PostPartWithUISetting(service_.url("/slow"), "0", "", ":", "a=b", answer,
                                            false);
    };
    auto slowGet = [this] {
        HttpClient client;
        HttpClient::Response answer;
        return client.GetPartUseUISettings(service_.url("/slow"), "0", "", ":", answer);
    };
    auto first = std::async(std::launch::async, slowPost);
    auto second = std::async(std::launch::async, slowGet);
    // Both requests must have reached the double before the gate closes; otherwise the count of
    // two below could be read too early, or one of them be refused instead of interrupted.
    ASSERT_TRUE(waitForRequests(service_, "/slow", 2));
    EXPECT_EQ(HttpClient::runningTransfers(), 2);

    const auto closedAt = std::chrono::steady_clock::now();
    HttpClient::closeTransfers();
    EXPECT_TRUE(HttpClient::waitForTransfers(1s));
    const double took = secondsSince(closedAt);
    EXPECT_LT(took, 0.5);
    std::printf("[ figures ] two transfers ended %.1f ms after the gate closed\n", took * 1000);
    EXPECT_EQ(HttpClient::runningTransfers(), 0);
    EXPECT_EQ(first.get(), 42);
    EXPECT_EQ(second.get(), 42);
    ASSERT_TRUE(service_.waitUntilAllEnded(1s));
    for (const auto& request : service_.requests()) {
        EXPECT_TRUE(request.clientLeft);
    }

    // Closed: nothing goes out, whichever operation; the answer is present and empty, and an
    // empty URL is still refused as such.
    service_.clearRequests();
    StderrCapture log;
    HttpClient client;
    // The old text shows that a refused request overwrites the answer: it must become empty, not
    // keep what an earlier call left.
    HttpClient::Response answer = std::string("old");
    EXPECT_EQ(client.PostJSONPart(service_.url("/getUidByCode"), json{{"a", 1}}, answer), 42);
    EXPECT_EQ(answer, std::optional<std::string>(""));
    EXPECT_EQ(client.GetPart(service_.url("/Login"), answer), 42);
    // This operation returns the HTTP status instead of a libcurl code, so a refused request shows
    // as 0 and not as 42.
    EXPECT_EQ(client.GetPartResponseCode(service_.url("/Login"), answer), 0);
    // 3 is libcurl's CURLE_URL_MALFORMAT; getting it here instead of 42 shows that the empty URL
    // takes precedence over the closed gate.
    EXPECT_EQ(client.PostPart("", "a=b", answer, false), 3);
    EXPECT_TRUE(service_.requests().empty());
    EXPECT_THAT(log.text(), ::testing::HasSubstr("the app is quitting; no request is sent"));

    // Opened again, requests go through.
    HttpClient::openTransfers();
    // The same client, built while the gate was closed, now succeeds, so the gate's state is not
    // fixed when a client is constructed.
    EXPECT_EQ(client.GetPartResponseCode(service_.url("/Login"), answer), 200);
}

TEST_F(TransferCancellationTest, AnUnstoppedTransferStillRunsToItsAnswer) {
    // The counterpart to the stops: a client that holds a live stop token, with an answer late
    // enough to keep it waiting, must still return 0 and the full body.
    Answer late(200, R"({"code":200})");
    late.delay = 300ms;
    service_.setAnswer("/late", late);
    std::stop_source unused;
    HttpClient client(unused.get_token());
    HttpClient::Response answer;
    EXPECT_EQ(client.GetPartUseUISettings(service_.url("/late"), "0", "", ":", answer), 0);
    EXPECT_EQ(answer, std::optional<std::string>(R"({"code":200})"));
    ASSERT_TRUE(service_.waitUntilAllEnded(1s));
    EXPECT_FALSE(service_.requests().at(0).clientLeft);
}

}  // namespace
}  // namespace velquin
