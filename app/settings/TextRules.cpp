/*
 * Decides whether a text may be stored as a setting, in two passes. iconv first proves the bytes
 * well formed; a small decoder then turns each sequence into a code point for isRefusedCharacter.
 * The decoder checks neither bounds nor continuation bytes, so it must run only after the first
 * pass has succeeded.
 */
#include "TextRules.h"

#include <iconv.h>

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
    // iconv_open reports failure as -1, not null, so this test comes before the owner takes the
    // descriptor. Without a converter, non-empty text counts as malformed.
    if (raw == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    std::unique_ptr<void, IconvClose> cd(raw);
    std::string input = bytes;
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[4096];
    // The output is discarded and its buffer reused each turn; E2BIG only means it filled up, and
    // `in` keeps its place.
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
    if (!isWellFormedUtf8(text)) {
        return false;
    }
    // Decoded from text already known to be well formed: a lead byte and its continuations.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // For example E2 82 AC: lead E2 gives length 3 and bits 2, then 0x82, then U+20AC.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1   ? lead
                     : length == 2 ? lead & 0x1Fu
                     : length == 3 ? lead & 0x0Fu
                                   : lead & 0x07u;
        for (std::size_t k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        if (isRefusedCharacter(c)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace velquin
