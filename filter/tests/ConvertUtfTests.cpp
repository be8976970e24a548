// Cutting UTF-8 texts on whole characters and converting them with iconv.
#include "ConvertUTF.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Runs the cutter on a zero-filled area, so a non-zero byte right behind the returned length shows
// that it wrote too much. The result is built from that length and does not depend on a
// terminator.
std::string cut(const std::string& text, std::size_t limit) {
    std::array<char, 1024> out{};
    const std::size_t length = subUtf8StringOfMaxBytes(text.c_str(), out, limit);
    EXPECT_EQ(out[length], '\0');  // nothing written behind the copied bytes
    return std::string(out.data(), length);
}

std::string repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(SubUtf8StringOfMaxBytes, CutsOnWholeCharacters) {
    const std::string ascii200(200, 'a');
    EXPECT_EQ(cut(ascii200, 128), std::string(128, 'a'));

    // 43 three-byte characters are 129 bytes: 42 of them fit 128.
    const std::string kana = repeat("\xe3\x81\x82", 43);
    EXPECT_EQ(cut(kana, 128), repeat("\xe3\x81\x82", 42));

    // The last character takes bytes 4 and 5. A limit of 4 would split it, so it is dropped whole;
    // a limit of 5 just holds it.
    EXPECT_EQ(cut("caf\xc3\xa9", 4), "caf");
    EXPECT_EQ(cut("caf\xc3\xa9", 5), "caf\xc3\xa9");
    EXPECT_EQ(cut("\xf0\x9f\x98\x80!", 4), "\xf0\x9f\x98\x80");
}

// The length comes from the lead byte alone: 0xF8 announces five bytes and 0xFC six, although
// current UTF-8 ends at four. In the first case 5 + 1 bytes fill the limit of 6 exactly.
TEST(SubUtf8StringOfMaxBytes, FiveAndSixByteLeadsAreTakenByTheirLength) {
    EXPECT_EQ(cut("\xf8\x88\x80\x80\x80z", 6), "\xf8\x88\x80\x80\x80z");
    EXPECT_EQ(cut("\xfc\x84\x80\x80\x80\x80", 6), "\xfc\x84\x80\x80\x80\x80");
}

TEST(SubUtf8StringOfMaxBytes, InvalidLeadByteCopiesNothing) {
    // The literal is split because a hex escape takes in all hex digits that follow, and a, b and
    // c are hex digits.
    EXPECT_EQ(cut("\x80"
                  "abc",
                  128),
              "");
    // Even after valid characters.
    EXPECT_EQ(cut("abc\xff"
                  "def",
                  128),
              "");
    // An invalid lead discards the valid characters before it too, so the result is empty and not
    // "ab".
    EXPECT_EQ(cut("ab\xfe", 128), "");
    // The walk ends at the first character beyond the limit; bytes after it are not looked at.
    EXPECT_EQ(cut("abcd\x80", 3), "abc");
}

TEST(SubUtf8StringOfMaxBytes, CharacterRunningPastTheEndIsNotTaken) {
    // 0xE3 announces three bytes and only two are left. Unlike an invalid lead, this keeps what
    // came before.
    EXPECT_EQ(cut("ab\xe3\x81", 128), "ab");
    EXPECT_EQ(cut("\xc3", 128), "");
}

TEST(SubUtf8StringOfMaxBytes, MissingOrEmptyTextCopiesNothing) {
    std::array<char, 8> out{};
    EXPECT_EQ(subUtf8StringOfMaxBytes(nullptr, out, 8), 0u);
    EXPECT_EQ(subUtf8StringOfMaxBytes("", out, 8), 0u);
}

TEST(SubUtf8StringOfMaxBytes, StaysWithinTheArea) {
    std::array<char, 5> out{};
    // The span covers four of the five bytes and the limit is far larger, so the size of the span
    // must bound the copy. The returned 4 means that text fills the whole span, with no room for a
    // terminator; the marker behind it shows an overrun.
    out[4] = '#';
    EXPECT_EQ(subUtf8StringOfMaxBytes("abcdefgh", std::span(out).first(4), 128), 4u);
    EXPECT_EQ(out[4], '#');
}

