// Shared helpers of the filter's tests: a private temporary folder, file reading, standard error
// of the test process captured, a socket pair in place of the side channel, the filter run as
// the scheduler runs it, the test PPD, and the independent AES computation by the openssl
// program.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace strandle_test {

// A temporary folder of one test, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes bytes into a file of the folder and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

  private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);

// The lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text);

// Standard error of this process goes to a file while the capture lives, readable at any time
// (a thread of the filter may write while the test watches).
class StderrCapture {
  public:
    explicit StderrCapture(const std::filesystem::path& file);
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() const;
    // The lines meant for the scheduler, those that begin with one of its message prefixes
    // ("ATTR: ", "DEBUG: ", "STATE: ", ...); left out are the copies of system-log lines that
    // a log opened with LOG_PERROR writes there too.
    std::vector<std::string> lines() const;

  private:
    std::filesystem::path path_;
    int saved_ = -1;
};

// Moves a descriptor above the standard ones and the side channel's (to 10 or higher),
// close-on-exec, and returns its new number.
int moveAboveLowDescriptors(int fd);

// A socket pair in place of the side channel: one end becomes descriptor 4 of this process,
// where the filter looks for it; the other end, the peer's, is returned (close-on-exec, above
// the low descriptors). The caller closes both.
int openSideChannelPair();

// The test PPD with each "from" text replaced by its "to" text, written into dir.
std::filesystem::path writeJobPpd(
    const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& edits = {});

struct FilterResult {
    std::string out;
    std::string err;
    std::string log;  // what the filter sent to the system log
    int status = -1;  // exit status, or -1 when it did not exit normally
};

// Runs the built filter with exactly the given arguments (argv[0] included) and environment
// (plus what the sanitizers and the system-log tap need), its standard input read from
// stdinPath (or /dev/null when empty) and its output captured.
FilterResult runFilter(const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env,
                       const std::string& stdinPath = "");

// Starts the built filter with the given descriptors as its standard input, output and error;
// the caller waits for it with waitForExit.
int spawnFilter(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                int stdinFd, int stdoutFd, int stderrFd);

// The exit status of a child, or -1 when it did not exit normally.
int waitForExit(int pid);

// The environment of a job in the tests: LANG, SOFTWARE and PPD set, no device URI.
std::map<std::string, std::string> jobEnvironment(const std::filesystem::path& ppd);

// Environment entries that every child process of the tests keeps (sanitizer settings).
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& env);

// The Base64 text of the password encrypted with AES-256-CBC under SHA-256(name + key), as the
// openssl command line computes it.
std::string opensslPasswordText(const std::string& name, const std::string& key,
                                const std::string& password);

// The path of the built filter.
std::string filterPath();

}  // namespace strandle_test
