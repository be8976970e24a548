// Reading a settings file within bounds: the size and nesting limits before the property-list
// library sees the bytes, what the store makes of a file it cannot read, and moving such a file
// aside so that no save replaces it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "CoreTestSupport.h"
#include "PreferenceStore.h"
#include "SettingsFile.h"

namespace velquin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testsupport::CoreTest;
using testsupport::plistOfStrings;
using testsupport::plistWithBody;
using testsupport::readFile;

std::string repeated(const std::string& text, std::size_t times) {
    std::string result;
    for (std::size_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// Arrays nested `depth` deep, as XML.
std::string nestedXml(std::size_t depth) {
    // One level costs 15 bytes, 7 for the opening tag and 8 for the closing one. So 4 000 levels
    // take 60 000 bytes and still fit in 64 KiB, while 200 000 levels take 3 MB; the cases below
    // that expect a nesting or a size problem rely on this.
    return plistWithBody(repeated("<array>", depth) + repeated("</array>", depth));
}

// Appends the value high byte first, as binary property lists store numbers: 300 becomes 0x01
// 0x2C. Bits above the low sixteen are cut off, so the references and offsets passed in must stay
// below 65 536.
void put16(std::string& bytes, std::size_t value) {
    bytes += static_cast<char>((value >> 8) & 0xff);
    bytes += static_cast<char>(value & 0xff);
}

// A binary property list of `depth` arrays, each holding the next (two-byte references and
// offsets), written by hand so that the test does not depend on the library it guards.
std::string nestedBinary(std::size_t depth) {
    // Offsets count from the start of the file, signature included, so the first array sits at
    // offset 8.
    std::string bytes = "bplist00";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < depth; ++i) {
        // Taken before the array's own bytes are added, so that it points at the array's first
        // byte.
        offsets.push_back(bytes.size());
        if (i + 1 < depth) {
            // 0xA1 marks an array of one element; the two bytes after it are that element's object
            // number, here the next array. Such an array takes three bytes.
            bytes += static_cast<char>(0xA1);
            put16(bytes, i + 1);
        } else {
            // The innermost array is empty and takes a single byte, so 3 000 arrays end at 8 + 2
            // 999 * 3 + 1 = 9 006, which is where the offset table starts.
            bytes += static_cast<char>(0xA0);
        }
    }
    const std::size_t table = bytes.size();
    for (const std::size_t offset : offsets) {
        put16(bytes, offset);
    }
    // The trailer is exactly 32 bytes: these six, the two sizes, then three eight-byte numbers. A
    // reader locates it from the end of the file, so nothing may follow it.
    bytes += std::string(6, '\0');
    bytes += '\x02';  // offset size
    bytes += '\x02';  // reference size
    // The object count, the number of the root object and the start of the offset table. At depth
    // 3 000 the whole file is 9 006 + 6 000 + 32 = 15 038 bytes, well within the size limit, so
    // its depth is what gets it refused.
    for (const std::uint64_t value :
         {std::uint64_t(depth), std::uint64_t(0), std::uint64_t(table)}) {
        for (int shift = 56; shift >= 0; shift -= 8) {
            bytes += static_cast<char>((value >> shift) & 0xff);
        }
    }
    return bytes;
}

// Hands the bytes straight to nestingProblem, with no size check in front. That is why XML 20 000
// deep, about 300 000 bytes, is refused for its nesting here, while an oversized file is refused
// for its size in the test below.
TEST(SettingsFileNesting, XmlAndBinaryAreMeasuredUpToTheLimit) {
    const std::size_t limit = kMaximumSettingsNesting;
    // The limit counts containers that are open at the same time: 100 dictionaries side by side in
    // one array are two levels, not 101. The last case has 18 bytes, too few to hold a 32-byte
    // trailer; that is not a nesting problem, so none is reported.
    const struct {
        const char* name;
        std::string bytes;
        bool refused;
    } cases[] = {
        {"a dictionary of strings", plistOfStrings({{"UID", "1"}, {"ServerName", "a<b"}}), false},
        {"XML at the limit", nestedXml(limit), false},
        {"XML one deeper", nestedXml(limit + 1), true},
        {"XML 20 000 deep", nestedXml(20000), true},
        {"empty containers do not nest", plistWithBody(repeated("<array/>", 100)), false},
        {"siblings do not nest",
         plistWithBody("<array>" + repeated("<dict></dict>", 100) + "</array>"), false},
        {"tags in a comment or character data do not count",
         plistWithBody("<!--" + repeated("<array>", 100) +
                       "--><dict><key>a</key><string><![CDATA[" + repeated("<dict>", 100) +
                       "]]></string></dict>"),
         false},
        {"binary at the limit", nestedBinary(limit), false},
        {"binary one container more", nestedBinary(limit + 1), true},
        {"binary 3 000 deep", nestedBinary(3000), true},
        {"a truncated binary trailer", "bplist00" + std::string(10, '\xA1'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problem = nestingProblem(c.bytes);
        EXPECT_EQ(problem.has_value(), c.refused) << problem.value_or("");
        if (problem) {
            EXPECT_THAT(*problem, HasSubstr("nested more than " + std::to_string(limit)));
        }
    }
}

using SettingsFileTest = CoreTest;

TEST_F(SettingsFileTest, ADamagedUserFileIsNamedAndReadsAsNoKeyWithoutCrashing) {
    // With an empty defaults file neither file holds a ServerPort, so the 80 expected below has to
    // come from the built-in fallback.
    writeDefaults(plistWithBody("<dict/>"));
    const std::string path = folders_.userPreferencePath();
    const struct {
        const char* name;
        std::string content;
        std::uintmax_t grownTo;  // holes added to reach this size
        const char* reason;      // nothing: readable
    } cases[] = {
        {"readable", plistOfStrings({{"UID", "42"}}), 0, nullptr},
        {"truncated", plistOfStrings({{"UID", "42"}}).substr(0, 60), 0, "not a property list"},
        {"garbage", "\x01\x02\x03 garbage \xff", 0, "not a property list"},
        {"empty", "", 0, "empty"},
        {"an array at the root", plistWithBody("<array><string>42</string></array>"), 0,
         "not a property list with a dictionary"},
        {"exactly 64 KiB of padding after the dictionary",
         plistOfStrings({{"UID", "42"}}) + std::string(1000, ' '), kMaximumSettingsFileSize,
         nullptr},
        {"one byte beyond 64 KiB", plistOfStrings({{"UID", "42"}}), kMaximumSettingsFileSize + 1,
         "larger than 64 KiB"},
        {"50 MB", plistOfStrings({{"UID", "42"}}), 50u * 1024 * 1024, "larger than 64 KiB"},
        {"200 000 levels deep (3 MB)", nestedXml(200000), 0, "larger than 64 KiB"},
        {"4 000 levels deep within 64 KiB", nestedXml(4000), 0, "nested more than"},
        {"binary, 3 000 levels deep", nestedBinary(3000), 0, "nested more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeUserPreferences(c.content);
        if (c.grownTo != 0) {
            // Whitespace, not holes, where the file must stay well-formed.
            if (c.reason == nullptr) {
                // The stream is a temporary and closes at the end of the statement, so the spaces
                // are in the file before the store reads it. The subtraction is unsigned: the
                // content must be shorter than grownTo. The file ends up exactly at the limit,
                // which is still accepted.
                std::ofstream(path, std::ios::app)
                    << std::string(c.grownTo - fs::file_size(path), ' ');
            } else {
                // Extends the file with zero bytes. They would spoil the XML, yet the reason
                // expected is the size, so the size must be judged before the content.
                fs::resize_file(path, c.grownTo);
            }
        }
        const auto problem = PreferenceStore::userFileProblem();
        if (c.reason == nullptr) {
            EXPECT_EQ(problem, std::nullopt);
            EXPECT_EQ(PreferenceStore::getPrintUID(), "42");
            continue;
        }
        ASSERT_TRUE(problem.has_value());
        EXPECT_THAT(*problem, HasSubstr(c.reason));
        // A refused file gives no key at all, even where its first bytes are a complete dictionary
        // with a UID, as in the 50 MB case.
        EXPECT_EQ(PreferenceStore::getConfigValue("UID"), std::nullopt);
        EXPECT_EQ(PreferenceStore::getServerPort(), "80");  // the defaults show
    }
}

TEST_F(SettingsFileTest, OnlyARegularFileIsReadAndAFifoDoesNotBlock) {
    const std::string path = folders_.userPreferencePath();
    fs::create_directories(fs::path(path).parent_path());
    // Nothing opens this fifo for writing, so an ordinary blocking open for reading would wait
    // without end and hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(readSettingsFile(path).problem, "not a regular file");
    EXPECT_THAT(PreferenceStore::userFileProblem().value_or(""), HasSubstr("not a regular file"));
    fs::remove(path);
    // A directory can be opened for reading on POSIX systems, so a successful open alone does not
    // prove a regular file.
    fs::create_directory(path);
    EXPECT_EQ(readSettingsFile(path).problem, "not a regular file");
    fs::remove(path);
    // A missing file is nothing to tell.
    EXPECT_TRUE(readSettingsFile(path).missing);
    EXPECT_EQ(PreferenceStore::userFileProblem(), std::nullopt);
}

TEST_F(SettingsFileTest, AnUnreadableFileIsMovedAsideWholeAndEachOneIsKept) {
    const std::string path = folders_.userPreferencePath();
    const fs::path folder = fs::path(path).parent_path();
    // Collects the files moved aside, recognised by the suffix in their names. The folder must
    // exist by the first call, since directory_iterator throws otherwise; that call comes after a
    // preference file has been written.
    const auto aside = [&] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().find(PreferenceStore::unreadableSuffix()) !=
                std::string::npos) {
                found.push_back(entry.path());
            }
        }
        return found;
    };
    // Nothing to move: no file, a readable file.
    EXPECT_EQ(PreferenceStore::setAsideUnreadableFile(), std::nullopt);
    writeUserPreferences(plistOfStrings({{"UID", "42"}}));
    EXPECT_EQ(PreferenceStore::setAsideUnreadableFile(), std::nullopt);
    EXPECT_TRUE(aside().empty());

    // Two unreadable files in a row (within the same second): both are kept, neither replaced.
    writeUserPreferences("first damaged file");
    const auto first = PreferenceStore::setAsideUnreadableFile();
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(readFile(*first), "first damaged file");
    // The new name begins with the full old path, so the file stays in its folder. What follows
    // the suffix is left open, because two files moved within one second need different names.
    EXPECT_THAT(*first, HasSubstr(path + PreferenceStore::unreadableSuffix()));
    writeUserPreferences("second damaged file");
    const auto second = PreferenceStore::setAsideUnreadableFile();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
    EXPECT_EQ(readFile(*first), "first damaged file");
    EXPECT_EQ(readFile(*second), "second damaged file");
    // Counts the folder itself, so a stray third copy or a lost one would show even if both
    // returned paths were right.
    EXPECT_EQ(aside().size(), 2u);
}

TEST_F(SettingsFileTest, TheSetupViewsSaveMovesAnUnreadableFileAsideBeforeAnythingPlacesIt) {
    writeUserPreferences("damaged");
    SetupViewForm form;
    form.serverName = "127.0.0.1";
    form.serverPort = "80";
    form.printUID = "42";
    // Starts as true so that a save which skips the copy step fails the check below as well.
    bool sawFileAtCopy = true;
    ASSERT_TRUE(PreferenceStore::saveSetupView(form, std::nullopt, std::nullopt, true, [&] {
        // Looks at the moment of the copy: the unreadable file must already be gone from its
        // place, not merely by the time the save returns.
        sawFileAtCopy = fs::exists(folders_.userPreferencePath());
        return true;
    }));
    EXPECT_FALSE(sawFileAtCopy) << "the copy step would have replaced the unreadable file";
    // Without the copy flag (the install road, whose script places the staged file) too.
    writeUserPreferences("damaged again");
    ASSERT_TRUE(PreferenceStore::saveSetupView(form, std::nullopt, std::nullopt, false, {}));
    EXPECT_FALSE(fs::exists(folders_.userPreferencePath()));
    // A staging copy that could not be written places nothing: the file stays where it is.
    writeUserPreferences("damaged a third time");
    // Without the staging folder the staged copy cannot be written. The save must fail at that
    // point, before the move, or the user would be left with no file in place.
    fs::remove_all(folders_.staging());
    EXPECT_FALSE(PreferenceStore::saveSetupView(form, std::nullopt, std::nullopt, true, {}));
    EXPECT_EQ(readFile(folders_.userPreferencePath()), "damaged a third time");
}

}  // namespace
}  // namespace velquin
