// The scripts' progress reaches the user while they run: the lines as they come, through the
// prompt layer; keyed lines read in the app's words, any other line as the script wrote it.
#include "AdminPrompt.h"
#include "ScriptLines.h"
#include "UnelevatedAdminPrompt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace velquin;
using namespace velquin::platform;
using Clock = std::chrono::steady_clock;

// A script that says it waits, then waits (as the install script does for a busy package
// manager): its line arrives at once, long before the script ends.
TEST(Progress, AWaitLineArrivesWhileTheScriptStillWaits) {
    UnelevatedAdminPrompt prompt;
    const auto begin = Clock::now();
    std::vector<std::pair<std::string, Clock::duration>> lines;
    const AdminResult outcome = prompt.runWithAdministratorPrivileges(
        {{"/bin/bash", true},
         {"-c", true},
         {"echo '[InstallProgressBusy|300] The package manager is busy: waiting'; sleep 3; "
          "printf 'done'",
          false}},
        [&](const std::string& line) { lines.emplace_back(line, Clock::now() - begin); });
    const auto ended = Clock::now() - begin;
    ASSERT_TRUE(outcome.succeeded());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, "[InstallProgressBusy|300] The package manager is busy: waiting");
    EXPECT_LT(lines[0].second, std::chrono::seconds(2));
    EXPECT_LT(lines[0].second + std::chrono::seconds(2), ended) << "not held until the end";
    EXPECT_EQ(lines[1].first, "done") << "an unterminated last line is passed on too";
    EXPECT_EQ(*outcome.result,
              "[InstallProgressBusy|300] The package manager is busy: waiting\n"
              "done");
}

TEST(Progress, KeyedLinesReadInTheAppsWords) {
    const std::map<std::string, std::string> table = {
        {"Wait", "Waiting up to %1 seconds"},
        {"Two", "%2 before %1"},
        {"Empty", ""},
    };
    const ScriptLineText textFor = [&table](const std::string& key) {
        const auto found = table.find(key);
        return found == table.end() ? std::string() : found->second;
    };
    struct Case {
        const char* line;
        const char* key;
        const char* shown;
    };
    const Case cases[] = {
        {"[Wait|300] The package manager is busy", "Wait", "Waiting up to 300 seconds"},
        {"[Two|a|b] a, b", "Two", "b before a"},
        // a value holding %2 stays as it is
        {"[Two|%2|x] English", "Two", "x before %2"},
        // unknown key, no text, too few values: the script's own English
        {"[Unknown|1] Step 1 of 3", "Unknown", "Step 1 of 3"},
        {"[Empty] Its own text", "Empty", "Its own text"},
        {"[Two|only] Only one value", "Two", "Only one value"},
        // not a key: the line as written
        {"Reading package lists...", "", "Reading package lists..."},
        {"[not a key] text", "", "[not a key] text"},
        {"[1Key] text", "", "[1Key] text"},
        {"[Key]text", "", "[Key]text"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseScriptLine(c.line).key, c.key);
        EXPECT_EQ(shownScriptLine(c.line, textFor), c.shown);
    }
}

}  // namespace
