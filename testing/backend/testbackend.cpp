// A CUPS backend for tests. It stores the job it receives in a folder named by the
// environment variable TESTBACKEND_DIR and answers the filters' side-channel requests the way
// a device backend does, from a scenario file in the same folder.
//
// Files in TESTBACKEND_DIR (PRINTER is the queue name the scheduler passes):
//   PRINTER.scenario (else "scenario")  what to answer, one directive a line:
//     device-id TEXT           answer GET_DEVICE_ID with TEXT (status OK)
//     device-id-status N       answer GET_DEVICE_ID with status N and no data
//     snmp OID int|text VALUE  answer SNMP_GET for OID: OID, NUL, VALUE (status OK)
//     snmp OID hex HEX|-       answer SNMP_GET for OID: OID, NUL, the octets (- for none)
//     snmp OID status N        answer SNMP_GET for OID with status N and no data
//     snmp OID payload HEX|-   answer SNMP_GET for OID with exactly these bytes (status OK)
//     other-status N           answer anything else with status N (default 7, not implemented)
//     delay-ms N               wait N ms before every answer (a slow device)
//     hold-input N             read no job data until N requests were answered (at most 20 s)
//   A request that has several answers gets them in turn, the last one repeated.
//   PRINTER-JOBID.prn          the job's bytes, renamed into place once complete
//   PRINTER.requests           one line per request: "command OID-or-empty"
#include <cups/backend.h>
#include <cups/sidechannel.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Answer {
    cups_sc_status_t status = CUPS_SC_STATUS_NOT_IMPLEMENTED;
    std::string data;  // sent as is, may hold NUL bytes
};

struct Scenario {
    std::vector<Answer> device_id;
    std::map<std::string, std::vector<Answer>> snmp;
    cups_sc_status_t other_status = CUPS_SC_STATUS_NOT_IMPLEMENTED;
    int delay_ms = 0;
    int hold_input = 0;
};

std::string fromHex(const std::string& hex) {
    std::string out;
    if (hex == "-") {
        return out;
    }
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

std::string restOfLine(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest.front() == ' ') {
        rest.erase(0, 1);
    }
    return rest;
}

Scenario readScenario(const std::string& path) {
    Scenario s;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "device-id") {
            s.device_id.push_back({CUPS_SC_STATUS_OK, restOfLine(in)});
        } else if (word == "device-id-status") {
            int n = 0;
            in >> n;
            s.device_id.push_back({static_cast<cups_sc_status_t>(n), {}});
        } else if (word == "snmp") {
            std::string oid, kind;
            in >> oid >> kind;
            std::string value = restOfLine(in);
            std::string with_oid = oid + std::string(1, '\0');
            if (kind == "int" || kind == "text") {
                s.snmp[oid].push_back({CUPS_SC_STATUS_OK, with_oid + value});
            } else if (kind == "hex") {
                s.snmp[oid].push_back({CUPS_SC_STATUS_OK, with_oid + fromHex(value)});
            } else if (kind == "status") {
                s.snmp[oid].push_back(
                    {static_cast<cups_sc_status_t>(std::atoi(value.c_str())), {}});
            } else if (kind == "payload") {
                s.snmp[oid].push_back({CUPS_SC_STATUS_OK, fromHex(value)});
            }
        } else if (word == "other-status") {
            int n = 0;
            in >> n;
            s.other_status = static_cast<cups_sc_status_t>(n);
        } else if (word == "delay-ms") {
            in >> s.delay_ms;
        } else if (word == "hold-input") {
            in >> s.hold_input;
        }
    }
    return s;
}

std::string envOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

class SideChannelServer {
  public:
    SideChannelServer(Scenario scenario, std::string log_path)
        : scenario_(std::move(scenario)), log_path_(std::move(log_path)) {}

    void run() {
        struct stat st = {};
        if (fstat(CUPS_SC_FD, &st) != 0 || !S_ISSOCK(st.st_mode)) {
            return;
        }
        while (!stop_) {
            pollfd pfd{CUPS_SC_FD, POLLIN, 0};
            int ready = poll(&pfd, 1, 100);
            if (ready <= 0) {
                continue;
            }
            char probe = 0;
            if (recv(CUPS_SC_FD, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
                return;  // every filter has closed its end
            }
            answerOne();
        }
    }

    void stop() { stop_ = true; }

    // Waits until `count` requests were answered or the time is up.
    void waitForAnswers(int count, std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, limit, [&] { return answered_ >= count; });
    }

