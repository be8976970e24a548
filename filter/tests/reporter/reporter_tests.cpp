// The supply and state reporter against a real peer on the side channel: the test backend
// program, started with its descriptor 4 on one end of a socket pair whose other end is this
// process's descriptor 4, answering from a scenario file.
#include "JobInfo.h"
#include "ReportLevels.h"
#include "ReporterSteps.h"
#include "TestSupport.h"

#include <cups/sidechannel.h>
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using strandle_test::linesOf;
using strandle_test::readFile;
using strandle_test::StderrCapture;
using strandle_test::TempDir;

// ---- Allocations that fail on demand ----
//
// operator new of the thread that armed the failure refuses every allocation after the
// allowed number; other threads (the reporter) allocate as usual.
thread_local long t_allocations_left = -1;  // -1: never refuse
thread_local long t_allocations_refused = 0;

void* allocate(std::size_t size) {
    if (t_allocations_left == 0) {
        ++t_allocations_refused;
        throw std::bad_alloc();
    }
    if (t_allocations_left > 0) {
        --t_allocations_left;
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void* allocateNoThrow(std::size_t size) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateNoThrow(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace {

// Arms the failure for the current thread while it lives.
class FailingAllocations {
  public:
    explicit FailingAllocations(long allowed) {
        t_allocations_refused = 0;
        t_allocations_left = allowed;
    }
    ~FailingAllocations() { stop(); }
    void stop() { t_allocations_left = -1; }
    long refused() const { return t_allocations_refused; }
};

const std::string kLevelOID = ".1.3.6.1.4.1." STRANDLE_ENTERPRISE_NUMBER ".3.2.1.2.24.1.1.5";
const std::string kStateOID = ".1.3.6.1.2.1.25.3.5.1.2.1";

std::string levelOID(int n) {
    return kLevelOID + "." + std::to_string(n);
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// The test backend as the peer on descriptor 4. Ends when the object goes: its job input
// is closed, it finishes, and descriptor 4 is closed again.
class SideChannelPeer {
  public:
    SideChannelPeer(const fs::path& dir, const std::string& scenario) : dir_(dir) {
        std::ofstream(dir_ / "reporter.scenario") << scenario;
        const int backend_end = strandle_test::openSideChannelPair();
        int input[2];
        if (pipe2(input, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            close(backend_end);
            return;
        }
        // Away from the standard descriptors, which are about to be rearranged.
        for (int& fd : input) {
            fd = strandle_test::moveAboveLowDescriptors(fd);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, backend_end, 4);
        std::vector<std::string> env_text = {"TESTBACKEND_DIR=" + dir_.string(),
                                             "PRINTER=reporter"};
        for (char** e = environ; *e != nullptr; ++e) {
            env_text.emplace_back(*e);
        }
        std::vector<char*> env;
        for (std::string& e : env_text) {
            env.push_back(e.data());
        }
        env.push_back(nullptr);
        const char* args[] = {"testbackend", "1", "user", "title", "1", "", nullptr};
        if (posix_spawn(&pid_, TESTBACKEND_PATH, &actions, nullptr, const_cast<char**>(args),
                        env.data()) != 0) {
            ADD_FAILURE() << "cannot start " << TESTBACKEND_PATH;
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(backend_end);
        job_input_ = input[1];
    }

    ~SideChannelPeer() {
        close(job_input_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        close(4);
    }

    // The requests the backend received: "command OID".
    std::vector<std::string> requests() const {
        return linesOf(readFile(dir_ / "reporter.requests"));
    }

  private:
    fs::path dir_;
    pid_t pid_ = -1;
    int job_input_ = -1;
};

using PpdHandle = std::unique_ptr<ppd_file_t, decltype(&ppdClose)>;

const char* kPpdHeader = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "REPORTER.PPD"
*Manufacturer: "Test"
*Product: "(Test)"
*ModelName: "Reporter Test"
*ShortNickName: "Reporter Test"
*NickName: "Reporter Test"
*PSVersion: "(3010.000) 0"
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "@PJL SET PAPER=A4"
*PageSize Letter/Letter: "@PJL SET PAPER=LETTER"
*CloseUI: *PageSize
)PPD";

const char* kColourMarkers = R"PPD(*ColorDevice: True
*KVMarkerTypes: toner
*cupsMarkerName 0/Cyan Toner: "#00FFFF"
*cupsMarkerName 1/Magenta Toner: "#FF00FF"
*cupsMarkerName 2/Yellow Toner: "#FFFF00"
*cupsMarkerName 3/Black Toner: "#000000"
)PPD";

const char* kMonoMarkers = R"PPD(*ColorDevice: False
*KVMarkerTypes: toner
*cupsMarkerName 0/Black Toner: "#000000"
)PPD";

PpdHandle openPpd(const fs::path& dir, const std::string& body) {
    const fs::path file = dir / "test.ppd";
    std::ofstream(file) << kPpdHeader << body;
    return PpdHandle(ppdOpenFile(file.c_str()), &ppdClose);
}

class Reporter : public ::testing::Test {
  protected:
    void SetUp() override { unsetenv("DEVICE_URI"); }
    void TearDown() override { unsetenv("DEVICE_URI"); }

    TempDir dir_;
    StateReport state_;
    char* argv_[7] = {const_cast<char*>("strandle"),
                      const_cast<char*>("1"),
                      const_cast<char*>("user"),
                      const_cast<char*>("title"),
                      const_cast<char*>("1"),
                      const_cast<char*>("PageSize=Letter"),
                      nullptr};
};

// ---- Descriptions read from the PPD ----

TEST_F(Reporter, ColourTypeFollowsColorDevice) {
    struct Case {
        const char* line;
        int expected;
    } cases[] = {{"*ColorDevice: True\n", kColorTypeColor},
                 {"*ColorDevice: true\n", kColorTypeColor},
                 {"*ColorDevice: False\n", kColorTypeMono},
                 {"*ColorDevice: Yes\n", kColorTypeMono},
                 {"", kColorTypeUnknown}};
    for (const Case& c : cases) {
        PpdHandle ppd = openPpd(dir_.path(), c.line);
        ASSERT_TRUE(ppd) << c.line;
        EXPECT_EQ(GetColorType(ppd.get()), c.expected) << c.line;
    }
    EXPECT_EQ(GetColorType(nullptr), kColorTypeUnknown);
}

TEST_F(Reporter, SupplyDescriptionsComeFromThePpd) {
    PpdHandle colour = openPpd(dir_.path(), kColourMarkers);
    SupplyInfo info{};
    ASSERT_EQ(GetSupplyInfoFromPPD(colour.get(), kColorTypeColor, &info), 1);
    EXPECT_STREQ(info.colors[2], "#FFFF00");
    EXPECT_STREQ(info.names[2], "Yellow Toner");
    EXPECT_STREQ(info.types[3], "toner");

    PpdHandle mono = openPpd(dir_.path(), kMonoMarkers);
    SupplyInfo mono_info{};
    ASSERT_EQ(GetSupplyInfoFromPPD(mono.get(), kColorTypeMono, &mono_info), 1);
    EXPECT_STREQ(mono_info.names[0], "Black Toner");
    EXPECT_EQ(mono_info.types[1], nullptr);

    struct Case {
        const char* body;
        int color_type;
    } incomplete[] = {
        {"*ColorDevice: True\n*KVMarkerTypes: toner\n*cupsMarkerName 0/C: \"#00FFFF\"\n",
         kColorTypeColor},
        {"*ColorDevice: False\n*cupsMarkerName 0/K: \"#000000\"\n", kColorTypeMono},
        {"*ColorDevice: False\n*KVMarkerTypes: toner\n*cupsMarkerName 1/K: \"#000000\"\n",
         kColorTypeMono},
        {kMonoMarkers, kColorTypeUnknown},
    };
    for (const Case& c : incomplete) {
        PpdHandle ppd = openPpd(dir_.path(), c.body);
        SupplyInfo empty{};
        EXPECT_EQ(GetSupplyInfoFromPPD(ppd.get(), c.color_type, &empty), 0) << c.body;
    }
    EXPECT_EQ(GetSupplyInfoFromPPD(nullptr, kColorTypeMono, &info), 0);
}

TEST_F(Reporter, PeriodComesFromTheSchemeOfTheDeviceUri) {
    struct Case {
        const char* uri;
        const char* line;
        int expected;
    } cases[] = {
        {"usb://Korvane/M1", "*KVSupplyLevelCycleTime usb: \"10\"\n", 10},
        {"usb://Korvane/M1", "*KVSupplyLevelCycleTime usb: \"10s\"\n", kDefaultCycleTime},
        {"usb://Korvane/M1", "*KVSupplyLevelCycleTime usb: \"0\"\n", 0},
        {"usb://Korvane/M1", "*KVSupplyLevelCycleTime usb: \"-5\"\n", kDefaultCycleTime},
        {"usb://Korvane/M1", "*KVSupplyLevelCycleTime usb: \"\"\n", kDefaultCycleTime},
        {"usb://Korvane/M1", "*KVSupplyLevelCycleTime socket: \"7\"\n", kDefaultCycleTime},
        {"quorrel:/", "*KVSupplyLevelCycleTime quorrel: \"60\"\n", 60},
        {"socket://10.0.0.9:9100", "*KVSupplyLevelCycleTime socket: \"7\"\n", 7},
        {"no scheme here", "*KVSupplyLevelCycleTime socket: \"7\"\n", kDefaultCycleTime},
        {nullptr, "*KVSupplyLevelCycleTime usb: \"10\"\n", kDefaultCycleTime},
    };
    for (const Case& c : cases) {
        if (c.uri != nullptr) {
            setenv("DEVICE_URI", c.uri, 1);
        } else {
            unsetenv("DEVICE_URI");
        }
        PpdHandle ppd = openPpd(dir_.path(), c.line);
        EXPECT_EQ(GetThreadCycleTime(ppd.get(), argv_), c.expected) << c.uri << " " << c.line;
    }
    EXPECT_EQ(GetThreadCycleTime(nullptr, argv_), kDefaultCycleTime);
}

TEST_F(Reporter, DeviceTypeFromTheUriWhichIsLoggedWithoutCredentials) {
    struct Case {
        const char* uri;
        int expected;
    } cases[] = {{"usb://Korvane/M1?serial=1", kDeviceTypeUSB},
                 {"USB://Korvane/M1", kDeviceTypeUSB},
                 {"quorrel:/", kDeviceTypeNetwork},
                 {"usbx://Korvane", kDeviceTypeNetwork}};
    for (const Case& c : cases) {
        setenv("DEVICE_URI", c.uri, 1);
        EXPECT_EQ(GetDeviceType(argv_), c.expected) << c.uri;
    }
    unsetenv("DEVICE_URI");
    EXPECT_EQ(GetDeviceType(argv_), kDeviceTypeNone);

    setenv("DEVICE_URI", "socket://alice:s3cret@printer.example:9100/queue?x=1", 1);
    std::string logged;
    {
        StderrCapture capture(dir_.path() / "stderr");
        EXPECT_EQ(GetDeviceType(argv_), kDeviceTypeNetwork);
        logged = capture.text();
    }
    EXPECT_NE(logged.find("GetDeviceTypr: device type = socket://printer.example:9100/queue?x=1"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("s3cret"), std::string::npos);
    EXPECT_EQ(logged.find("alice"), std::string::npos);
}

// libcups' own split of a URI: its user info and what else it names.
struct UriParts {
    int status = 0;
    std::string scheme, userinfo, host, resource;
    int port = 0;
};

UriParts splitUri(const char* uri) {
    char scheme[64] = "", userinfo[256] = "", host[256] = "", resource[1024] = "";
    UriParts parts;
    parts.status = httpSeparateURI(HTTP_URI_CODING_NONE, uri, scheme, sizeof(scheme), userinfo,
                                   sizeof(userinfo), host, sizeof(host), &parts.port, resource,
                                   sizeof(resource));
    parts.scheme = scheme;
    parts.userinfo = userinfo;
    parts.host = host;
    parts.resource = resource;
    return parts;
}

TEST_F(Reporter, UriUserInfoIsRemovedWhereLibcupsFindsIt) {
    struct Case {
        const char* uri;
        const char* shown;
    } cases[] = {
        {"ipp://bob:pw@host/printers/q", "ipp://host/printers/q"},
        {"ipp://bob@host", "ipp://host"},
        // the authority ends at "/" only: "?" and "#" may stand in a password
        {"ipp://bob:pa#ss@printer.example/ipp/print", "ipp://printer.example/ipp/print"},
        {"socket://bob:pa?ss@10.0.0.5:9100", "socket://10.0.0.5:9100"},
        {"ipp://bob:p?a#s@host:631/q?x=1#y", "ipp://host:631/q?x=1#y"},
        {"ipps://%62ob:pw@[::1]:631/q", "ipps://[::1]:631/q"},
        {"ipp://host/path@not-a-user", "ipp://host/path@not-a-user"},
        {"ipp://host?x=a@b/c", "ipp://b/c"},
        {"ipp://a:b@c@host:631/x", "ipp://host:631/x"},
        // libcups: user "bob:", host "pa", query "?ss@//"; up to the last "@" goes (found by
        // fuzzing: more than libcups' user info)
        {"ipp://bob:@pa?ss@//", "ipp:////"},
        {"quorrel:/", "quorrel:/"},
        {"quorrel:bob:pw@host", "quorrel:bob:pw@host"},
        // without a scheme libcups still reads an authority after a leading "//"
        {"//bob:pw@host/q", "//host/q"},
        {"/x://bob@host", "/x://bob@host"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char shown[256];
        uriWithoutUserInfo(c.uri, shown, sizeof(shown));
        EXPECT_STREQ(shown, c.shown) << c.uri;

        // Where libcups accepts the URI, it finds no user info in what is logged and the
        // same scheme, host, port and resource as in the URI.
        const UriParts original = splitUri(c.uri);
        // (With several "@" in the authority more than libcups' user info goes.)
        const std::string uri = c.uri;
        const size_t start = uri.find("//");
        const std::string authority =
            start == std::string::npos
                ? ""
                : uri.substr(start + 2, uri.find('/', start + 2) - start - 2);
        const bool oneAt = std::count(authority.begin(), authority.end(), '@') <= 1;
        if (original.status >= HTTP_URI_STATUS_OK && oneAt) {
            const UriParts logged = splitUri(shown);
            EXPECT_GE(logged.status, HTTP_URI_STATUS_OK) << c.uri;
            EXPECT_EQ(logged.userinfo, "") << c.uri;
            EXPECT_EQ(logged.scheme, original.scheme) << c.uri;
            EXPECT_EQ(logged.host, original.host) << c.uri;
            EXPECT_EQ(logged.port, original.port) << c.uri;
            EXPECT_EQ(logged.resource, original.resource) << c.uri;
        }
    }
    // The two URIs the redaction once let through are ones libcups accepts.
    EXPECT_EQ(splitUri("ipp://bob:pa#ss@printer.example/ipp/print").userinfo, "bob:pa#ss");
    EXPECT_EQ(splitUri("socket://bob:pa?ss@10.0.0.5:9100").userinfo, "bob:pa?ss");
}

TEST_F(Reporter, TheSideChannelSnmpFunctionIsFoundInTheLibraryInUse) {
    EXPECT_EQ(IsAvailableRelatedAPI(), 1);
}

// ---- Supply lines ----

TEST_F(Reporter, SupplyLinesForColourAndMonochrome) {
    PpdHandle colour = openPpd(dir_.path(), kColourMarkers);
    SupplyInfo info{};
    ASSERT_EQ(GetSupplyInfoFromPPD(colour.get(), kColorTypeColor, &info), 1);
    info.levels[0] = 90;
    info.levels[1] = -100;
    info.levels[2] = 0;
    info.levels[3] = -1;
    std::vector<std::string> lines;
    {
        StderrCapture capture(dir_.path() / "stderr");
        SendSupplyInfo(&info, kColorTypeColor);
        lines = capture.lines();
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "ATTR: marker-colors=#00FFFF,#FF00FF,#FFFF00,#000000",
                  "ATTR: marker-names=\"Cyan Toner\",\"Magenta Toner\",\"Yellow "
                  "Toner\",\"Black Toner\"",
                  "ATTR: marker-types=toner,toner,toner,toner", "ATTR: marker-levels=90,10,0,-1"}));
    EXPECT_EQ(info.levels[1], 10);

    PpdHandle mono = openPpd(dir_.path(), kMonoMarkers);
    SupplyInfo mono_info{};
    ASSERT_EQ(GetSupplyInfoFromPPD(mono.get(), kColorTypeMono, &mono_info), 1);
    mono_info.levels[0] = -100;
    {
        StderrCapture capture(dir_.path() / "stderr");
        SendSupplyInfo(&mono_info, kColorTypeMono);
        SendSupplyInfo(&mono_info, kColorTypeUnknown);
        lines = capture.lines();
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "ATTR: marker-colors=#000000", "ATTR: marker-names=\"Black Toner\"",
                         "ATTR: marker-types=toner", "ATTR: marker-levels=10"}));
}

// ---- Network printers: SNMP through the backend ----

std::string colourLevels(const char* l1, const char* l2, const char* l3, const char* l4) {
    return "snmp " + levelOID(1) + " int " + l1 + "\n" + "snmp " + levelOID(2) + " int " + l2 +
           "\n" + "snmp " + levelOID(3) + " int " + l3 + "\n" + "snmp " + levelOID(4) + " int " +
           l4 + "\n";
}

std::vector<std::string> allStates(const std::string& set) {
    std::vector<std::string> lines;
    for (const PrinterState& row : printer_states) {
        lines.push_back(std::string("STATE: ") + (row.keyword == set ? "+" : "-") + row.keyword);
    }
    return lines;
}

TEST_F(Reporter, FirstStateReportListsEveryKeywordThenOnlyChanges) {
    state_.queryPrinterState = true;
    SupplyInfo info{};
    {
        SideChannelPeer peer(dir_.path(), colourLevels("90", "80", "-100", "40") + "snmp " +
                                              kStateOID + " hex 0080\n");
        StderrCapture capture(dir_.path() / "stderr");
        EXPECT_EQ(GetSupplyInfoBySNMP(&info, &state_, kColorTypeColor, 5.0), 1);
        EXPECT_EQ(capture.lines(), allStates("input-tray-missing-warning"));
        EXPECT_EQ(GetSupplyInfoBySNMP(&info, &state_, kColorTypeColor, 5.0), 1);
        EXPECT_EQ(capture.lines().size(), 11u) << "an unchanged state writes no STATE lines";
        EXPECT_EQ(peer.requests().size(), 10u);
    }
    EXPECT_EQ(state_.lastState, 0x0080);
    EXPECT_EQ((std::vector<int>(info.levels, info.levels + 4)),
              (std::vector<int>{90, 80, -100, 40}));

    SideChannelPeer peer(dir_.path(),
                         colourLevels("1", "2", "3", "4") + "snmp " + kStateOID + " hex 0880\n");
    StderrCapture capture(dir_.path() / "stderr");
    EXPECT_EQ(GetSupplyInfoBySNMP(&info, &state_, kColorTypeColor, 5.0), 1);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"STATE: +door-open-report"}));
}

