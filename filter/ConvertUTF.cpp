/*
 * Cuts UTF-8 text at character boundaries and converts text between character sets through iconv.
 * The four convertUtf8To functions differ only in the target name: they share convertFromUtf8,
 * which turns the byte limit into a shortened output area and hands over to convertStrCode.
 * subUtf8StringOfMaxBytes stands apart, needs no iconv and leaves its result unterminated.
 */
#include "ConvertUTF.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>

namespace {

// Length of the character that starts with lead, or 0 when lead starts none.
std::size_t utf8CharacterLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    if ((lead & 0xFC) == 0xF8) {
        return 5;
    }
    if ((lead & 0xFE) == 0xFC) {
        return 6;
    }
    return 0;
}

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

int convertFromUtf8(const char* text, const char* toCode, std::span<char> out, std::size_t limit) {
    if (text == nullptr || *text == '\0') {
        return -1;
    }
    // The extra byte is for the terminator: with a limit of 10 and an area of 64, convertStrCode
    // gets 11 bytes and writes at most 10 bytes of text.
    return convertStrCode("UTF-8", text, toCode, out.first(std::min(out.size(), limit + 1)));
}

}  // namespace

std::size_t subUtf8StringOfMaxBytes(const char* text, std::span<char> out, std::size_t limit) {
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    const std::size_t available = std::strlen(text);
    const std::size_t bound = std::min(limit, out.size());
    std::size_t taken = 0;
    // Only lead bytes are examined, and each sets the step to the next. With a limit of 4, "aéé"
    // (1 + 2 + 2 bytes) moves taken to 1 and 3; the next step would reach 5, so 3 bytes are
    // copied. A bad lead byte met on the way discards the characters already counted.
    while (taken < available) {
        const std::size_t length = utf8CharacterLength(static_cast<unsigned char>(text[taken]));
        if (length == 0) {
            return 0;
        }
        if (taken + length > bound || taken + length > available) {
            break;
        }
        taken += length;
    }
    std::memcpy(out.data(), text, taken);
    return taken;
}

int convertStrCode(const char* fromCode, const char* text, const char* toCode,
                   std::span<char> out) {
    if (text == nullptr || out.empty()) {
        return -1;
    }
    iconv_t handle = iconv_open(toCode, fromCode);
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        return -1;
    }
    std::unique_ptr<void, IconvCloser> cd(handle);

    char* input = const_cast<char*>(text);
    std::size_t inputLeft = std::strlen(text);
    char* output = out.data();
    std::size_t outputLeft = out.size() - 1;  // room for the terminator
    // iconv stops at an unrepresentable character (EILSEQ), a cut one (EINVAL) or a full
    // output (E2BIG); in every case what it converted before stays in the output.
    if (iconv(cd.get(), &input, &inputLeft, &output, &outputLeft) != static_cast<std::size_t>(-1)) {
        // A call without input writes what a stateful target needs to return to its initial state.
        // It makes sense only after the whole text was converted.
        iconv(cd.get(), nullptr, nullptr, &output, &outputLeft);
    }
    *output = '\0';
    return 0;
}

int convertUtf8ToShiftJis(const char* text, std::span<char> out, std::size_t limit) {
    return convertFromUtf8(text, "SJIS", out, limit);
}

int convertUtf8ToBig5(const char* text, std::span<char> out, std::size_t limit) {
    return convertFromUtf8(text, "BIG5", out, limit);
}

int convertUtf8ToWinLatin1(const char* text, std::span<char> out, std::size_t limit) {
    return convertFromUtf8(text, "ISO-8859-1", out, limit);
}

int convertUtf8ToEucKr(const char* text, std::span<char> out, std::size_t limit) {
    return convertFromUtf8(text, "EUC-KR", out, limit);
}
