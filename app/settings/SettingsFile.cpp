/*
 * Reads a settings file into memory and refuses it, with a reason in words, when it is not a
 * regular file, is empty, is too large or nests too deeply. After the status and size checks the
 * whole content goes through settingsBytesProblem, which callers holding bytes from elsewhere can
 * also use by itself. That check ends in nestingProblem, which picks the binary or the XML measure
 * by the leading magic. Both measures work on raw bytes without building a tree, so they bound the
 * input but do not prove it well-formed.
 */
#include "SettingsFile.h"

#include "FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace velquin {

namespace {

constexpr const char* kBinaryMagic = "bplist00";
constexpr std::size_t kBinaryTrailerSize = 32;

std::string tooLarge() {
    return "larger than " + std::to_string(kMaximumSettingsFileSize / 1024) + " KiB";
}

std::string tooDeep() {
    return "nested more than " + std::to_string(kMaximumSettingsNesting) + " levels deep";
}

std::uint64_t bigEndian(const std::string& bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // The cast keeps bytes of 0x80 and above from being sign-extended into the result. Bytes
        // 01 2C with width 2 give 300.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// Counts the arrays, sets and dictionaries of a binary property list through its offset table.
// Anything the table does not describe is left to the library, which refuses it.
std::optional<std::string> binaryNestingProblem(const std::string& bytes) {
    // Keeps the subtraction below from wrapping and every trailer read inside the string.
    if (bytes.size() < std::strlen(kBinaryMagic) + kBinaryTrailerSize) {
        return std::nullopt;
    }
    const std::size_t trailer = bytes.size() - kBinaryTrailerSize;
    const auto offsetSize =
        static_cast<std::size_t>(static_cast<unsigned char>(bytes[trailer + 6]));
    const std::uint64_t objects = bigEndian(bytes, trailer + 8, 8);
    const std::uint64_t table = bigEndian(bytes, trailer + 24, 8);
    // Order matters: table is compared with trailer before the subtraction, which would otherwise
    // wrap. In a 100-byte file the trailer starts at 68, so a table at 60 with one-byte offsets
    // has room for at most 8 objects.
    if (offsetSize == 0 || offsetSize > 8 || objects > bytes.size() || table > trailer ||
        objects * offsetSize > trailer - table) {
        return std::nullopt;
    }
    std::size_t containers = 0;
    for (std::uint64_t i = 0; i < objects; ++i) {
        const std::uint64_t offset = bigEndian(bytes, table + i * offsetSize, offsetSize);
        if (offset >= trailer) {
            continue;
        }
        // The high four bits give the object type: a byte 0xD3 yields 0xD, a dictionary. Siblings
        // count as well, so a root dictionary holding 16 arrays reaches 17 and is refused.
        const unsigned marker = static_cast<unsigned char>(bytes[offset]) >> 4;
        if ((marker == 0xA || marker == 0xC || marker == 0xD) &&
            ++containers > kMaximumSettingsNesting) {
            return tooDeep();
        }
    }
    return std::nullopt;
}

// `at` may equal the size, where nothing matches, but must not exceed it, or compare throws.
bool startsWith(const std::string& bytes, std::size_t at, const char* text) {
    return bytes.compare(at, std::strlen(text), text) == 0;
}

// The tag name at `at` (just past '<') is this container's, followed by '>', '/', or a blank.
bool containerTag(const std::string& bytes, std::size_t at, const char* name) {
    if (!startsWith(bytes, at, name)) {
        return false;
    }
    // The character after the name must end it, so "dictionary" is not taken for "dict".
    const std::size_t end = at + std::strlen(name);
    return end < bytes.size() && (bytes[end] == '>' || bytes[end] == '/' || bytes[end] == ' ' ||
                                  bytes[end] == '\t' || bytes[end] == '\n' || bytes[end] == '\r');
}

std::optional<std::string> xmlNestingProblem(const std::string& bytes) {
    std::size_t depth = 0;
    for (std::size_t at = bytes.find('<'); at != std::string::npos; at = bytes.find('<', at)) {
        ++at;
        // Comments and character data may hold anything.
        if (startsWith(bytes, at, "!--")) {
            // When no terminator follows, `at` becomes npos, the next find also returns npos and
            // the loop ends.
            at = bytes.find("-->", at);
            continue;
        }
        if (startsWith(bytes, at, "![CDATA[")) {
            at = bytes.find("]]>", at);
            continue;
        }
        const bool closing = at < bytes.size() && bytes[at] == '/';
        const std::size_t name = closing ? at + 1 : at;
        if (!containerTag(bytes, name, "dict") && !containerTag(bytes, name, "array")) {
            continue;
        }
        // An empty element such as `<array/>` adds no depth, while a tag cut off before its '>'
        // counts as opened.
        const std::size_t end = bytes.find('>', name);
        if (closing) {
            // A stray closing tag stays at zero, since the unsigned depth would otherwise wrap and
            // look far too deep.
            depth = depth > 0 ? depth - 1 : 0;
        } else if (end == std::string::npos || bytes[end - 1] != '/') {
            if (++depth > kMaximumSettingsNesting) {
                return tooDeep();
            }
        }
    }
    return std::nullopt;
}

using platform::FdCloser;

}  // namespace

std::optional<std::string> nestingProblem(const std::string& bytes) {
    if (startsWith(bytes, 0, kBinaryMagic)) {
        return binaryNestingProblem(bytes);
    }
    return xmlNestingProblem(bytes);
}

std::optional<std::string> settingsBytesProblem(const std::string& bytes) {
    if (bytes.empty()) {
        return std::string("empty, not a property list");
    }
    if (bytes.size() > kMaximumSettingsFileSize) {
        return tooLarge();
    }
    return nestingProblem(bytes);
}

// On return exactly one of `bytes` and `problem` is set. `info` is filled before the later
// refusals, so a caller can still judge the owner of a refused file.
SettingsFileRead readSettingsFile(const std::string& path) {
    SettingsFileRead read;
    FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0) {
        read.missing = errno == ENOENT || errno == ENOTDIR;
        read.problem = std::string("cannot be opened: ") + std::strerror(errno);
        return read;
    }
    if (::fstat(file.fd, &read.info) != 0 || !S_ISREG(read.info.st_mode)) {
        read.problem = "not a regular file";
        return read;
    }
    if (static_cast<std::uintmax_t>(read.info.st_size) > kMaximumSettingsFileSize) {
        read.problem = tooLarge();
        return read;
    }
    std::string bytes;
    char buffer[8192];
    // Reads to the end of the file instead of relying on st_size; the buffer never grows past
    // 65536 + 8192 bytes.
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            read.problem = std::string("cannot be read: ") + std::strerror(errno);
            return read;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        // The file may grow while it is read.
        if (bytes.size() > kMaximumSettingsFileSize) {
            read.problem = tooLarge();
            return read;
        }
    }
    if (auto problem = settingsBytesProblem(bytes)) {
        read.problem = std::move(problem);
        return read;
    }
    read.bytes = std::move(bytes);
    return read;
}

}  // namespace velquin
