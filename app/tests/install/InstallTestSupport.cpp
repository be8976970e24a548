/*
 * Builds the surroundings the install tests run in and reads back what happened there. Folder
 * helpers lay out a test root, the app's scripts and the helper binary, while probe scripts stand
 * in for programs and leave a record file that is read afterwards. The scheduler class starts a
 * private CUPS through an outside command, takes its address from a file that command leaves, and
 * sends each client call to that address. Tree listings and the dpkg log reader compare a state
 * taken earlier with a later one.
 */
#include "InstallTestSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace velquin::testsupport {

namespace {
// A bash single-quoted word, for baking test-chosen texts into a probe.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Bash has no escape inside single quotes, so a quote closes the word, adds an escaped
        // quote and opens the word again: a'b becomes 'a'\''b'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}
}  // namespace

void makeTestRoot(const fs::path& root) {
    fs::create_directories(root / "tmp");
    // Set explicitly because the mode given at creation is cut down by the umask.
    fs::permissions(root / "tmp", fs::perms::all | fs::perms::sticky_bit);
}

void copyAppScripts(const fs::path& resources) {
    fs::create_directories(resources);
    for (const char* script : {"InstallPkg.sh", "CopyPlist.sh", "ScriptLines.bash"}) {
        // Without an overwrite option copy_file throws when the target exists, so a resources
        // folder can be filled only once.
        fs::copy_file(fs::path(VELQUIN_SOURCE_DIR) / "app" / "resources" / script,
                      resources / script);
    }
    linkRebuildTool(resources);
}

void linkRebuildTool(const fs::path& scriptFolder) {
    const fs::path tool =
        scriptFolder / ".." / ".." / "libexec" / "velquin" / "velquin-rebuild-settings";
    fs::create_directories(tool.parent_path());
    // create_symlink fails on an existing name, so an earlier link goes first; remove takes the
    // link itself, not the tool behind it, and accepts a missing one.
    fs::remove(tool);
    fs::create_symlink(VELQUIN_REBUILD_TOOL, tool);
}

fs::path installAdminHelper(const fs::path& base) {
    const fs::path helper = base / "libexec" / "velquin" / "velquin-admin";
    fs::create_directories(helper.parent_path());
    fs::copy_file(VELQUIN_ADMIN_HELPER_BUILT, helper);
    return helper;
}

void writeProbe(const fs::path& script, const fs::path& record, const std::string& say,
                int status) {
    std::string text = "#!/bin/bash\n";
    text += "record=" + quoted(record.string()) + "\n";
    // Bash's printf repeats its format for each argument, so every field ends in its own NUL, and
    // empty arguments or ones with line breaks stay distinct.
    text += "printf '%s\\0' \"$0\" \"$@\" > \"$record\"\n";
    text += "printf '%s' " + quoted(say) + "\n";
    text += "exit " + std::to_string(status) + "\n";
    writeFile(script, text,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                  fs::perms::others_read | fs::perms::others_exec);
}

std::optional<std::vector<std::string>> readRecord(const fs::path& record) {
    if (!fs::exists(record)) {
        return std::nullopt;
    }
    return readNulTerminatedFields(record);
}

std::optional<std::string> decodeAppleScriptLiteral(const std::string& text, std::size_t pos,
                                                    std::size_t& end) {
    if (pos >= text.size() || text[pos] != '"') {
        return std::nullopt;
    }
    std::string decoded;
    // For the text x "a\"b" y with pos 2, the escaped quote at 5 is decoded, the quote at 7 closes
    // the literal, the result is a"b and end becomes 8. On failure end is left untouched.
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            end = i + 1;
            return decoded;
        }
        if (c != '\\') {
            decoded += c;
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case '\\':
                decoded += '\\';
                break;
            case '"':
                decoded += '"';
                break;
            case 'n':
                decoded += '\n';
                break;
            case 'r':
                decoded += '\r';
                break;
            case 't':
                decoded += '\t';
                break;
            default:
                return std::nullopt;  // AppleScript knows no other escape
        }
    }
    return std::nullopt;  // no closing quote
}

PrivateScheduler::PrivateScheduler(fs::path state, bool withQuorrel) : state_(std::move(state)) {
    std::vector<std::string> argv = {PRIVATE_CUPSD,
                                     "start",
                                     state_.string(),
                                     "--backend",
                                     VELQUIN_BIN_DIR "/testbackend",
                                     "--filter",
                                     VELQUIN_BIN_DIR "/strandle"};
    if (!withQuorrel) {
        argv.push_back("--no-quorrel");
    }
    const platform::ProcessOutcome run = platform::runProcess(argv);
    std::string env = readFile(state_ / "env");
    // A line break left at the end would become part of the address handed to -h and CUPS_SERVER.
    while (!env.empty() && env.back() == '\n') {
        env.pop_back();
    }
    const std::string prefix = "CUPS_SERVER=";
    // Both conditions must hold before server_ is filled, since started() judges by that string
    // alone.
    if (run.exitStatus == 0 && env.rfind(prefix, 0) == 0) {
        server_ = env.substr(prefix.size());
    } else {
        startError_ = run.startError + run.standardError;
    }
}