TEST_F(Reporter, StateAnswersOfEveryLength) {
    struct Case {
        const char* octets;
        int result;
        std::vector<std::string> lines;
    } cases[] = {
        {"4000", 1, allStates("media-empty-warning")},
        {"20", 1, allStates("toner-low-report")},
        {"008001", 1, allStates("input-tray-missing-warning")},
        // no octet at all: all clear, and the levels are still reported
        {"-", 1, allStates("")},
    };
    for (const Case& c : cases) {
        state_.lastState = -1;
        state_.queryPrinterState = true;
        SupplyInfo info{};
        SideChannelPeer peer(dir_.path(), "snmp " + levelOID(1) + " int 50\nsnmp " + kStateOID +
                                              " hex " + c.octets + "\n");
        StderrCapture capture(dir_.path() / "stderr");
        EXPECT_EQ(GetSupplyInfoBySNMP(&info, &state_, kColorTypeMono, 5.0), c.result) << c.octets;
        EXPECT_EQ(capture.lines(), c.lines) << c.octets;
        EXPECT_EQ(info.levels[0], 50) << c.octets;
    }
    EXPECT_EQ(state_.lastState, 0) << "the empty answer was the last one";
}

TEST_F(Reporter, WithoutStateQueriesOnlyLevelsAreAsked) {
    state_.queryPrinterState = false;
    SupplyInfo info{};
    SideChannelPeer peer(dir_.path(),
                         colourLevels("5", "6", "7", "8") + "snmp " + kStateOID + " hex 0080\n");
    StderrCapture capture(dir_.path() / "stderr");
    EXPECT_EQ(GetSupplyInfoBySNMP(&info, &state_, kColorTypeColor, 5.0), 1);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(peer.requests(), (std::vector<std::string>{"6 " + levelOID(1), "6 " + levelOID(2),
                                                         "6 " + levelOID(3), "6 " + levelOID(4)}));
}

