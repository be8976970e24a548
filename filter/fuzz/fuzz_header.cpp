// The job stream up to the document for any job: title, requesting user, job options (which
// also pick the PPD's choices and custom values), LANG, the scheduler's version and the copies
// argument, with the driver's own PPD. The input holds these six texts separated by NUL
// bytes, in that order; missing ones are empty.
//
// What must hold whatever the job: every line before the language switch is a PJL command;
// a quoted value holds no quote and no control byte and ends its line; no line is longer than
// the areas it is made in; the title and the user name appear as a beginning of what they
// were, without quotes and control bytes, and valid UTF-8 stays valid.
#include "InsertString.h"
#include "JobInfo.h"
#include "PrintJob.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

// The system log of the fuzzed process: the filter's diagnostics are not looked at here, and
// without a log daemon every line would cost a failed connection.
extern "C" void vsyslog(int, const char*, va_list) {}

namespace {

ppd_file_t* g_ppd = nullptr;

[[noreturn]] void fail(const char* what, std::string_view stream) {
    std::fprintf(stderr, "job header: %s\n", what);
    std::fwrite(stream.data(), 1, stream.size(), stderr);
    std::fputc('\n', stderr);
    std::abort();
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
            return false;
        }
        i += length;
    }
    return true;
}

// The text as it may stand between quotes: without quotes, control bytes and DEL.
std::string quotable(std::string_view text) {
    std::string kept;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F && c != '"') {
            kept.push_back(c);
        }
    }
    return kept;
}

// The quoted value of the line that begins with prefix (prefix ends with the opening quote).
std::string_view quotedValue(std::string_view line, std::string_view prefix) {
    return line.substr(prefix.size(), line.size() - prefix.size() - 1);
}

void checkNamedValue(std::string_view value, std::string_view given, const char* what,
                     std::string_view stream) {
    const std::string expected = quotable(given);
    if (std::string_view(expected).substr(0, value.size()) != value) {
        fail(what, stream);
    }
    if (isValidUtf8(given) && !isValidUtf8(value)) {
        fail("valid UTF-8 made invalid", stream);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_ppd = ppdOpenFile(STRANDLE_PPD_PATH);
    if (g_ppd == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", STRANDLE_PPD_PATH);
        std::abort();
    }
    unsetenv("DEVICE_URI");  // no reporter: the header is all that is fuzzed
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> fields(6);
    {
        std::size_t field = 0;
        for (std::size_t i = 0; i < size && field < fields.size(); ++i) {
            if (data[i] == 0) {
                ++field;
            } else {
                fields[field].push_back(static_cast<char>(data[i]));
            }
        }
    }
    const std::string& title = fields[0];
    const std::string& user = fields[1];
    const std::string& optionsText = fields[2];
    setenv("LANG", fields[3].c_str(), 1);
    setenv("SOFTWARE", fields[4].c_str(), 1);
    // The scheduler passes the copy count as a number.
    std::string copies;
    for (const char c : fields[5]) {
        if (c >= '0' && c <= '9') {
            copies.push_back(c);
        }
    }
    if (copies.empty()) {
        copies = "1";
    }

    std::string argvText[] = {"strandle", "1", user, title, copies, optionsText};
    char* argv[] = {argvText[0].data(),
                    argvText[1].data(),
                    argvText[2].data(),
                    argvText[3].data(),
                    argvText[4].data(),
                    argvText[5].data(),
                    nullptr};

    JobInfo job;
    job.userName = argv[2];
    job.title = argv[3];
    job.numOptions = cupsParseOptions(argv[5], 0, &job.options);
    job.ppd = g_ppd;
    // Each job starts from the PPD's defaults, as a newly opened PPD would.
    ppdMarkDefaults(g_ppd);
    markJobPPD(job.ppd, job.numOptions, job.options);

    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    char area[4096] = {};
    InsertBuffer header{std::span<char>(area, sizeof(area))};
    const bool written = writeJobHeader(&job, header, argv[4], out);
    std::fclose(out);
    const std::string stream(text, length);
    std::free(text);
    job.ppd = nullptr;  // the PPD stays open for the next job

    if (!written) {
        fail("a header insertion was not written to memory", stream);
    }

    static constexpr std::string_view kUel = "\x1b%-12345X";
    static constexpr std::string_view kSwitch = "@PJL ENTER LANGUAGE = PDF\n";
    static constexpr std::string_view kJobName = "@PJL JOB NAME=\"";
    static constexpr std::string_view kUserName = "@PJL SET USERNAME=\"";
    static constexpr std::string_view kHostLogin = "@PJL SET HOSTLOGINNAME = \"";
    if (stream.compare(0, kUel.size(), kUel) != 0) {
        fail("no universal exit first", stream);
    }
    if (stream.size() < kSwitch.size() ||
        stream.compare(stream.size() - kSwitch.size(), kSwitch.size(), kSwitch) != 0 ||
        stream.find(kSwitch) != stream.size() - kSwitch.size()) {
        fail("the language switch is not once and last", stream);
    }

    std::string_view rest = std::string_view(stream).substr(kUel.size());
    std::size_t startBlock = kUel.size();
    for (int number = 0; !rest.empty(); ++number) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = rest.substr(end + 1);
        if (line.substr(0, 5) != "@PJL ") {
            fail("a line that is not a PJL command", stream);
        }
        if (line.size() + 1 > 1023) {
            fail("a line longer than its area", stream);
        }
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) {
                fail("a control byte in a line", stream);
            }
        }
        const std::size_t quote = line.find('"');
        if (quote != std::string_view::npos &&
            (line.back() != '"' || line.size() < quote + 2 ||
             line.substr(quote + 1, line.size() - quote - 2).find('"') != std::string_view::npos)) {
            fail("a quoted value that holds a quote or does not end its line", stream);
        }
        if (number == 0) {
            if (line.substr(0, kJobName.size()) != kJobName) {
                fail("the first line is not the job name", stream);
            }
            checkNamedValue(quotedValue(line, kJobName), title, "the job name is not the title",
                            stream);
        } else if (number == 1) {
            if (line.substr(0, kUserName.size()) != kUserName) {
                fail("the second line is not the user name", stream);
            }
            checkNamedValue(quotedValue(line, kUserName), user,
                            "the user name is not the requesting user", stream);
        } else if (line.substr(0, kHostLogin.size()) == kHostLogin) {
            checkNamedValue(quotedValue(line, kHostLogin), user,
                            "the host login name is not the requesting user", stream);
        }
        if (number < 2) {
            startBlock += line.size() + 1;
        }
    }
    if (startBlock > 1023) {
        fail("a start block longer than its area", stream);
    }
    return 0;
}
