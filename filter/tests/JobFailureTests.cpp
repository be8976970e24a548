// How the filter ends when something goes wrong: the line on standard error, the exit status and
// what stays on standard output; and the scheduler's SIGTERM.
#include "JobStreams.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <mutex>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace strandle_test;

// Repeats the text of main.cpp on purpose as a literal, so a change to the usage line there has to
// be made here too.
const std::string kUsage = "Usage: strandle job-id user title copies options [file]\n";

// Builds the whole expected line; only the system's error text at the end varies between the
// failures. Comparing the full line also catches a second message.
std::string generalError(const std::string& systemText) {
    return "ERROR: ERROR: error in CUPS Filter - : " + systemText + "\n";
}

// Owns both ends of a pipe. A test can close either end early, and the destructor closes whatever
// is still open, also when an assertion leaves the test.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        // With O_CLOEXEC a spawned filter does not keep stray copies of these ends. A stray read
        // end would hide that the reader has gone, and a stray write end would keep end of input
        // from being seen.
        if (pipe2(fds, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (read >= 0) {
            close(read);
            // The mark makes a second close harmless. Without it the destructor could close a
            // descriptor that has since been given the same number.
            read = -1;
        }
    }
    void closeWrite() {
        if (write >= 0) {
            close(write);
            write = -1;
        }
    }
};

TEST(FilterFailure, FewerThanSixArgumentsGiveTheUsageLine) {
    TempDir dir;
    const auto env = jobEnvironment(writeJobPpd(dir));
    // The last list has five entries, one below the six that main asks for, so it pins the
    // boundary.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"strandle"}, {"strandle", "17", "alice"}, {"strandle", "17", "alice", "t", "1"}}) {
        const FilterResult result = runFilter(args, env);
        EXPECT_EQ(result.status, 1) << args.size();
        EXPECT_EQ(result.out, "") << args.size();
        EXPECT_EQ(result.err, kUsage) << args.size();
    }
}

TEST(FilterFailure, MissingInputFile) {
    TempDir dir;
    const FilterResult result = runFilter({"strandle", "17", "alice", "Report", "1", "KVDuplex=On",
                                           (dir.path() / "missing.pdf").string()},
                                          jobEnvironment(writeJobPpd(dir)));
    EXPECT_EQ(result.status, 1);
    // No output at all: the input has to be opened before the header is written, or the printer
    // would get the start of a job without a document.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, generalError("No such file or directory"));
}

TEST(FilterFailure, UnreadableInputKeepsWhatWasWritten) {
    // A folder opens for reading but fails at the first read.
    TempDir dir;
    const FilterResult result =
        runFilter({"strandle", "17", "alice", "Report", "1", "KVDuplex=On", dir.path().string()},
                  jobEnvironment(writeJobPpd(dir)));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, generalError("Is a directory"));
    // The header and the language switch are out before the first read fails. They stay, and no
    // end block follows them.
    EXPECT_EQ(result.out, startBlock("Report", "alice") + "@PJL SET DUPLEX=ON\n" + kLanguageSwitch);
}

