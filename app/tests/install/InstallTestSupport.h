// Fixtures shared by the install tests: a test root, the app's scripts and administrator helper
// placed as the package places them, probe scripts that record the arguments they receive, and a
// decoder for AppleScript string literals.
#pragma once

#include "Files.h"
#include "ScopedEnvironment.h"
#include "TemporaryFolder.h"
#include "TestFolders.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velquin::testsupport {

// A test root standing in for "/": its "tmp" made writable by everyone with the sticky bit, as
// /tmp is.
void makeTestRoot(const std::filesystem::path& root);
// Copies the app's two scripts (InstallPkg.sh, CopyPlist.sh) and the lines file they share
// (ScriptLines.bash) from the source tree into
// `resources`, making the folder, and links this build's velquin-rebuild-settings where the copy
// script looks for it: <resources>/../../libexec/velquin.
void copyAppScripts(const std::filesystem::path& resources);
// Links this build's velquin-rebuild-settings where a copy script in `scriptFolder` looks for it.
void linkRebuildTool(const std::filesystem::path& scriptFolder);
// Installs the administrator helper under `base` as the package does, beside the resources
// folder <base>/share/velquin: <base>/libexec/velquin/velquin-admin. Returns its path.
std::filesystem::path installAdminHelper(const std::filesystem::path& base);

// Writes an executable bash script at `script` that records its $0 and every argument into
// `record` (NUL-terminated fields), writes `say` on standard output and ends with `status`.
void writeProbe(const std::filesystem::path& script, const std::filesystem::path& record,
                const std::string& say = {}, int status = 0);

// The fields a probe recorded ($0 first), or nothing when the probe never ran.
std::optional<std::vector<std::string>> readRecord(const std::filesystem::path& record);

// Decodes the AppleScript string literal that starts at text[pos] (a double quote): the escapes
// \\ \" \n \r \t. Sets `end` just past the closing quote. Nothing when the literal is malformed.
std::optional<std::string> decodeAppleScriptLiteral(const std::string& text, std::size_t pos,
                                                    std::size_t& end);

}  // namespace velquin::testsupport

#include "ProcessRunner.h"

#include <cstdint>

namespace velquin::testsupport {

// A private CUPS scheduler for one test (testing/cupsd/private-cupsd) with the test backend, also
// installed as "quorrel" unless left out, and the built filter. Stopped when destroyed. Needs
// root; check started() (and startError()) before use.
class PrivateScheduler {
  public:
    explicit PrivateScheduler(std::filesystem::path state, bool withQuorrel = true);
    ~PrivateScheduler();
    PrivateScheduler(const PrivateScheduler&) = delete;
    PrivateScheduler& operator=(const PrivateScheduler&) = delete;

    bool started() const { return !server_.empty(); }
    const std::string& startError() const { return startError_; }
    // Its CUPS_SERVER value, "127.0.0.1:PORT".
    const std::string& server() const { return server_; }
    // Its ServerBin, where its backends are.
    std::filesystem::path serverBin() const { return state_ / "bin"; }
    // The environment of a client of this scheduler: CUPS_SERVER and CUPS_SERVERBIN.
    std::vector<std::string> environment() const;

    platform::ProcessOutcome lpstat(std::vector<std::string> args) const;
    platform::ProcessOutcome lpadmin(std::vector<std::string> args) const;
    // "device for QUEUE: URI" of every queue, one line each (empty when there is none).
    std::string devices() const;

  private:
    std::filesystem::path state_;
    std::string server_;
    std::string startError_;
};

// Gives `root` a package database like this machine's (its status file, an empty file list per
// installed package), so that the driver package's dependencies are met under it, and the
// folders apt needs there (no package source: apt installs local files only).
void preparePackageDatabase(const std::filesystem::path& root);

// The machine's own dpkg log, "/var/log/dpkg.log": what was appended to it since this object was
// made (other programs on the machine may write it too, so look for what a test would write).
class MachineDpkgLog {
  public:
    MachineDpkgLog();
    std::string appended() const;

  private:
    std::uintmax_t size_ = 0;
};

// Every entry under `folder` with its type, size, mode, owner and modification time, one line
// each in path order: equal listings taken before and after mean nothing there was changed.
std::string describeTree(const std::filesystem::path& folder);

}  // namespace velquin::testsupport
