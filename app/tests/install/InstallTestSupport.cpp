#include "InstallTestSupport.h"

#include <string>

namespace fs = std::filesystem;

namespace velquin::testing {

using testsupport::writeFile;

namespace {
// A bash single-quoted word, for baking test-chosen texts into a probe.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}
}  // namespace

void writeProbe(const fs::path& script, const fs::path& record, const std::string& say,
                int status) {
    std::string text = "#!/bin/bash\n";
    text += "record=" + quoted(record.string()) + "\n";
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
    return testsupport::readNulTerminatedFields(record);
}

std::optional<std::string> decodeAppleScriptLiteral(const std::string& text, std::size_t pos,
                                                    std::size_t& end) {
    if (pos >= text.size() || text[pos] != '"') {
        return std::nullopt;
    }
    std::string decoded;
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

}  // namespace velquin::testing
