/*
 * Starts a child process with posix_spawn, collects its standard output and standard error through
 * two pipes, and reports how it ended. runProcess() sets up the pipes and the child's
 * surroundings, drain() reads until both pipes are closed, handing finished output lines to the
 * callback on the calling thread, and waitpid() then fetches the status. That order matters: a
 * child with more output than a pipe holds could not end while nobody reads.
 */
#include "ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace velquin::platform {

namespace {

// Owns one file descriptor, with -1 for none, and closes it on destruction. A move leaves -1 in
// the source, so the same descriptor is not closed twice.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        // release() runs before reset() looks at fd_, so assigning an object to itself puts the
        // descriptor back instead of closing it.
        reset(other.release());
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

bool makePipe(Pipe& pipe) {
    std::array<int, 2> fds{};
    // Close-on-exec from the start, so that no child started by another thread keeps a pipe
    // open; the dup2 of the spawn clears it for the child's own copy.
#if defined(__linux__)
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
        return false;
    }
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
    return true;
#else
    if (::pipe(fds.data()) != 0) {  // macOS has no pipe2()
        return false;
    }
    // Both ends get their owners before fcntl is tried, so they are closed even when it fails.
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
    return ::fcntl(fds[0], F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(fds[1], F_SETFD, FD_CLOEXEC) == 0;
#endif
}

struct FileActions {
    posix_spawn_file_actions_t actions{};
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

struct SpawnAttributes {
    posix_spawnattr_t attributes{};
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// Builds the child's environment from the app's own, leaving out each variable that `extra` sets:
// an inherited "LANG=de" and an extra "LANG=C" give just "LANG=C". Names are compared up to the
// first "=".
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text(*entry);
        bool replaced = false;
        for (const std::string& e : extra) {
            if (nameOf(e) == nameOf(text)) {
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            result.push_back(text);
        }
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// Makes the null-terminated pointer list that posix_spawn expects. The pointers lead into `texts`,
// which must stay alive and unchanged while the list is in use.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    result.reserve(texts.size() + 1);
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

// Hands each complete line of the output after `from` to the callback; returns where the next
// line begins.
std::size_t passLines(const std::string& text, std::size_t from, const OutputLines& onLine,
                      bool atEnd) {
    if (!onLine) {
        return text.size();
    }
    // A chunk may stop in the middle of a line, so the rest waits for the next call: "ab\ncd" from
    // 0 hands over "ab" and returns 3, and "cd" follows once its break arrives or atEnd is set.
    std::size_t end = 0;
    while ((end = text.find('\n', from)) != std::string::npos) {
        onLine(text.substr(from, end - from));
        from = end + 1;
    }
    if (atEnd && from < text.size()) {
        onLine(text.substr(from));
        from = text.size();
    }
    return from;
}

// Reads both pipes until both are closed, so a child that fills one of them never blocks.
void drain(Fd& out, Fd& err, std::string& outText, std::string& errText,
           const OutputLines& onOutputLine) {
    std::size_t passed = 0;
    std::array<char, 4096> buffer{};
    while (out.get() >= 0 || err.get() >= 0) {
        std::array<pollfd, 2> fds{pollfd{out.get(), POLLIN, 0}, pollfd{err.get(), POLLIN, 0}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // poll ignores negative descriptors and reports no events for them, so a pipe that is
            // already closed is skipped while the other is still read.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            Fd& fd = i == 0 ? out : err;
            const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
            if (n > 0) {
                (i == 0 ? outText : errText).append(buffer.data(), static_cast<std::size_t>(n));
                if (i == 0) {
                    passed = passLines(outText, passed, onOutputLine, false);
                }
            } else if (n == 0 || errno != EINTR) {
                // End of file or a read error other than EINTR retires this pipe; after EINTR it
                // stays open and is polled again.
                fd.reset();
            }
        }
    }
    passLines(outText, passed, onOutputLine, true);
}

}  // namespace

ProcessOutcome runProcess(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment,
                          const OutputLines& onOutputLine) {
    ProcessOutcome outcome;
    if (argv.empty()) {
        outcome.startError = "empty argument vector";
        return outcome;
    }
    Pipe out;
    Pipe err;
    if (!makePipe(out) || !makePipe(err)) {
        outcome.startError = std::strerror(errno);
        return outcome;
    }
    FileActions files;
    // With /dev/null as standard input, a child that reads gets end of file at once instead of
    // waiting for input from the app's own.
    posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files.actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files.actions, err.write.get(), STDERR_FILENO);
    // The child starts with default signal handling, whatever the app ignores (SIGPIPE).
    SpawnAttributes attributes;
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes.attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes.attributes, &none);
    // The two signal sets take effect only through these flags. The empty mask matters because a
    // child would otherwise inherit the signals the calling thread has blocked.
    posix_spawnattr_setflags(&attributes.attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // Copies, because the pointer lists need writable text; they live until the function returns,
    // well past the spawn.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = childEnvironment(environment);
    std::vector<char*> argPointers = pointers(args);
    std::vector<char*> envPointers = pointers(env);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, args[0].c_str(), &files.actions, &attributes.attributes,
                                      argPointers.data(), envPointers.data());
    // The parent must drop its write ends before reading: while it held them, the pipes would not
    // reach end of file and drain() would wait forever.
    out.write.reset();
    err.write.reset();
    // posix_spawn returns the error number itself, so the text is made from that value and not
    // from errno.
    if (spawned != 0) {
        outcome.startError = std::strerror(spawned);
        return outcome;
    }
    outcome.started = true;
    drain(out.read, err.read, outcome.standardOutput, outcome.standardError, onOutputLine);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            outcome.startError = std::strerror(errno);
            return outcome;
        }
    }
    // A normal end and a signal fill different fields: exit 3 sets exitStatus to 3, whereas a kill
    // by signal 9 sets signal to 9 and leaves exitStatus at its initial value.
    if (WIFEXITED(status)) {
        outcome.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

}  // namespace velquin::platform