// The line a marker-level answer that is no level gives, once per marker.
std::string notALevel(int n) {
    return "DEBUG: The printer's answer for the marker level " + levelOID(n) +
           " is not a level; the levels are not reported";
}

TEST_F(Reporter, MalformedOrFailedSnmpAnswers) {
    const std::string too_long(1500, '7');
    struct Case {
        std::string scenario;
        int result;
        std::vector<std::string> lines;
    } cases[] = {
        {"snmp " + levelOID(1) + " status 7\n",
         7,
         {"DEBUG: Get Supply-Info request failed with status: 7"}},
        {"snmp " + levelOID(1) + " int abc\n", 0, {notALevel(1)}},
        {"snmp " + levelOID(1) + " int 12abc\n", 0, {notALevel(1)}},
        {"snmp " + levelOID(1) + " int \n", 0, {notALevel(1)}},
        {"snmp " + levelOID(1) + " int 250\n", 0, {notALevel(1)}},
        {"snmp " + levelOID(1) + " int 99999999999999999999\n", 0, {notALevel(1)}},
        {"snmp " + levelOID(1) + " text " + too_long + "\n",
         CUPS_SC_STATUS_TOO_BIG,
         {"DEBUG: Get Supply-Info request failed with status: 6"}},
        {"snmp " + levelOID(1) + " payload -\n",
         CUPS_SC_STATUS_BAD_MESSAGE,
         {"DEBUG: Get Supply-Info request failed with status: 5"}},
        {"snmp " + levelOID(1) + " payload 3132\n",
         CUPS_SC_STATUS_BAD_MESSAGE,
         {"DEBUG: Get Supply-Info request failed with status: 5"}},
        // an answer naming another object is not taken for this one
        {"snmp " + levelOID(1) + " payload 2e312e3200" + "3130\n",
         CUPS_SC_STATUS_TIMEOUT,
         {"DEBUG: Get Supply-Info request failed with status: 3"}},
        // a failed state request drops the cycle silently
        {"snmp " + levelOID(1) + " int 50\nsnmp " + kStateOID + " status 2\n", 0, {}},
    };
    for (const Case& c : cases) {
        state_ = StateReport{};
        state_.queryPrinterState = true;
        SupplyInfo info{};
        SideChannelPeer peer(dir_.path(), c.scenario);
        StderrCapture capture(dir_.path() / "stderr");
        EXPECT_EQ(GetSupplyInfoBySNMP(&info, &state_, kColorTypeMono, 0.5), c.result) << c.scenario;
        EXPECT_EQ(capture.lines(), c.lines) << c.scenario;
    }
    EXPECT_EQ(state_.lastState, -1);
}

