// Fixtures shared by the install tests: probe scripts that record the arguments they receive, and
// a decoder for AppleScript string literals.
#pragma once

#include "Files.h"
#include "ScopedEnvironment.h"
#include "TemporaryFolder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velquin::testing {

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
