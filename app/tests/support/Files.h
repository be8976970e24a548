// Whole-file reads and writes for test fixtures and checks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velquin::testsupport {

// Writes `content` (creating the parent folders) and gives the file `perms`; the default keeps
// it private, as the files the tests plant often hold settings or secrets. Throws on failure.
void writeFile(const std::filesystem::path& path, const std::string& content,
               std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_write);

// The file's bytes, or an empty text when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// The fields of a file that a stand-in script wrote with printf '%s\0' (each field ends with a
// NUL, so empty arguments survive); a last field without its NUL is cut off, and a missing file
// has none.
std::vector<std::string> readNulTerminatedFields(const std::filesystem::path& path);

}  // namespace velquin::testsupport