TEST_F(Reporter, ALateAnswerIsNotTakenForTheNextRequest) {
    SupplyInfo info{};
    SideChannelPeer peer(dir_.path(), "device-id RTN:b/11;\ndevice-id RTN:b/22;\ndelay-ms 700\n");
    EXPECT_EQ(GetSupplyInfoByUSB(&info, kColorTypeMono, 0.3), CUPS_SC_STATUS_TIMEOUT);
    pollfd late{4, POLLIN, 0};
    ASSERT_EQ(poll(&late, 1, 10000), 1) << "the late answer arrives";
    EXPECT_EQ(GetSupplyInfoByUSB(&info, kColorTypeMono, 2.0), 1);
    EXPECT_EQ(info.levels[0], 22);
}

// ---- USB printers: the device ID ----

TEST_F(Reporter, LevelsFromTheDeviceId) {
    struct Case {
        const char* device_id;
        int color_type;
        int result;
        std::vector<int> levels;
        std::vector<std::string> lines;
    } cases[] = {
        {"MFG:Korvane;MDL:C1;RTN:a/90,80,-100,40;CMD:PJL;",
         kColorTypeColor,
         1,
         {90, 80, -100, 40},
         {}},
        {"MFG:Korvane;RTN:b/55;", kColorTypeMono, 1, {55, 0, 0, 0}, {}},
        {"MFG:Korvane;RTN:b/55", kColorTypeMono, 1, {55, 0, 0, 0}, {}},
        {"MFG:Korvane;MDL:C1;",
         kColorTypeColor,
         0,
         {0, 0, 0, 0},
         {"DEBUG: Unexpected Device-ID format"}},
        {"MFG:Korvane;RTN:abc;", kColorTypeColor, 0, {0, 0, 0, 0}, {}},
        {"MFG:Korvane;RTN:;x/1,2,3,4;", kColorTypeColor, 0, {0, 0, 0, 0}, {}},
        {"RTN:a/x,80,70,60;", kColorTypeColor, 0, {0, 0, 0, 0}, {}},
        {"RTN:a/90,80;", kColorTypeColor, 0, {90, 80, 0, 0}, {}},
        {"RTN:a/90,80,70,60,50;", kColorTypeColor, 1, {90, 80, 70, 60}, {}},
        // read as "%d,%d,%d,%d": blanks before a number are skipped, a sign is read, and the
        // text after a number's digits ends that number
        {"RTN:a/90, 80,\t70,  60;", kColorTypeColor, 1, {90, 80, 70, 60}, {}},
        {"RTN:a/ +90,-5,070,60 ;", kColorTypeColor, 1, {90, -5, 70, 60}, {}},
        {"RTN:b/60%;", kColorTypeMono, 1, {60, 0, 0, 0}, {}},
        {"RTN:b/ 60 % left;", kColorTypeMono, 1, {60, 0, 0, 0}, {}},
        {"RTN:a/90%,80,70,60;", kColorTypeColor, 0, {90, 0, 0, 0}, {}},
        // a blank before the comma ends the list
        {"RTN:a/90 ,80,70,60;", kColorTypeColor, 0, {90, 0, 0, 0}, {}},
        {"RTN:a/-,80,70,60;", kColorTypeColor, 0, {0, 0, 0, 0}, {}},
        // an integer outside -100..100 is read over but not taken
        {"RTN:a/250,80,70,60;", kColorTypeColor, 0, {0, 80, 70, 60}, {}},
        {"RTN:b/99999999999999999999999;", kColorTypeMono, 0, {0, 0, 0, 0}, {}},
        {"RTN:b/-101;", kColorTypeMono, 0, {0, 0, 0, 0}, {}},
        {"RTN:b/-100;", kColorTypeMono, 1, {-100, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SupplyInfo info{};
        SideChannelPeer peer(dir_.path(), std::string("device-id ") + c.device_id + "\n");
        StderrCapture capture(dir_.path() / "stderr");
        EXPECT_EQ(GetSupplyInfoByUSB(&info, c.color_type, 5.0), c.result) << c.device_id;
        EXPECT_EQ(std::vector<int>(info.levels, info.levels + 4), c.levels) << c.device_id;
        EXPECT_EQ(capture.lines(), c.lines) << c.device_id;
    }
}

TEST_F(Reporter, ALevelThatDoesNotParseKeepsItsLastValue) {
    SupplyInfo info{};
    {
        SideChannelPeer peer(dir_.path(), "device-id RTN:a/90,80,70,60;\n");
        EXPECT_EQ(GetSupplyInfoByUSB(&info, kColorTypeColor, 5.0), 1);
    }
    SideChannelPeer peer(dir_.path(), "device-id RTN:a/50,x,40,30;\n");
    EXPECT_EQ(GetSupplyInfoByUSB(&info, kColorTypeColor, 5.0), 1);
    EXPECT_EQ(std::vector<int>(info.levels, info.levels + 4), (std::vector<int>{50, 80, 70, 60}));
}

TEST_F(Reporter, AFailedDeviceIdRequestIsReported) {
    SupplyInfo info{};
    SideChannelPeer peer(dir_.path(), "device-id-status 7\n");
    StderrCapture capture(dir_.path() / "stderr");
    EXPECT_EQ(GetCurrentSupplyInfo(&info, &state_, kDeviceTypeUSB, kColorTypeColor), 7);
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"DEBUG: Get Supply-Info request failed with status: 7"}));
    EXPECT_EQ(GetCurrentSupplyInfo(&info, &state_, kDeviceTypeNone, kColorTypeColor), 0);
}

