// Fixtures shared by the install tests: temporary folders, environment overrides, probe scripts
// that record the arguments they receive, and a decoder for AppleScript string literals.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velquin::testing {

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
  public:
    explicit TempDir(const std::string& nameHint = "velquin-install");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable until the end of the scope.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

void writeFile(const std::filesystem::path& path, const std::string& content,
               std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_write);
std::string readFile(const std::filesystem::path& path);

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

}  // namespace velquin::testing
