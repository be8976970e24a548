/*
 * Moves whole files between disk and strings in binary mode, so NUL bytes and line ends survive
 * unchanged.
 */
#include "Files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velquin::testsupport {

void writeFile(const fs::path& path, const std::string& content, fs::perms perms) {
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }
    // Replaces whatever mode the umask gave, after the stream is closed, so `perms` may even deny
    // writing.
    fs::permissions(path, perms);
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> readNulTerminatedFields(const fs::path& path) {
    const std::string text = readFile(path);
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    // For "a", NUL, NUL, "bc" this yields "a" and an empty field; "bc" has no NUL after it and is
    // dropped.
    for (auto end = text.find('\0'); end != std::string::npos; end = text.find('\0', start)) {
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

}  // namespace velquin::testsupport