  private:
    void answerOne() {
        cups_sc_command_t command = CUPS_SC_CMD_NONE;
        cups_sc_status_t status = CUPS_SC_STATUS_NONE;
        char data[65540] = {};
        int datalen = sizeof(data) - 1;
        if (cupsSideChannelRead(&command, &status, data, &datalen, 1.0) != 0) {
            return;
        }
        std::string oid;
        Answer answer{scenario_.other_status, {}};
        if (command == CUPS_SC_CMD_GET_DEVICE_ID && !scenario_.device_id.empty()) {
            answer = nextOf(scenario_.device_id, "");
        } else if (command == CUPS_SC_CMD_SNMP_GET) {
            oid.assign(data, strnlen(data, static_cast<size_t>(datalen)));
            if (auto it = scenario_.snmp.find(oid); it != scenario_.snmp.end()) {
                answer = nextOf(it->second, oid);
            }
        }
        if (std::ofstream log(log_path_, std::ios::app); log) {
            log << static_cast<int>(command) << ' ' << oid << '\n';
        }
        if (scenario_.delay_ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(scenario_.delay_ms));
        }
        cupsSideChannelWrite(command, answer.status, answer.data.data(),
                             static_cast<int>(answer.data.size()), 1.0);
        {
            std::lock_guard lock(mutex_);
            ++answered_;
        }
        cv_.notify_all();
    }

    const Answer& nextOf(const std::vector<Answer>& answers, const std::string& key) {
        size_t turn = turns_[key]++;
        return answers[std::min(turn, answers.size() - 1)];
    }

    Scenario scenario_;
    std::map<std::string, size_t> turns_;
    std::string log_path_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    int answered_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    std::signal(SIGPIPE, SIG_IGN);
    if (argc == 1) {
        return CUPS_BACKEND_OK;  // nothing to discover
    }
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return CUPS_BACKEND_FAILED;
    }
    const std::string dir = envOr("TESTBACKEND_DIR", ".");
    const std::string printer = envOr("PRINTER", "printer");
    std::string scenario_path = dir + "/" + printer + ".scenario";
    if (access(scenario_path.c_str(), R_OK) != 0) {
        scenario_path = dir + "/scenario";
    }
    Scenario scenario = readScenario(scenario_path);
    const int hold = scenario.hold_input;

    SideChannelServer server(std::move(scenario), dir + "/" + printer + ".requests");
    std::thread side_channel([&] { server.run(); });
    if (hold > 0) {
        server.waitForAnswers(hold, std::chrono::seconds(20));
    }

    FILE* input = stdin;
    if (argc == 7 && (input = std::fopen(argv[6], "rb")) == nullptr) {
        std::perror("ERROR: cannot open the print file");
        server.stop();
        side_channel.join();
        return CUPS_BACKEND_FAILED;
    }
    const std::string final_path = dir + "/" + printer + "-" + argv[1] + ".prn";
    const std::string part_path = final_path + ".part";
    FILE* output = std::fopen(part_path.c_str(), "wb");
    bool ok = output != nullptr;
    char buffer[8192];
    size_t n = 0;
    while (ok && (n = std::fread(buffer, 1, sizeof(buffer), input)) > 0) {
        ok = std::fwrite(buffer, 1, n, output) == n;
    }
    ok = ok && !std::ferror(input);
    if (output != nullptr) {
        ok = std::fclose(output) == 0 && ok;
    }
    if (input != stdin) {
        std::fclose(input);
    }
    if (ok) {
        ok = std::rename(part_path.c_str(), final_path.c_str()) == 0;
    }
    server.stop();
    side_channel.join();
    if (!ok) {
        std::perror("ERROR: cannot store the job");
        return CUPS_BACKEND_FAILED;
    }
    std::fprintf(stderr, "DEBUG: testbackend stored %s\n", final_path.c_str());
    return CUPS_BACKEND_OK;
}
