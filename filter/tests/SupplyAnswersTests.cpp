// The printer's answers read into state words, state lines and levels.
#include "SupplyAnswers.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

TEST(StateWord, FirstOctetIsHighAndExtraOctetsAreIgnored) {
    // The sv suffix keeps the length of the literal, so octets after a NUL count. A missing second
    // octet reads as zero: 40 alone gives 0x4000.
    struct Case {
        std::string_view octets;
        int expected;
    } cases[] = {
        {""sv, 0},
        {"\x40"sv, 0x4000},
        {"\x40\x80"sv, 0x4080},
        {"\xFF\xFF"sv, 0xFFFF},
        {"\x00\x08\x77"sv, 0x0008},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stateWord(c.octets.data(), static_cast<int>(c.octets.size())), c.expected)
            << c.octets.size() << " octets";
    }
    // A null pointer with a positive length and a negative length both give 0, the same as an
    // empty answer.
    EXPECT_EQ(stateWord(nullptr, 2), 0);
    EXPECT_EQ(stateWord("\x40\x80", -1), 0);
}

TEST(StateChangeLines, OneLinePerChangedRowInTableOrder) {
    // Only differences between the two words produce lines. From 0x0080 to 0x8008 one bit goes and
    // two arrive, and the minus line stands between the plus lines because the table decides the
    // order, not the kind of change.
    struct Case {
        int previous;
        int state;
        std::string expected;
    } cases[] = {
        {0x4000, 0x4000, ""},
        {0, 0x2000, "STATE: +toner-low-report\n"},
        {0x2000, 0, "STATE: -toner-low-report\n"},
        // both bits of the row share one keyword: either one sets it
        {0, 0x0004, "STATE: +media-empty-warning\n"},
        {0x0080, 0x8008,
         "STATE: +media-low-report\nSTATE: -input-tray-missing-warning\n"
         "STATE: +output-area-full-warning\n"},
        // bits that no row names change nothing
        {0, 0x0103, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stateChangeLines(c.previous, c.state), c.expected)
            << std::hex << c.previous << " -> " << c.state;
    }
}

TEST(StateChangeLines, FirstReportListsEveryKeyword) {
    std::string expected;
    // The expected text is built from the table itself, so a new row needs no change here. A
    // previous word of -1 means that nothing was reported yet, and then keywords that are off get
    // a line as well.
    for (const PrinterState& row : printer_states) {
        expected += std::string("STATE: ") + (row.mask == 0x1000 ? '+' : '-') + row.keyword + "\n";
    }
    EXPECT_EQ(stateChangeLines(-1, 0x1000), expected);
}

TEST(ReadSnmpLevel, OnlyADecimalLevelAndNothingElse) {
    // The range is -100 to 100 inclusive. Spaces, a plus sign, a trailing NUL or a number too
    // large for the type make the whole answer invalid; nothing is trimmed or clamped.
    struct Case {
        std::string_view text;
        bool read;
        int level;
    } cases[] = {
        {"50", true, 50},    {"-100", true, -100},
        {"100", true, 100},  {"0", true, 0},
        {"101", false, 0},   {"-101", false, 0},
        {"", false, 0},      {" 5", false, 0},
        {"5 ", false, 0},    {"+5", false, 0},
        {"5%", false, 0},    {"abc", false, 0},
        {"5\0"sv, false, 0}, {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        // A value that no case expects, so an untouched level can be told from one that was
        // written.
        int level = 77;
        EXPECT_EQ(readSnmpLevel(c.text, &level), c.read) << c.text;
        EXPECT_EQ(level, c.read ? c.level : 77) << c.text << ": a refused answer sets nothing";
    }
}

TEST(ReadDeviceIdLevels, ReadsTheRtnTokenAsScanfWould) {
    // The result is -1 without an RTN token, 1 when the levels the colour type needs are known
    // (four for colour, one for mono), and 0 when some are still missing. Text that is not a
    // number ends the reading, so "90,x,70,60" gives only 90. A number out of range is skipped, so
    // "101,80,70,60" still gives the last three. Of two tokens the first counts.
    struct Case {
        std::string_view device_id;
        int color_type;
        int result;
        int levels[4];  // -7: not read (known stays false)
    } cases[] = {
        {"MFG:K;MDL:M;"sv, kColorTypeColor, -1, {-7, -7, -7, -7}},
        {"MFG:K;RTN:st/90,80,70,60;"sv, kColorTypeColor, 1, {90, 80, 70, 60}},
        {"RTN:st/ 5,  6,7,8%"sv, kColorTypeColor, 1, {5, 6, 7, 8}},
        {"RTN:st/33;RTN:st/44;"sv, kColorTypeMono, 1, {33, -7, -7, -7}},
        {"RTN:st/90,80"sv, kColorTypeColor, 0, {90, 80, -7, -7}},
        {"RTN:st/90,x,70,60"sv, kColorTypeColor, 0, {90, -7, -7, -7}},
        {"RTN:st/101,80,70,60"sv, kColorTypeColor, 0, {-7, 80, 70, 60}},
        {"RTN:90,80,70,60"sv, kColorTypeColor, 0, {-7, -7, -7, -7}},
        {"RTN:;"sv, kColorTypeMono, 0, {-7, -7, -7, -7}},
        // the text ends at a NUL
        {"MFG:K;\0RTN:st/5"sv, kColorTypeMono, -1, {-7, -7, -7, -7}},
    };
    for (const Case& c : cases) {
        // Starts with nothing known in each case, since known levels carry over between calls on
        // the same record.
        SupplyInfo info{};
        EXPECT_EQ(readDeviceIdLevels(c.device_id, c.color_type, &info), c.result) << c.device_id;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(info.known[k], c.levels[k] != -7) << c.device_id << " marker " << k;
            if (info.known[k]) {
                EXPECT_EQ(info.levels[k], c.levels[k]) << c.device_id << " marker " << k;
            }
        }
    }
}

TEST(ReadDeviceIdLevels, LevelsNotReadKeepTheirLastValues) {
    SupplyInfo info{};
    ASSERT_EQ(readDeviceIdLevels("RTN:st/1,2,3,4", kColorTypeColor, &info), 1);
    EXPECT_EQ(readDeviceIdLevels("RTN:st/9,200", kColorTypeColor, &info), 1)
        << "every level is still known from the answer before";
    // Only the 9 is taken over. 200 is out of range, so the second level stays 2, and the last two
    // are not in the new answer.
    const int expected[4] = {9, 2, 3, 4};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(info.levels[k], expected[k]) << k;
    }
}

}  // namespace