// ---- The reporter thread ----

class ReporterThread : public Reporter {
  protected:
    // Starts a reporter for `body` (PPD lines) with the job options of argv_, after marking
    // the PPD as the job record does.
    ReportLevelsThread* start(const std::string& body) {
        ppd_ = openPpd(dir_.path(), body);
        EXPECT_TRUE(ppd_);
        cupsFreeOptions(num_options_, options_);
        num_options_ = cupsParseOptions(argv_[5], 0, &options_);
        markJobPPD(ppd_.get(), num_options_, options_);
        return StartReportLevels(num_options_, options_, argv_, ppd_.get());
    }
    void TearDown() override {
        cupsFreeOptions(num_options_, options_);
        Reporter::TearDown();
    }
    std::string markedPageSize() {
        ppd_choice_t* choice = ppdFindMarkedChoice(ppd_.get(), "PageSize");
        return choice != nullptr ? choice->choice : "";
    }

    PpdHandle ppd_{nullptr, &ppdClose};
    int num_options_ = 0;
    cups_option_t* options_ = nullptr;
};

std::string withPeriod(const std::string& markers, const char* scheme, const char* period) {
    return markers + "*KVSupplyLevelCycleTime " + scheme + ": \"" + period + "\"\n";
}

TEST_F(ReporterThread, ColourNetworkPrinterReportsStateOnceAndLevelsEveryCycle) {
    setenv("DEVICE_URI", "quorrel:/", 1);
    SideChannelPeer peer(
        dir_.path(), colourLevels("90", "80", "-100", "40") + "snmp " + kStateOID + " hex 4000\n");
    StderrCapture capture(dir_.path() / "stderr");
    ReportLevelsThread* reporter =
        start(withPeriod(kColourMarkers, "quorrel", "1") + "*cupsSNMPSupplies: False\n");
    ASSERT_NE(reporter, nullptr);
    EXPECT_TRUE(eventually([&] { return capture.lines().size() >= 19; }, 10s));
    StopReportLevels(reporter);

    std::vector<std::string> expected = allStates("media-empty-warning");
    const std::vector<std::string> attrs = {
        "ATTR: marker-colors=#00FFFF,#FF00FF,#FFFF00,#000000",
        "ATTR: marker-names=\"Cyan Toner\",\"Magenta Toner\",\"Yellow Toner\",\"Black Toner\"",
        "ATTR: marker-types=toner,toner,toner,toner", "ATTR: marker-levels=90,80,10,40"};
    expected.insert(expected.end(), attrs.begin(), attrs.end());
    expected.insert(expected.end(), attrs.begin(), attrs.end());
    std::vector<std::string> lines = capture.lines();
    ASSERT_GE(lines.size(), expected.size());
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);
    EXPECT_NE(capture.text().find("IsAvailableRelatedAPI result = 1"), std::string::npos);
    EXPECT_EQ(markedPageSize(), "Letter") << "the job's options are marked over the defaults";
}

