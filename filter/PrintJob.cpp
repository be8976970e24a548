#include "PrintJob.h"

#include "Exception.h"
#include "ReportLevels.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <unistd.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

constexpr std::size_t kHeaderBufferSize = 4096;
constexpr std::size_t kCopyChunkSize = 4096;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A document on disk is read once from start to end: a larger read-ahead helps.
void adviseSequentialReading([[maybe_unused]] int input) {
#ifdef POSIX_FADV_SEQUENTIAL
    posix_fadvise(input, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

// The document's way from the input to the output, in chunks of at most 4096 bytes. Each chunk
// is read into one large buffer and written from where it lies: the kernel sees one large read
// and one large write per buffer, and no byte is copied on the way. Reads and writes alternate:
// every chunk read is written before the next one is read.
class DocumentCopy {
  public:
    DocumentCopy(int input, int output) : input_(input), output_(output) {
        adviseSequentialReading(input_);
    }

    // True once a read found the end of the input.
    bool atEnd() const { return atEnd_; }

    // Reads the next chunk (empty at the end of the input). False when the input failed.
    bool readChunk(std::size_t& length) {
        if (taken_ == filled_) {
            const ssize_t count =
                retryInterrupted([&] { return ::read(input_, buffer_, sizeof buffer_); });
            if (count < 0) {
                return false;
            }
            filled_ = static_cast<std::size_t>(count);
            taken_ = written_ = flushed_ = 0;
            atEnd_ = count == 0;
        }
        chunk_ = std::min(kCopyChunkSize, filled_ - taken_);
        taken_ += chunk_;
        length = chunk_;
        return true;
    }

    // Writes the chunk just read. The buffer goes to the kernel once all it holds is written.
    // False when the output failed.
    bool writeChunk() {
        written_ += chunk_;
        chunk_ = 0;
        return written_ < filled_ || flush();
    }

    // Hands every chunk written so far to the kernel. False when the output failed.
    bool flush() {
        while (flushed_ < written_) {
            const ssize_t count = retryInterrupted(
                [&] { return ::write(output_, buffer_ + flushed_, written_ - flushed_); });
            if (count <= 0) {
                if (count == 0) {
                    errno = EIO;  // an output that takes nothing would be asked forever
                }
                return false;
            }
            flushed_ += static_cast<std::size_t>(count);
        }
        return true;
    }

  private:
    template <typename Call>
    static ssize_t retryInterrupted(Call call) {
        ssize_t count = 0;
        do {
            count = call();
        } while (count < 0 && errno == EINTR);
        return count;
    }

    // Lives as long as the process: a job has one document.
    static inline char buffer_[128 * 1024];

    int input_;
    int output_;
    std::size_t filled_ = 0;   // bytes read into the buffer
    std::size_t taken_ = 0;    // end of the chunks read
    std::size_t written_ = 0;  // end of the chunks written
    std::size_t flushed_ = 0;  // end of what the kernel took
    std::size_t chunk_ = 0;    // length of the chunk read last
    bool atEnd_ = false;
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

bool writeJobHeader(const JobInfo* job, InsertBuffer& header, const char* copies,
                    std::FILE* output) {
    getInsertStringForStartPJL(job, output);
    writeLog("adding codes for Mac PDF driver\n");
    if (!writeOptionCommands(job, header, copies, output) ||
        !writeHeaderInsertion(job, header, output)) {
        return false;
    }
    getInsertStringForPostscriptPJL(job, output);
    return true;
}

int runPrintJob(int argc, char* argv[]) {
    std::FILE* input = stdin;
    std::FILE* output = stdout;
    std::unique_ptr<char[]> headerArea;
    std::unique_ptr<std::FILE, FileCloser> inputFile;
    JobInfoPtr job;
    ReportLevelsThread* reporter = nullptr;

    // The steps in order; the first that fails records its code and ends them.
    const bool written = [&] {
        headerArea.reset(new (std::nothrow) char[kHeaderBufferSize]());
        if (!headerArea) {
            recordError(kErrorMemory);
            return false;
        }
        InsertBuffer header{std::span<char>(headerArea.get(), kHeaderBufferSize)};

        if (argc > 6) {
            inputFile.reset(std::fopen(argv[6], "rb"));
            if (!inputFile) {
                recordError(kErrorInputOpen);
                return false;
            }
            input = inputFile.get();
        }

        job = CreateJobInfo(argc, argv);
        if (!job) {
            recordError(kErrorGeneral);
            return false;
        }

        getClientTimeZone(job.get());

        reporter = StartReportLevels(job->numOptions, job->options, argv, job->ppd);

        if (!writeJobHeader(job.get(), header, argv[4], output)) {
            recordError(kErrorOutputWrite);
            return false;
        }

        // The header goes out before the document's chunks, which bypass the stream's buffer.
        if (std::fflush(output) != 0) {
            recordError(kErrorOutputWrite);
            return false;
        }
        DocumentCopy document(fileno(input), fileno(output));
        while (!document.atEnd()) {
            std::size_t count = 0;
            if (!document.readChunk(count)) {
                recordError(kErrorInputRead);
                return false;
            }
            if (count > 0 && !document.writeChunk()) {
                recordError(kErrorOutputWrite);
                return false;
            }
        }
        if (!document.flush()) {
            recordError(kErrorOutputWrite);
            return false;
        }

        getInsertStringForEndPJL(job.get(), output);
        return true;
    }();

    // The one way out, after success and failure alike. The reporter prints texts of the PPD:
    // it is stopped before the job record goes. errno keeps describing the failed step.
    const int systemError = errno;
    inputFile.reset();
    StopReportLevels(reporter);
    headerArea.reset();
    DisposeJobInfo(job);
    errno = systemError;
    if (written) {
        return 0;
    }
    return err_no != 0 ? err_no : kErrorGeneral;
}

#pragma GCC diagnostic pop