PrivateScheduler::~PrivateScheduler() {
    // Runs even after a failed start, with the same state folder, and ignores the outcome.
    platform::runProcess({PRIVATE_CUPSD, "stop", state_.string()});
}

platform::ProcessOutcome PrivateScheduler::lpstat(std::vector<std::string> args) const {
    args.insert(args.begin(), {"/usr/bin/lpstat", "-h", server_});
    return platform::runProcess(args);
}

platform::ProcessOutcome PrivateScheduler::lpadmin(std::vector<std::string> args) const {
    args.insert(args.begin(), {"/usr/sbin/lpadmin", "-h", server_});
    return platform::runProcess(args);
}

std::vector<std::string> PrivateScheduler::environment() const {
    return {"CUPS_SERVER=" + server_, "CUPS_SERVERBIN=" + serverBin().string()};
}

std::string PrivateScheduler::devices() const {
    return lpstat({"-v"}).standardOutput;
}

void preparePackageDatabase(const fs::path& root) {
    const fs::path dpkg = root / "var" / "lib" / "dpkg";
    fs::create_directories(dpkg / "updates");
    fs::create_directories(dpkg / "info");
    fs::copy_file("/var/lib/dpkg/status", dpkg / "status");
    // The doubled backslash leaves \n for dpkg-query to expand. binary:Package adds the
    // architecture where dpkg's own list files carry it, as in libc6:amd64.list.
    const platform::ProcessOutcome packages =
        platform::runProcess({"/usr/bin/dpkg-query", "-W", "-f=${binary:Package}\\n"});
    std::istringstream names(packages.standardOutput);
    for (std::string name; std::getline(names, name);) {
        writeFile(dpkg / "info" / (name + ".list"), "");
    }
    for (const char* folder :
         {"etc/apt/sources.list.d", "etc/apt/preferences.d", "etc/apt/apt.conf.d",
          "var/cache/apt/archives/partial", "var/lib/apt/lists/partial", "var/log/apt"}) {
        // The folder names must stay relative: joining an absolute path with / would discard root
        // and touch the real system.
        fs::create_directories(root / folder);
    }
    writeFile(root / "etc" / "apt" / "sources.list", "");
}

namespace {
const char* const kMachineDpkgLog = "/var/log/dpkg.log";
}  // namespace

MachineDpkgLog::MachineDpkgLog() {
    std::error_code error;
    size_ = fs::file_size(kMachineDpkgLog, error);
    if (error) {
        // On error file_size returns the largest possible value, which would make appended()
        // always empty; zero makes a log created later count as new in full.
        size_ = 0;
    }
}

std::string MachineDpkgLog::appended() const {
    const std::string text = readFile(kMachineDpkgLog);
    // With 100 bytes at the start and 130 now, the last 30 are returned. The size check also keeps
    // substr from throwing when the log has become shorter.
    return text.size() > size_ ? text.substr(size_) : std::string();
}

std::string describeTree(const fs::path& folder) {
    std::vector<std::string> lines;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        struct stat info = {};
        // lstat describes a symbolic link itself rather than its target, so replacing a link shows
        // up too.
        if (::lstat(it->path().c_str(), &info) != 0) {
            lines.push_back(it->path().string() + " vanished");
            continue;
        }
        std::ostringstream line;
        // st_mode includes the file type bits, so a regular file with mode 755 prints as 100755;
        // std::dec then restores decimal for the ids and sizes.
        line << fs::relative(it->path(), folder).string() << " mode=" << std::oct << info.st_mode
             << std::dec << " uid=" << info.st_uid << " gid=" << info.st_gid
             << " size=" << info.st_size << " mtime=" << info.st_mtim.tv_sec << "."
             << info.st_mtim.tv_nsec;
        lines.push_back(line.str());
    }
    if (error) {
        // A listing failure becomes part of the text, so an unreadable or missing folder differs
        // from an empty one.
        lines.push_back("cannot list " + folder.string() + ": " + error.message());
    }
    // Directory iteration has no guaranteed order, so unsorted listings of an unchanged tree could
    // differ.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

}  // namespace velquin::testsupport