TEST(FilterFailure, FullOutputDevice) {
    TempDir dir;
    const auto input = dir.write("document.pdf", std::string(1 << 20, 'd'));
    // Opening this device succeeds, but each write to it fails with "No space left on device".
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    // Standard error goes to a file, so nobody has to drain it while the filter runs and it can be
    // read after the exit.
    const int err = open((dir.path() / "stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int pid = spawnFilter({"strandle", "17", "alice", "Report", "1", "", input.string()},
                                jobEnvironment(writeJobPpd(dir)), in, full, err);
    close(full);
    close(err);
    close(in);
    EXPECT_EQ(waitForExit(pid), 1);
    EXPECT_EQ(readFile(dir.path() / "stderr"), generalError("No space left on device"));
}

TEST(FilterFailure, ReaderClosingStandardOutput) {
    // A short document fails when the last chunks are handed to the kernel, a long one while it
    // is copied; both end the same way.
    for (const std::size_t size : {std::size_t{100}, std::size_t{4} << 20}) {
        TempDir dir;
        const auto input = dir.write("document.pdf", std::string(size, 'd'));
        Pipe output;
        // With the read end closed before the filter starts, its first write already fails. As
        // main ignores SIGPIPE, this comes back as an error to report and the process lives on to
        // exit with 1.
        output.closeRead();
        const int err = open((dir.path() / "stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int pid = spawnFilter({"strandle", "17", "alice", "Report", "1", "", input.string()},
                                    jobEnvironment(writeJobPpd(dir)), in, output.write, err);
        output.closeWrite();
        close(err);
        close(in);
        EXPECT_EQ(waitForExit(pid), 1) << size;
        EXPECT_EQ(readFile(dir.path() / "stderr"), generalError("Broken pipe")) << size;
    }
}

TEST(FilterFailure, ReaderLeavingMidwayGetsNoEndBlock) {
    TempDir dir;
    // At 8 MiB the document is far larger than a pipe holds, so the filter is still writing when
    // the reader leaves after about 1 MiB.
    const auto input = dir.write("document.pdf", std::string(8 << 20, 'd'));
    Pipe output;
    const int err = open((dir.path() / "stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int pid = spawnFilter({"strandle", "17", "alice", "Report", "1", "", input.string()},
                                jobEnvironment(writeJobPpd(dir)), in, output.write, err);
    // The test gives up its own copy of the write end. Otherwise the loop below would wait for
    // ever if the filter died early, as the pipe would never report its end.
    output.closeWrite();
    close(err);
    close(in);
    // Read the header and a part of the document, then go away.
    std::string seen;
    char chunk[65536];
    while (seen.size() < (1u << 20)) {
        const ssize_t n = ::read(output.read, chunk, sizeof chunk);
        ASSERT_GT(n, 0);
        seen.append(chunk, static_cast<std::size_t>(n));
    }
    output.closeRead();
    EXPECT_EQ(waitForExit(pid), 1);
    // rfind with position 0 matches only at the start, so this checks a prefix without searching
    // the whole text.
    EXPECT_EQ(seen.rfind(startBlock("Report", "alice") + kLanguageSwitch, 0), 0u);
    // The document consists of "d" bytes only, so a match could come from nothing but the end
    // block.
    EXPECT_EQ(seen.find("EOJ"), std::string::npos);
    EXPECT_EQ(readFile(dir.path() / "stderr"), generalError("Broken pipe"));
}

TEST(FilterFailure, SigtermDuringTheCopyEndsAtOnce) {
    TempDir dir;
    Pipe input;
    Pipe output;
    const int err = open((dir.path() / "stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int pid = spawnFilter({"strandle", "17", "alice", "Report", "1", ""},
                                jobEnvironment(writeJobPpd(dir)), input.read, output.write, err);
    // The filter now holds the only read end of its input and the only write end of its output.
    // The reader thread depends on the latter: its loop ends when the filter's exit closes the
    // pipe.
    input.closeRead();
    output.closeWrite();
    close(err);

    // The output is drained all along, so that the filter never waits for its reader.
    std::mutex mutex;
    std::string seen;
    std::thread reader([&] {
        char chunk[65536];
        ssize_t n = 0;
        while ((n = ::read(output.read, chunk, sizeof chunk)) > 0) {
            const std::lock_guard<std::mutex> lock(mutex);
            seen.append(chunk, static_cast<std::size_t>(n));
        }
    });
    // More than the filter buffers, so that document bytes reach its output; the input then
    // stays open, and the filter is in the middle of the copy.
    const std::string document(1 << 20, 'd');
    std::size_t done = 0;
    while (done < document.size()) {
        // A write may take only a part of the data, so the loop goes on from the bytes already
        // handed over.
        const ssize_t n = ::write(input.write, document.data() + done, document.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    const std::string header = startBlock("Report", "alice") + kLanguageSwitch;
    // The time limit turns a filter that never starts to copy into a failed test instead of one
    // that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool copying = false;
    while (!copying && std::chrono::steady_clock::now() < deadline) {
        // The sleep comes before the lock is taken, so the reader can go on draining during the
        // wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::lock_guard<std::mutex> lock(mutex);
        // The 4096 bytes beyond the header prove that the document itself is coming out, so the
        // signal hits the copy and not the set-up.
        copying = seen.size() > header.size() + 4096;
    }

    // The signal goes out while the input is still open. Closing it first would let the filter see
    // the end of the document and finish normally.
    kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(pid), 1);
    input.closeWrite();
    // The join must come before the ASSERT below, which can leave the test: destroying a thread
    // that is still joinable ends the whole process. After it, seen can be read without the lock.
    reader.join();
    ASSERT_TRUE(copying);
    EXPECT_EQ(seen.rfind(header, 0), 0u);
    EXPECT_EQ(seen.find("EOJ"), std::string::npos);
    // The handler leaves through _exit, so main never gets to write an error line; a cancelled job
    // ends silently with status 1.
    EXPECT_EQ(readFile(dir.path() / "stderr"), "");
}

}  // namespace
