#include "TextRules.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace velquin {

namespace {

struct IconvClose {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

}  // namespace

bool isWellFormedUtf8(const std::string& bytes) {
    if (bytes.empty()) {
        return true;
    }
    // glibc's converter is the judge.
    iconv_t raw = iconv_open("UTF-8", "UTF-8");
    if (raw == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    std::unique_ptr<void, IconvClose> cd(raw);
    std::string input = bytes;
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(raw, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) &&
            errno != E2BIG) {
            return false;  // EILSEQ or EINVAL (a sequence cut off at the end)
        }
    }
    return true;
}

bool isStorableText(const std::string& text) {
    // Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so a control character can
    // only be a single byte.
    const bool hasControl = std::any_of(text.begin(), text.end(), [](char c) {
        return isControlCharacter(static_cast<unsigned char>(c));
    });
    return !hasControl && isWellFormedUtf8(text);
}

}  // namespace velquin
