// The header text buffer and its formatter: conversions, line endings and the bound of the
// area.
#include "InsertString.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// A buffer over its own zero-filled area, with an end marker behind the area so that a write
// past it shows.
template <std::size_t N>
struct Area {
    std::array<char, N + 1> bytes{};
    InsertBuffer buffer{std::span<char>(bytes.data(), N)};
    Area() { bytes[N] = '#'; }
    bool endIntact() const { return bytes[N] == '#'; }
};

TEST(Lfsprintf, FormatsIntegersPercentAndLineEnding) {
    Area<64> area;
    EXPECT_EQ(lfsprintf("\n", area.buffer, "A=%d%%\n", 5), 5u);
    EXPECT_EQ(area.buffer.text(), "A=5%\n");
    EXPECT_EQ(area.bytes[5], '\0');
}

TEST(Lfsprintf, LeavesUnknownConversionsAsTheyStand) {
    Area<64> area;
    const char* format = "50%x";  // not a literal, so the compiler does not check it
    lfsprintf("\n", area.buffer, format);
    EXPECT_EQ(area.buffer.text(), "50%x");

    Area<64> trailing;
    const char* endsInPercent = "100%";
    lfsprintf("\n", trailing.buffer, endsInPercent);
    EXPECT_EQ(trailing.buffer.text(), "100%");

    // A "%" before a line feed: the line feed still becomes the line ending.
    Area<64> beforeLf;
    const char* percentLf = "a%\nb";
    lfsprintf("\r\n", beforeLf.buffer, percentLf);
    EXPECT_EQ(beforeLf.buffer.text(), "a%\r\nb");
}

TEST(Lfsprintf, TurnsEveryLineFeedOfTheFormatIntoTheLineEnding) {
    Area<64> area;
    lfsprintf("\r\n", area.buffer, "one\ntwo=%s\n", "x\ny");
    // Line feeds inside arguments are the caller's business, not the format's.
    EXPECT_EQ(area.buffer.text(), "one\r\ntwo=x\ny\r\n");
}

TEST(Lfsprintf, AppendsAtTheCursorAcrossCalls) {
    Area<64> area;
    lfsprintf("\n", area.buffer, "%s=", "COPIES");
    lfsprintf("\n", area.buffer, "%d\n", -12);
    EXPECT_EQ(area.buffer.text(), "COPIES=-12\n");
    EXPECT_EQ(area.buffer.cursor, 11u);
}

TEST(Lfsprintf, CutsWhatDoesNotFitAndNeverWritesPastTheArea) {
    // 10 bytes of room left: 9 bytes of a 20-byte text, then the terminator.
    Area<16> area;
    lfsprintf("\n", area.buffer, "123456");
    lfsprintf("\n", area.buffer, "%s", "abcdefghijklmnopqrst");
    EXPECT_EQ(area.buffer.text(), "123456abcdefghi");
    EXPECT_EQ(area.bytes[15], '\0');
    EXPECT_TRUE(area.endIntact());

    // A full buffer takes nothing more, a line ending or an integer included.
    EXPECT_EQ(lfsprintf("\n", area.buffer, "%d\n", 7), 0u);
    EXPECT_EQ(area.buffer.cursor, 15u);
    EXPECT_TRUE(area.endIntact());
}

TEST(Lfsprintf, CutsALongLineEnding) {
    Area<4> area;
    lfsprintf("\r\n", area.buffer, "ab\n");
    EXPECT_EQ(area.buffer.text(), "ab\r");
    EXPECT_TRUE(area.endIntact());
}

TEST(Lfsprintf, EmptyFormatOnlyTerminatesAtTheCursor) {
    Area<8> area;
    area.bytes.fill('x');
    area.bytes[8] = '#';
    area.buffer.cursor = 3;
    const char* empty = "";
    EXPECT_EQ(lfsprintf("\n", area.buffer, empty), 0u);
    EXPECT_EQ(area.bytes[3], '\0');
    EXPECT_EQ(area.buffer.cursor, 3u);
}

TEST(Lfsprintf, MissingTextArgumentAppendsNothing) {
    Area<16> area;
    // Read through a volatile so the optimiser cannot see, and warn about, the null argument.
    const char* volatile missing = nullptr;
    lfsprintf("\n", area.buffer, "[%s]", static_cast<const char*>(missing));
    EXPECT_EQ(area.buffer.text(), "[]");
}

TEST(InsertBufferClear, ZeroesTheAreaAndRewindsTheCursor) {
    Area<8> area;
    lfsprintf("\n", area.buffer, "abc");
    area.buffer.clear();
    EXPECT_TRUE(area.buffer.empty());
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(area.bytes[i], '\0');
    }
}

TEST(GetLinefeedCode, EmptySampleGivesLineFeed) {
    std::array<char, 3> bytes{};
    InsertBuffer ending{bytes};
    getLinefeedCode("", ending, 0);
    EXPECT_EQ(ending.text(), "\n");
    getLinefeedCode(nullptr, ending, 0);
    EXPECT_EQ(ending.text(), "\n");
}

TEST(GetLinefeedCode, FollowsTheFirstLineEndingOfASample) {
    struct Case {
        std::string sample;
        std::string ending;
    };
    for (const Case& c : {Case{"a\r\nb\n", "\r\n"}, Case{"a\rb", "\r"}, Case{"a\nb\r\n", "\n"},
                          Case{"no line end", "\n"}}) {
        std::array<char, 3> bytes{};
        InsertBuffer ending{bytes};
        getLinefeedCode(c.sample.data(), ending, c.sample.size());
        EXPECT_EQ(ending.text(), c.ending) << c.sample;
    }
}

TEST(GetQuotedValueText, LeavesOutQuotesControlBytesAndDel) {
    EXPECT_EQ(getQuotedValueText("a\"b\r\nc@PJL"), "abc@PJL");
    EXPECT_EQ(getQuotedValueText("caf\xc3\xa9"), "caf\xc3\xa9");
    EXPECT_EQ(getQuotedValueText("\"\"\n"), "");
    // every byte from 0x00 to 0x1F and 0x7F goes; space, "~" and bytes from 0x80 stay
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(static_cast<char>(byte));
    }
    std::string expected;
    for (int byte = 0x20; byte < 256; ++byte) {
        if (byte != '"' && byte != 0x7F) {
            expected.push_back(static_cast<char>(byte));
        }
    }
    EXPECT_EQ(getQuotedValueText(all), expected);
}

}  // namespace
