/*
 * Runs an HTTP or HTTPS server on a thread of its own, records what arrives and answers it from a
 * scenario that tests can change while it serves. A routed request goes through handle(), which
 * stores a record, takes the fixed answer for the path or falls back to builtIn(), and closes the
 * record with markEnded(). Handlers run on the server's worker threads, so one mutex guards the
 * scenario, the records and the stop flag. The destructor raises that flag before it stops the
 * server, because a handler holding an answer back would keep the listening thread from finishing.
 */
#include "PrintServiceDouble.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <stdexcept>

#ifndef VELQUIN_TEST_CA_DIR
#error "VELQUIN_TEST_CA_DIR must be set by the build"
#endif

namespace velquin::doubles {

namespace {

using json = nlohmann::json;

// An absent name gives nullopt, while a name with no value gives an empty string: from "a=1&b=",
// "b" gives "" and "c" gives nullopt.
std::optional<std::string> paramOf(const std::string& text, const std::string& name) {
    httplib::Params params;
    httplib::detail::parse_query_text(text, params);
    const auto found = params.find(name);
    if (found == params.end()) {
        return std::nullopt;
    }
    return found->second;
}

// The HTTP status is 200 even when the body reports an error; refusals travel in the body's "code"
// or "errcode".
void answerJson(httplib::Response& response, const json& body) {
    response.status = 200;
    response.set_content(body.dump(), "application/json");
}

}  // namespace

std::string certificateDirectory() {
    return VELQUIN_TEST_CA_DIR;
}

std::optional<std::string> RecordedRequest::queryParam(const std::string& name) const {
    return paramOf(query, name);
}

std::optional<std::string> RecordedRequest::formParam(const std::string& name) const {
    return paramOf(body, name);
}

// httplib::Headers compares names without regard to case, so "content-type" finds "Content-Type".
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    const auto found = headers.find(name);
    if (found == headers.end()) {
        return std::nullopt;
    }
    return found->second;
}

PrintServiceDouble::PrintServiceDouble() : PrintServiceDouble(Options{}) {}