// The converters under test share one signature, so a table can hold them as function pointers and
// run them through one loop.
struct Conversion {
    const char* name;
    int (*convert)(const char*, std::span<char>, std::size_t);
    std::string utf8;
    std::string expected;
};

TEST(ConvertUtf8, ConvertsIntoThePrinterCharacterSets) {
    const Conversion cases[] = {
        {"latin1", convertUtf8ToWinLatin1, "caf\xc3\xa9", "caf\xe9"},
        {"sjis", convertUtf8ToShiftJis,
         "\xe3\x81\x82"
         "a",
         "\x82\xa0"
         "a"},
        {"big5", convertUtf8ToBig5, "\xe4\xb8\xad", "\xa4\xa4"},
        {"euc-kr", convertUtf8ToEucKr, "\xea\xb0\x80", "\xb0\xa1"},
    };
    for (const Conversion& c : cases) {
        // One byte more than the limit of 128, which leaves room for a terminator after the
        // longest result.
        std::array<char, 129> out{};
        EXPECT_EQ(c.convert(c.utf8.c_str(), out, 128), 0) << c.name;
        EXPECT_EQ(std::string(out.data()), c.expected) << c.name;
    }
}

// A conversion that stops early still returns 0, so the return value does not tell a caller that
// text was lost. Only the output shows how far it came.
TEST(ConvertUtf8, StopsAtTheFirstCharacterTheTargetCannotHold) {
    std::array<char, 129> out{};
    // Japanese first: nothing is representable in ISO-8859-1.
    EXPECT_EQ(convertUtf8ToWinLatin1("\xe6\x97\xa5\xe6\x9c\xac"
                                     "abc",
                                     out, 128),
              0);
    EXPECT_EQ(std::string(out.data()), "");

    std::array<char, 129> partial{};
    EXPECT_EQ(convertUtf8ToWinLatin1("ab\xe6\x97\xa5"
                                     "cd",
                                     partial, 128),
              0);
    EXPECT_EQ(std::string(partial.data()), "ab");
}

TEST(ConvertUtf8, StopsWhenTheNextCharacterDoesNotFitTheLimit) {
    std::array<char, 129> out{};
    // Three two-byte Shift-JIS characters do not fit 5 bytes: two of them stay.
    EXPECT_EQ(convertUtf8ToShiftJis("\xe3\x81\x82\xe3\x81\x82\xe3\x81\x82", out, 5), 0);
    // Two characters end at byte 4. The fifth byte stays unused, as half of a two-byte character
    // would be garbage to the printer.
    EXPECT_EQ(std::string(out.data()), "\x82\xa0\x82\xa0");
}

TEST(ConvertUtf8, StopsAtInvalidUtf8) {
    std::array<char, 129> out{};
    // 0xC3 needs a continuation byte from 0x80 to 0xBF and "(" is not one, so the output ends
    // before it and the valid "cd" behind it is lost as well.
    EXPECT_EQ(convertUtf8ToWinLatin1("ab\xc3(cd", out, 128), 0);
    EXPECT_EQ(std::string(out.data()), "ab");
}

TEST(ConvertUtf8, EmptyTextWritesNothing) {
    std::array<char, 4> out{'x', 'x', 'x', 'x'};
    // An empty input is reported as -1 and leaves the area as it was, terminator included. That
    // sets it apart from a text whose first character cannot be converted, which gives 0 and an
    // empty string.
    EXPECT_EQ(convertUtf8ToEucKr("", out, 3), -1);
    EXPECT_EQ(out[0], 'x');
}

TEST(ConvertStrCode, UnknownCharacterSetFails) {
    std::array<char, 16> out{};
    EXPECT_EQ(convertStrCode("UTF-8", "abc", "NO-SUCH-CHARSET", out), -1);
}

}  // namespace