TEST_F(ReporterThread, SnmpSuppliesTrueMeansNoStateLines) {
    for (const char* line : {"*cupsSNMPSupplies: True\n", ""}) {
        setenv("DEVICE_URI", "quorrel:/", 1);
        SideChannelPeer peer(dir_.path(),
                             "snmp " + levelOID(1) + " int 33\nsnmp " + kStateOID + " hex 4000\n");
        StderrCapture capture(dir_.path() / "stderr");
        ReportLevelsThread* reporter = start(withPeriod(kMonoMarkers, "quorrel", "3600") + line);
        ASSERT_NE(reporter, nullptr);
        EXPECT_TRUE(eventually([&] { return capture.lines().size() >= 4; }, 10s));
        StopReportLevels(reporter);
        EXPECT_EQ(capture.lines(),
                  (std::vector<std::string>{"ATTR: marker-colors=#000000",
                                            "ATTR: marker-names=\"Black Toner\"",
                                            "ATTR: marker-types=toner", "ATTR: marker-levels=33"}))
            << line;
    }
}

TEST_F(ReporterThread, NotImplementedEndsTheReporterAndFailuresAreRetried) {
    setenv("DEVICE_URI", "quorrel:/", 1);
    {
        SideChannelPeer peer(dir_.path(), "other-status 7\n");
        ReportLevelsThread* reporter = start(withPeriod(kMonoMarkers, "quorrel", "1"));
        ASSERT_NE(reporter, nullptr);
        ASSERT_TRUE(eventually([&] { return peer.requests().size() >= 1; }, 10s));
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(peer.requests().size(), 1u) << "status 7 ends the reporter";
        StopReportLevels(reporter);
    }
    SideChannelPeer peer(dir_.path(), "other-status 2\n");
    StderrCapture capture(dir_.path() / "stderr");
    ReportLevelsThread* reporter = start(withPeriod(kMonoMarkers, "quorrel", "1"));
    ASSERT_NE(reporter, nullptr);
    EXPECT_TRUE(eventually([&] { return capture.lines().size() >= 2; }, 10s));
    StopReportLevels(reporter);
    const std::vector<std::string> lines = capture.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "DEBUG: Get Supply-Info request failed with status: 2");
    EXPECT_EQ(lines[1], lines[0]);
}