PrintServiceDouble::PrintServiceDouble(Options options) : options_(std::move(options)) {
    if (options_.userLoginAccessKey.empty()) {
        options_.userLoginAccessKey = VELQUIN_USER_LOGIN_ACCESS_KEY;
    }
    if (options_.uidByCodeAccessKey.empty()) {
        options_.uidByCodeAccessKey = VELQUIN_UID_BY_CODE_ACCESS_KEY;
    }
    if (options_.tls) {
        // Certificate and key are defaulted as a pair: a keyFile given without a certificateFile
        // is replaced too.
        if (options_.certificateFile.empty()) {
            options_.certificateFile = certificateDirectory() + "/server.pem";
            options_.keyFile = certificateDirectory() + "/server.key";
        }
        auto server = std::make_unique<httplib::SSLServer>(options_.certificateFile.c_str(),
                                                           options_.keyFile.c_str());
        // A certificate or key that cannot be loaded does not throw in SSLServer's constructor; it
        // shows in is_valid().
        if (!server->is_valid()) {
            throw std::runtime_error("cannot load " + options_.certificateFile);
        }
        server_ = std::move(server);
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // One request per connection is all the app makes; a short keep-alive lets stop() end soon.
    server_->set_keep_alive_timeout(1);
    // The app sends each request whole at once. A peer that sends no request line in a second
    // is not speaking HTTP (a TLS ClientHello on the plain port): closed then, as cpp-httplib
    // 0.11 closed it at once and 0.18 only after its 5-second default.
    server_->set_read_timeout(1, 0);
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    // The pattern matches any path, so unknown paths are recorded as well and get their 404 from
    // builtIn().
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Put(".*", handler);
    server_->Delete(".*", handler);

    // Binding happens here, not on the thread, so port_ is final before the constructor returns.
    // Both branches report failure as a value below 1: a requested port 8080 that is taken gives
    // false, then -1, and the check below throws. No thread exists yet at that point, so there is
    // none to join.
    port_ = options_.port == 0
                ? server_->bind_to_any_port(options_.host)
                : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port_ <= 0) {
        throw std::runtime_error("cannot listen on " + options_.host);
    }
    // listen_after_bind() blocks until the server stops. listenEnded_ covers the case where it
    // returns early, so that the wait below cannot spin forever on a server that never runs.
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listenEnded_ = true;
    });
    // stop() only ends a server that already runs: a double destroyed before its thread got
    // going would leave the thread listening forever, and the destructor waiting for it.
    while (!server_->is_running() && !listenEnded_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

PrintServiceDouble::~PrintServiceDouble() {
    {
        // The flag changes under the mutex so that a handler in holdAnswer() cannot test it, miss
        // the notification and then go to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    server_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

// Replaces an earlier answer for the path. A request already being held keeps the copy it took on
// arrival.
void PrintServiceDouble::setAnswer(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

void PrintServiceDouble::clearAnswer(const std::string& path) {
    std::lock_guard lock(mutex_);
    answers_.erase(path);
}

void PrintServiceDouble::setKnownPrintUIDs(std::vector<std::string> ids) {
    std::lock_guard lock(mutex_);
    knownPrintUIDs_ = std::move(ids);
}

// The values are JSON rather than strings so that a test can send other types, such as the number
// 8080 where "8080" is usual.
void PrintServiceDouble::setDistributedServer(json serverIP, json port) {
    std::lock_guard lock(mutex_);
    distributedIP_ = std::move(serverIP);
    distributedPort_ = std::move(port);
}

void PrintServiceDouble::setQRScenario(QRScenario scenario) {
    std::lock_guard lock(mutex_);
    qr_ = std::move(scenario);
}

// Returns a copy: an exchange still open in it stays open there, so call again to see it end.
std::vector<RecordedRequest> PrintServiceDouble::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> PrintServiceDouble::requestsTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> matching;
    for (const auto& request : requests_) {
        if (request.path == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

// Both lists are emptied together to keep ids_[i] matched to requests_[i]. nextId_ runs on: if
// request 3 is still open when the list is cleared, the next one gets 4, and markEnded(3) finds
// nothing instead of closing the wrong record.
void PrintServiceDouble::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    ids_.clear();
}

namespace {

// Whether the client's end of a loopback connection to `serverPort` from `clientPort` is still
// open, read from the kernel's table of IPv4 TCP sockets: once the client has closed, the
// server's socket sits in CLOSE_WAIT, or is gone. Without the table the answer is "open".
bool clientStillConnected(int serverPort, int clientPort) {
    std::ifstream table("/proc/net/tcp");
    if (!table) {
        return true;
    }
    std::string line;
    std::getline(table, line);  // header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const auto localColon = local.find(':');
        const auto remoteColon = remote.find(':');
        if (localColon == std::string::npos || remoteColon == std::string::npos) {
            continue;
        }
        // The port follows the colon in hexadecimal: "1F90" is 8080.
        const int localPort = std::stoi(local.substr(localColon + 1), nullptr, 16);
        const int remotePort = std::stoi(remote.substr(remoteColon + 1), nullptr, 16);
        // A loopback connection has a row for each end. Requiring the server's port on the local
        // side picks the server's socket, whose state tells whether the client has closed.
        if (localPort != serverPort || remotePort != clientPort) {
            continue;
        }
        return state == "01";  // ESTABLISHED
    }
    return false;
}

}  // namespace

PrintServiceDouble::HoldEnd PrintServiceDouble::holdAnswer(const httplib::Request& request,
                                                           std::chrono::milliseconds delay,
                                                           bool untilStopped) {
    constexpr std::chrono::milliseconds kWatchStep{10};
    const auto until = std::chrono::steady_clock::now() + delay;
    std::unique_lock lock(mutex_);
    // Each pass tests for stop, then for elapsed time, then for the client, and sleeps at most one
    // step. With a delay of 25 ms the passes fall at about 0, 10, 20 and 25 ms. A client that
    // leaves just as the time runs out therefore counts as Elapsed.
    for (;;) {
        if (stopping_) {
            return HoldEnd::Stopped;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!untilStopped && now >= until) {
            return HoldEnd::Elapsed;
        }
        // The table is read without the lock so that other handlers and the setters need not wait
        // for file access. A stop raised meanwhile is caught by the predicate of the wait below.
        lock.unlock();
        const bool connected = clientStillConnected(port_, request.remote_port);
        lock.lock();
        if (!connected) {
            return HoldEnd::ClientLeft;
        }
        const auto next = untilStopped ? now + kWatchStep : std::min(until, now + kWatchStep);
        stopped_.wait_until(lock, next, [this] { return stopping_; });
    }
}

void PrintServiceDouble::markEnded(std::size_t id, bool clientLeft) {
    {
        std::lock_guard lock(mutex_);
        // The record is looked up by id because its position may have changed, or the record gone,
        // since handle() stored it.
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            if (ids_[i] == id) {
                requests_[i].ended = std::chrono::steady_clock::now();
                requests_[i].clientLeft = clientLeft;
            }
        }
    }
    ended_.notify_all();
}

// With no records the condition holds at once, so a call made before the request arrives returns
// true without waiting. clearRequests() does not notify; a wait in progress notices the emptied
// list at the next markEnded() or at the limit.
bool PrintServiceDouble::waitUntilAllEnded(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, limit, [this] {
        return std::all_of(requests_.begin(), requests_.end(), [](const RecordedRequest& request) {
            return request.ended.has_value();
        });
    });
}

void PrintServiceDouble::handle(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest record;
    record.method = request.method;
    record.path = request.path;
    record.target = request.target;
    // The query is cut from the raw target and stays encoded: "/Login?a=x%20y" gives "a=x%20y",
    // which queryParam() decodes later.
    const auto question = request.target.find('?');
    if (question != std::string::npos) {
        record.query = request.target.substr(question + 1);
    }
    record.headers = request.headers;
    record.body = request.body;
    record.received = std::chrono::steady_clock::now();

    std::optional<Answer> fixed;
    std::size_t id = 0;
    {
        // Storing the record and copying the fixed answer share one lock, so the answer used is
        // the one set at the moment the request was recorded. The copy lets the hold below run
        // while a test changes answers_.
        std::lock_guard lock(mutex_);
        id = nextId_++;
        requests_.push_back(record);
        ids_.push_back(id);
        if (const auto found = answers_.find(record.path); found != answers_.end()) {
            fixed = found->second;
        }
    }
    // Must run after the lock above is released, since builtIn() and markEnded() lock the same
    // non-recursive mutex.
    if (!fixed) {
        builtIn(record, response);
        markEnded(id, false);
        return;
    }
    if (fixed->never || fixed->delay.count() > 0) {
        const HoldEnd end = holdAnswer(request, fixed->delay, fixed->never);
        // Stop and client departure both skip the fixed answer, but only the departure is recorded
        // as clientLeft.
        if (end != HoldEnd::Elapsed) {
            response.status = 503;
            markEnded(id, end == HoldEnd::ClientLeft);
            return;
        }
    }
    // The exchange counts as ended before httplib writes the response, which happens after this
    // handler returns. A test released by waitUntilAllEnded() may thus run before the client has
    // the answer.
    markEnded(id, false);
    response.status = fixed->status;
    if (!fixed->location.empty()) {
        response.set_header("Location", fixed->location);
    }
    response.set_content(fixed->body, fixed->contentType.c_str());
}

// Holds the mutex throughout because the branches read the scenario fields, so nothing here may
// call a method that locks it again.
void PrintServiceDouble::builtIn(const RecordedRequest& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    const std::string& path = request.path;
    if (path == "/Login") {
        response.set_content("<html><body>Print service login</body></html>", "text/html");
        return;
    }
    if (path == "/GetCorpInfoByDriver") {
        const auto corp = request.queryParam("corp_name").value_or("");
        answerJson(response, {{"app_id", "app-" + corp},
                              {"app_secret", "secret"},
                              {"token", "token"},
                              {"corp_id", "corp"},
                              {"corp_secret", "corp-secret"}});
        return;
    }
    if (path == "/QRCodeLogin") {
        const std::string target = qr_.redirectTarget.empty()
                                       ? "/dingtalk/callback?code=" + qr_.code + "&state=STATE"
                                       : qr_.redirectTarget;
        const json targetText = target;  // a safe JavaScript string literal
        response.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>QR login</title></head>"
            "<body><p>Scan the code with the DingTalk app.</p><script>setTimeout(function(){"
            "window.location.href=" +
                targetText.dump() + ";}," + std::to_string(qr_.delay.count()) +
                ");</script></body></html>",
            "text/html");
        return;
    }
    if (path == "/dingtalk/callback") {
        response.set_content("<html><body>Signed in.</body></html>", "text/html");
        return;
    }
    if (path == "/getUidByCode") {
        // With exceptions off, a malformed body parses to a discarded value. That is not an
        // object, so it is answered as an invalid accesskey and value(), which throws on
        // non-objects, is not reached.
        json body = json::parse(request.body, nullptr, false);
        if (!body.is_object() || body.value("accesskey", "") != options_.uidByCodeAccessKey) {
            answerJson(response, {{"errcode", 40001}, {"errmsg", "invalid accesskey"}});
        } else if (body.value("dcode", "") != qr_.code) {
            answerJson(response, {{"errcode", 40078}, {"errmsg", "invalid code"}});
        } else {
            answerJson(
                response,
                {{"errcode", 0},
                 {"data", {{"userid", qr_.userid}, {"name", qr_.name}, {"email", qr_.email}}}});
        }
        return;
    }
    if (path == "/Share/UserLogin" || path == "/bantorUserLogin") {
        // The key stays optional: a missing field equals no string and is refused like a wrong
        // one. The key is judged before the user, so a bad key with an unknown user gives 403, not
        // 404.
        const auto key = request.formParam("accesskey");
        const auto uid = request.formParam("UserPincode").value_or("");
        const bool known = knownPrintUIDs_.empty()
                               ? !uid.empty()
                               : std::find(knownPrintUIDs_.begin(), knownPrintUIDs_.end(), uid) !=
                                     knownPrintUIDs_.end();
        if (key != options_.userLoginAccessKey) {
            answerJson(response, {{"code", 403}, {"msg", "invalid accesskey"}});
        } else if (!known) {
            answerJson(response, {{"code", 404}, {"msg", "unknown user"}});
        } else if (path == "/Share/UserLogin") {
            // Without setDistributedServer() the double names itself, with the port as text:
            // listening on 51234 gives "51234".
            answerJson(response,
                       {{"code", 200},
                        {"msg", "success"},
                        {"data",
                         {{"ServerIP", distributedIP_.value_or(json(options_.host))},
                          {"Port", distributedPort_.value_or(json(std::to_string(port_)))}}}});
        } else {
            answerJson(response, {{"code", 200},
                                  {"msg", "success"},
                                  {"data", {{"Name", "User " + uid}, {"Account", uid}}}});
        }
        return;
    }
    // This is the one built-in answer whose HTTP status is not 200.
    response.status = 404;
    response.set_content("{\"code\":404,\"msg\":\"not found\"}", "application/json");
}

}  // namespace velquin::doubles
