#include "main.h"

#include "Exception.h"
#include "InsertString.h"
#include "JobInfo.h"
#include "ReportLevels.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

constexpr std::size_t kHeaderBufferSize = 4096;
constexpr std::size_t kCopyChunkSize = 4096;

// The document moves in 4096-byte chunks; larger stdio buffers behind both streams let the
// kernel see fewer, larger reads and writes. They live as long as the streams do.
constexpr std::size_t kStreamBufferSize = 128 * 1024;
char inputStreamBuffer[kStreamBufferSize];
char outputStreamBuffer[kStreamBufferSize];

constexpr const char* kUsage = "Usage: strandle job-id user title copies options [file]\n";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Writes the header text buffer when the insertion succeeded, then empties it. Returns false
// only when the write failed.
bool writeHeaderInsertion(const JobInfo* job, InsertBuffer& buffer, std::FILE* output) {
    bool written = true;
    if (getInsertPJL(job, &buffer, "", 0) == 0 && !buffer.empty()) {
        const std::string_view text = buffer.text();
        written = std::fwrite(text.data(), 1, text.size(), output) == text.size();
    }
    buffer.clear();
    return written;
}

// Walks the top-level groups of the PPD and writes each marked "@PJL SET" option command,
// followed by a header insertion. Returns false when an insertion could not be written.
bool writeOptionCommands(const JobInfo* job, InsertBuffer& buffer, const char* copies,
                         std::FILE* output) {
    ppd_file_t* ppd = job->ppd;
    if (ppd == nullptr) {
        return true;
    }
    for (int g = 0; g < ppd->num_groups; ++g) {
        const ppd_group_t& group = ppd->groups[g];
        writeLog(">>>>>>>>>>>>>>>>>>>>\n");
        writeLog("Group %d :\n", g);
        writeLog("%s\n", group.name);
        writeLog("%s\n", group.text);
        for (int o = 0; o < group.num_options; ++o) {
            const ppd_option_t& option = group.options[o];
            writeLog("--------------------\n");
            writeLog("Option %d :\n", o);
            writeLog("%s\n", option.keyword);
            writeLog("%s\n", option.text);
            const ppd_choice_t* choice = ppdFindMarkedChoice(ppd, option.keyword);
            if (choice == nullptr || choice->code == nullptr || *choice->code == '\0') {
                continue;
            }
            writeLog("command: %s\n", choice->code);
            if (std::strstr(choice->code, "@PJL SET") == nullptr) {
                continue;
            }
            getInsertStringForOptionPJL(job, option.keyword, choice->code, copies, output);
            if (!writeHeaderInsertion(job, buffer, output)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

void SignalHandler(int signalNumber) {
    if (signalNumber == SIGTERM) {
        _exit(1);
    }
}

int main(int argc, char* argv[]) {
    if (argc < 6) {
        std::fputs(kUsage, stderr);
        return 1;
    }

    std::FILE* input = stdin;
    std::FILE* output = stdout;
    std::setvbuf(output, outputStreamBuffer, _IOFBF, sizeof outputStreamBuffer);

    std::unique_ptr<char[]> headerArea;
    std::unique_ptr<char[]> copyBuffer;
    std::unique_ptr<std::FILE, FileCloser> inputFile;
    JobInfoPtr job;
    ReportLevelsThread* reporter = nullptr;

    auto failureExit = [&]() {
        // The message describes the system error of the failed step, whatever the clean-up
        // does to errno.
        const int systemError = errno;
        StopReportLevels(reporter);
        reporter = nullptr;
        headerArea.reset();
        copyBuffer.reset();
        inputFile.reset();
        DisposeJobInfo(job);
        errno = systemError;
        if (err_no == kErrorMemory) {
            writeError(kMemoryErrorMessage);
        } else if (err_no >= kErrorGeneral && err_no <= kErrorAbsentOption) {
            writeError(kGeneralErrorMessage);
        }
        return 1;
    };

    try {
        headerArea = std::make_unique<char[]>(kHeaderBufferSize);
    } catch (const std::bad_alloc&) {
        recordError(kErrorMemory);
        return failureExit();
    }
    InsertBuffer header{std::span<char>(headerArea.get(), kHeaderBufferSize)};

    if (argc > 6) {
        inputFile.reset(std::fopen(argv[6], "rb"));
        if (!inputFile) {
            recordError(kErrorInputOpen);
            return failureExit();
        }
        input = inputFile.get();
    }
    std::setvbuf(input, inputStreamBuffer, _IOFBF, sizeof inputStreamBuffer);

    job = CreateJobInfo(argc, argv);
    if (!job) {
        recordError(kErrorGeneral);
        return failureExit();
    }

    getClientTimeZone(job.get());

    // Also marks the PPD (its defaults, then the job's options) for everything below.
    reporter = StartReportLevels(job->numOptions, job->options, argv, job->ppd);

    try {
        copyBuffer = std::make_unique<char[]>(kCopyChunkSize);
    } catch (const std::bad_alloc&) {
        recordError(kErrorMemory);
        return failureExit();
    }

    struct sigaction action {};
    action.sa_handler = SignalHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    // A reader that goes away shows as a failed write instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    getInsertStringForStartPJL(job.get(), output);

    writeLog("adding codes for Mac PDF driver\n");

    if (!writeOptionCommands(job.get(), header, argv[4], output) ||
        !writeHeaderInsertion(job.get(), header, output)) {
        recordError(kErrorOutputWrite);
        return failureExit();
    }

    getInsertStringForPostscriptPJL(job.get(), output);

    while (!std::feof(input)) {
        const std::size_t count = std::fread(copyBuffer.get(), 1, kCopyChunkSize, input);
        if (std::ferror(input)) {
            recordError(kErrorInputRead);
            return failureExit();
        }
        if (count > 0 && std::fwrite(copyBuffer.get(), 1, count, output) != count) {
            recordError(kErrorOutputWrite);
            return failureExit();
        }
    }
    // Chunks may still sit in the output buffer: they count as written only once the kernel
    // has taken them, and the end block must not follow a document that did not arrive.
    if (std::fflush(output) != 0) {
        recordError(kErrorOutputWrite);
        return failureExit();
    }

    getInsertStringForEndPJL(job.get(), output);

    inputFile.reset();
    StopReportLevels(reporter);
    headerArea.reset();
    copyBuffer.reset();
    DisposeJobInfo(job);
    return 0;
}

#pragma GCC diagnostic pop