TEST_F(ReporterThread, UsbPrinterWithoutReturnCodeSaysSoEveryPeriod) {
    setenv("DEVICE_URI", "usb://Korvane/C1", 1);
    SideChannelPeer peer(dir_.path(), "device-id MFG:Korvane;MDL:C1;\n");
    StderrCapture capture(dir_.path() / "stderr");
    ReportLevelsThread* reporter = start(withPeriod(kColourMarkers, "usb", "1"));
    ASSERT_NE(reporter, nullptr);
    EXPECT_TRUE(eventually([&] { return capture.lines().size() >= 2; }, 10s));
    StopReportLevels(reporter);
    for (const std::string& line : capture.lines()) {
        EXPECT_EQ(line, "DEBUG: Unexpected Device-ID format");
    }
}

TEST_F(ReporterThread, StoppingIsPromptWhileSleepingOrWaitingForAnAnswer) {
    setenv("DEVICE_URI", "quorrel:/", 1);
    {
        // asleep in a period of an hour
        SideChannelPeer peer(dir_.path(), "snmp " + levelOID(1) + " int 33\n");
        StderrCapture capture(dir_.path() / "stderr");
        ReportLevelsThread* reporter = start(withPeriod(kMonoMarkers, "quorrel", "3600"));
        ASSERT_NE(reporter, nullptr);
        ASSERT_TRUE(eventually([&] { return capture.lines().size() >= 4; }, 10s));
        const auto begin = std::chrono::steady_clock::now();
        StopReportLevels(reporter);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
    }
    // waiting for an answer that comes after 4 seconds, within the 5-second time-out
    SideChannelPeer peer(dir_.path(), "snmp " + levelOID(1) + " int 33\ndelay-ms 4000\n");
    StderrCapture capture(dir_.path() / "stderr");
    ReportLevelsThread* reporter = start(withPeriod(kMonoMarkers, "quorrel", "3600"));
    ASSERT_NE(reporter, nullptr);
    ASSERT_TRUE(eventually([&] { return peer.requests().size() >= 1; }, 10s));
    const auto begin = std::chrono::steady_clock::now();
    StopReportLevels(reporter);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
    EXPECT_TRUE(capture.lines().empty()) << "a stopped request reports nothing";
}

// A small job is written long before the printer answers the first cycle: the stop waits for
// that cycle (a bounded time), so the job reports the levels once; a cycle that takes longer
// than the bound is given up.
TEST_F(ReporterThread, AJobFasterThanOneCycleReportsTheLevelsOnce) {
    setenv("DEVICE_URI", "quorrel:/", 1);
    {
        SideChannelPeer peer(dir_.path(), "snmp " + levelOID(1) + " int 33\ndelay-ms 300\n");
        StderrCapture capture(dir_.path() / "stderr");
        ReportLevelsThread* reporter = start(withPeriod(kMonoMarkers, "quorrel", "3600"));
        ASSERT_NE(reporter, nullptr);
        StopReportLevels(reporter);
        EXPECT_EQ(capture.lines(),
                  (std::vector<std::string>{"ATTR: marker-colors=#000000",
                                            "ATTR: marker-names=\"Black Toner\"",
                                            "ATTR: marker-types=toner", "ATTR: marker-levels=33"}));
    }
    SideChannelPeer peer(dir_.path(), "snmp " + levelOID(1) + " int 33\ndelay-ms 3000\n");
    StderrCapture capture(dir_.path() / "stderr");
    ReportLevelsThread* reporter = start(withPeriod(kMonoMarkers, "quorrel", "3600"));
    ASSERT_NE(reporter, nullptr);
    const auto begin = std::chrono::steady_clock::now();
    StopReportLevels(reporter);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(took, 900ms) << "the stop waits for the first cycle";
    EXPECT_LT(took, 1800ms) << "but only a bounded time";
    EXPECT_TRUE(capture.lines().empty());
}

// A printer without the maker's marker objects answers the level request with nothing: the
// cycle goes on to the state, so "toner empty" still reaches the scheduler, and the missing
// object is named once.
TEST_F(ReporterThread, AMissingLevelObjectStillReportsTheState) {
    setenv("DEVICE_URI", "quorrel:/", 1);
    SideChannelPeer peer(dir_.path(), "snmp " + levelOID(1) + " hex -\nsnmp " + kStateOID +
                                          " hex 1000\nsnmp " + kStateOID + " hex 1000\n");
    StderrCapture capture(dir_.path() / "stderr");
    ReportLevelsThread* reporter =
        start(withPeriod(kMonoMarkers, "quorrel", "1") + "*cupsSNMPSupplies: False\n");
    ASSERT_NE(reporter, nullptr);
    ASSERT_TRUE(eventually(
        [&] {
            const std::vector<std::string> requests = peer.requests();
            return std::count(requests.begin(), requests.end(), "6 " + kStateOID) >= 2;
        },
        10s));
    StopReportLevels(reporter);
    std::vector<std::string> expected = {notALevel(1)};
    const std::vector<std::string> states = allStates("toner-empty-warning");
    expected.insert(expected.end(), states.begin(), states.end());
    EXPECT_EQ(capture.lines(), expected);
}

