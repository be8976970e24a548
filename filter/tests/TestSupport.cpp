#include "TestSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cups/sidechannel.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace strandle_test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "strandle-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path TempDir::write(const std::string& name, const std::string& bytes) const {
    const fs::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

StderrCapture::StderrCapture(const fs::path& file) : path_(file) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    if (saved_ < 0 || fd < 0) {
        throw std::runtime_error("cannot capture standard error in " + path_.string());
    }
    dup2(fd, STDERR_FILENO);
    close(fd);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
}

std::string StderrCapture::text() const {
    return readFile(path_);
}

std::vector<std::string> StderrCapture::lines() const {
    static const char* const kPrefixes[] = {
        "ALERT: ", "ATTR: ",   "CRIT: ", "DEBUG: ", "DEBUG2: ", "EMERG: ",  "ERROR: ",
        "INFO: ",  "NOTICE: ", "PAGE: ", "PPD: ",   "STATE: ",  "WARNING: "};
    std::vector<std::string> kept;
    for (const std::string& line : linesOf(text())) {
        for (const char* prefix : kPrefixes) {
            if (line.rfind(prefix, 0) == 0) {
                kept.push_back(line);
                break;
            }
        }
    }
    return kept;
}

int moveAboveLowDescriptors(int fd) {
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    if (high < 0) {
        throw std::runtime_error("cannot move a descriptor above 9");
    }
    return high;
}

int openSideChannelPair() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::runtime_error("no socket pair");
    }
    // Away from descriptor 4 before it is replaced.
    const int ours = moveAboveLowDescriptors(ends[0]);
    const int peer = moveAboveLowDescriptors(ends[1]);
    dup2(ours, CUPS_SC_FD);
    close(ours);
    return peer;
}

fs::path writeJobPpd(const TempDir& dir,
                     const std::vector<std::pair<std::string, std::string>>& edits) {
    std::string ppd = readFile(fs::path(STRANDLE_FIXTURES_DIR) / "job.ppd");
    for (const auto& [from, to] : edits) {
        const std::size_t at = ppd.find(from);
        if (at == std::string::npos) {
            throw std::runtime_error("test PPD has no " + from);
        }
        ppd.replace(at, from.size(), to);
    }
    return dir.write("job.ppd", ppd);
}

std::string filterPath() {
    return STRANDLE_FILTER_PATH;
}

std::map<std::string, std::string> jobEnvironment(const fs::path& ppd) {
    return {{"LANG", "C"}, {"SOFTWARE", "CUPS/2.4"}, {"PPD", ppd.string()}};
}

std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& env) {
    std::vector<std::string> entries;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (env.count(name) == 0) {
            if (const char* value = std::getenv(name); value != nullptr) {
                entries.push_back(std::string(name) + "=" + value);
            }
        }
    }
    for (const auto& [name, value] : env) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

namespace {

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

// Runs a program with stdin, stdout and stderr redirected to files; returns the exit status.
int runRedirected(std::vector<std::string> args, std::vector<std::string> env,
                  const std::string& stdinPath, const fs::path& stdoutPath,
                  const fs::path& stderrPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 0, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    auto argv = pointers(args);
    auto envp = pointers(env);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + args[0]);
    }
    return waitForExit(pid);
}

std::string withLinkOrderCheckOff(std::string options) {
    // The system-log tap is preloaded ahead of the sanitizer runtime.
    return options.empty() ? "verify_asan_link_order=0" : options + ":verify_asan_link_order=0";
}

// The filter's environment: the test's entries, the sanitizer settings and the system-log tap.
std::vector<std::string> filterEnvironment(std::map<std::string, std::string> env,
                                           const fs::path& syslogPath) {
    env["LD_PRELOAD"] = STRANDLE_SYSLOG_TAP;
    env["STRANDLE_TEST_SYSLOG"] = syslogPath.string();
    const char* asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = withLinkOrderCheckOff(asan == nullptr ? "" : asan);
    return childEnvironment(env);
}

}  // namespace

int waitForExit(int pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int spawnFilter(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                int stdinFd, int stdoutFd, int stderrFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
    std::vector<std::string> argvTexts = args;
    argvTexts[0] = filterPath();
    std::vector<std::string> envTexts = filterEnvironment(env, "/dev/null");
    auto argv = pointers(argvTexts);
    auto envp = pointers(envTexts);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start the filter");
    }
    return pid;
}

FilterResult runFilter(const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env,
                       const std::string& stdinPath) {
    TempDir capture;
    std::vector<std::string> argv = args;
    argv[0] = filterPath();
    FilterResult result;
    result.status = runRedirected(argv, filterEnvironment(env, capture.path() / "syslog"),
                                  stdinPath, capture.path() / "stdout", capture.path() / "stderr");
    result.out = readFile(capture.path() / "stdout");
    result.err = readFile(capture.path() / "stderr");
    result.log = readFile(capture.path() / "syslog");
    return result;
}

std::string opensslPasswordText(const std::string& name, const std::string& key,
                                const std::string& password) {
    TempDir dir;
    const fs::path digestInput = dir.write("digest-input", name + key);
    const fs::path plain = dir.write("plain", password);
    const std::vector<std::string> env = childEnvironment({});

    if (runRedirected({OPENSSL_PROGRAM, "dgst", "-sha256", "-hex", "-r", digestInput.string()}, env,
                      "", dir.path() / "digest", dir.path() / "digest-err") != 0) {
        throw std::runtime_error("openssl dgst failed: " + readFile(dir.path() / "digest-err"));
    }
    const std::string digest = readFile(dir.path() / "digest").substr(0, 64);
    if (runRedirected({OPENSSL_PROGRAM, "enc", "-aes-256-cbc", "-K", digest, "-iv",
                       digest.substr(0, 32), "-base64", "-A", "-in", plain.string()},
                      env, "", dir.path() / "cipher", dir.path() / "cipher-err") != 0) {
        throw std::runtime_error("openssl enc failed: " + readFile(dir.path() / "cipher-err"));
    }
    std::string text = readFile(dir.path() / "cipher");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace strandle_test
