// Cutting UTF-8 texts on whole characters and converting them into the printer's character
// sets with the system's iconv.
#pragma once

#include <cstddef>
#include <span>

// Copies the longest prefix of whole characters of text that fits limit bytes (and the
// area) into out, without a terminator, and returns its length. A lead byte that starts no
// character (10xxxxxx, 0xFE, 0xFF) copies nothing at all and returns 0.
std::size_t subUtf8StringOfMaxBytes(const char* text, std::span<char> out, std::size_t limit);

// Converts text from the character set fromCode into toCode into out, keeping one byte of out
// for the terminator. Stops at the first character that the target cannot represent or that
// no longer fits; what was converted before stays. Returns 0, or -1 when the conversion
// cannot be set up.
int convertStrCode(const char* fromCode, const char* text, const char* toCode, std::span<char> out);

// UTF-8 into "SJIS", "BIG5", "ISO-8859-1" and "EUC-KR", at most limit bytes of output.
// An empty text writes nothing and returns -1.
int convertUtf8ToShiftJis(const char* text, std::span<char> out, std::size_t limit);
int convertUtf8ToBig5(const char* text, std::span<char> out, std::size_t limit);
int convertUtf8ToWinLatin1(const char* text, std::span<char> out, std::size_t limit);
int convertUtf8ToEucKr(const char* text, std::span<char> out, std::size_t limit);