TEST_F(ReporterThread, NoReporterButTheMarkingStays) {
    setenv("DEVICE_URI", "quorrel:/", 1);
    {
        SideChannelPeer peer(dir_.path(), "");
        struct Case {
            std::string body;
            const char* why;
        } cases[] = {
            {withPeriod(kMonoMarkers, "quorrel", "0"), "period 0"},
            {"*ColorDevice: False\n*cupsMarkerName 0/K: \"#000000\"\n", "no KVMarkerTypes"},
            {"*ColorDevice: True\n*KVMarkerTypes: toner\n*cupsMarkerName 0/K: \"#000000\"\n",
             "colour without four markers"},
            {"*KVMarkerTypes: toner\n*cupsMarkerName 0/K: \"#000000\"\n", "no ColorDevice"},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(start(c.body), nullptr) << c.why;
            EXPECT_EQ(markedPageSize(), "Letter") << c.why;
            cupsFreeOptions(num_options_, options_);
            num_options_ = 0;
            options_ = nullptr;
        }
        unsetenv("DEVICE_URI");
        EXPECT_EQ(start(kMonoMarkers), nullptr) << "no device URI";
        EXPECT_EQ(markedPageSize(), "Letter");
        cupsFreeOptions(num_options_, options_);
        num_options_ = 0;
        options_ = nullptr;
        EXPECT_TRUE(peer.requests().empty());
    }

    // descriptor 4 is not a socket: the filter run by hand
    setenv("DEVICE_URI", "quorrel:/", 1);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 4);
    close(null_fd);
    EXPECT_EQ(start(withPeriod(kMonoMarkers, "quorrel", "1")), nullptr);
    EXPECT_EQ(markedPageSize(), "Letter");
    close(4);
}

TEST_F(ReporterThread, OptionsThatParseToNothingLeaveThePpdUnmarked) {
    argv_[5] = const_cast<char*>("");
    EXPECT_EQ(start(kMonoMarkers), nullptr);
    ppd_choice_t* choice = ppdFindMarkedChoice(ppd_.get(), "PageSize");
    EXPECT_EQ(choice, nullptr);

    cups_option_t* options = nullptr;
    int num_options = cupsParseOptions("PageSize=Letter", 0, &options);
    EXPECT_EQ(StartReportLevels(num_options, options, nullptr, ppd_.get()), nullptr);
    EXPECT_EQ(StartReportLevels(num_options, options, argv_, nullptr), nullptr);
    EXPECT_EQ(ppdFindMarkedChoice(ppd_.get(), "PageSize"), nullptr);
    cupsFreeOptions(num_options, options);
    StopReportLevels(nullptr);
}

TEST_F(ReporterThread, AnEmptyStateAnswerStillReportsTheLevels) {
    setenv("DEVICE_URI", "quorrel:/", 1);
    SideChannelPeer peer(dir_.path(),
                         colourLevels("90", "80", "70", "60") + "snmp " + kStateOID + " hex -\n");
    StderrCapture capture(dir_.path() / "stderr");
    ReportLevelsThread* reporter =
        start(withPeriod(kColourMarkers, "quorrel", "3600") + "*cupsSNMPSupplies: False\n");
    ASSERT_NE(reporter, nullptr);
    EXPECT_TRUE(eventually([&] { return capture.lines().size() >= 15; }, 10s));
    StopReportLevels(reporter);
    std::vector<std::string> expected = allStates("");
    for (const char* line :
         {"ATTR: marker-colors=#00FFFF,#FF00FF,#FFFF00,#000000",
          "ATTR: marker-names=\"Cyan Toner\",\"Magenta Toner\",\"Yellow Toner\",\"Black Toner\"",
          "ATTR: marker-types=toner,toner,toner,toner", "ATTR: marker-levels=90,80,70,60"}) {
        expected.push_back(line);
    }
    EXPECT_EQ(capture.lines(), expected);
}

TEST_F(ReporterThread, OutOfMemoryAtTheStartGivesNoReporter) {
    setenv("DEVICE_URI", "quorrel:/", 1);
    SideChannelPeer peer(dir_.path(), "snmp " + levelOID(1) + " int 33\n");
    ppd_ = openPpd(dir_.path(), withPeriod(kMonoMarkers, "quorrel", "3600"));
    ASSERT_TRUE(ppd_);
    num_options_ = cupsParseOptions(argv_[5], 0, &options_);
    // The first allocation of the start fails, then the second, and so on, until the start
    // needs no more than were allowed.
    long allowed = 0;
    for (;; ++allowed) {
        ASSERT_LT(allowed, 100);
        ppdMarkDefaults(ppd_.get());
        FailingAllocations failing(allowed);
        ReportLevelsThread* reporter = StartReportLevels(num_options_, options_, argv_, ppd_.get());
        const bool refused = failing.refused() > 0;
        failing.stop();
        if (!refused) {
            EXPECT_NE(reporter, nullptr);
            StopReportLevels(reporter);
            break;
        }
        EXPECT_EQ(reporter, nullptr) << "allocation " << allowed << " refused";
        StopReportLevels(reporter);
    }
    EXPECT_GT(allowed, 0) << "the start allocates";
}

}  // namespace

int main(int argc, char** argv) {
    // The reporter's system-log lines are copied to standard error, where the tests read them.
    openlog("reporter_tests", LOG_PERROR, LOG_USER);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
