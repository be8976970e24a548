// What the settings table tells its readers: the usage text, the manual page's SETTINGS section,
// the README's reference and the bash completion come from the table. The files in the tree hold
// what the table gives (scripts/generate-settings-reference rewrites them), and a row added to
// the table shows in every one of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "Files.h"
#include "SettingsReference.h"
#include "SettingsTable.h"

#include <string>
#include <vector>

namespace velquin::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The part of a file between the generator's markers.
std::string generatedPart(const std::string& path) {
    const std::string content = testsupport::readFile(path);
    const auto begin = content.find(kGeneratedBegin);
    const auto end = content.find(kGeneratedEnd);
    if (begin == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << path << " has no generated part";
        return {};
    }
    const auto from = content.find('\n', begin) + 1;
    return content.substr(from, content.rfind('\n', end) + 1 - from);
}

TEST(SettingsReference, FilesInTheTreeHoldWhatTheTableGives) {
    const std::string source = VELQUIN_SOURCE_DIR;
    const std::string hint = "; run scripts/generate-settings-reference";
    EXPECT_EQ(generatedPart(source + "/app/man/velquin.1"), manualSettingsSection()) << hint;
    EXPECT_EQ(generatedPart(source + "/README.md"), markdownSettingsReference()) << hint;
    EXPECT_EQ(generatedPart(source + "/packaging/linux/velquin.bash-completion"),
              completionOptionLines())
        << hint;
}

TEST(SettingsReference, EveryKeyAndOptionIsDescribed) {
    const std::string manual = manualSettingsSection();
    const std::string reference = markdownSettingsReference();
    const std::string usage = usageText("velquin");
    const std::string completion = completionOptionLines();
    for (const settings::Setting& setting : settings::kSettings) {
        SCOPED_TRACE(setting.key);
        EXPECT_THAT(manual, HasSubstr(".B " + std::string(setting.key) + "\n"));
        EXPECT_THAT(reference,
                    HasSubstr("| `" + std::string(setting.key) + "` | " + setting.label));
        const bool machineWide = setting.scope == settings::Scope::MachineWide;
        EXPECT_THAT(reference, HasSubstr("| `" + std::string(setting.key) + "` |"));
        const auto row = reference.find("| `" + std::string(setting.key) + "` |");
        const std::string line = reference.substr(row, reference.find('\n', row) - row);
        EXPECT_THAT(line, HasSubstr(machineWide ? "| yes |" : "| no |"));
    }
    for (const settings::ConfigureOption& option : settings::kConfigureOptions) {
        for (const char* name : {option.name, option.negation, option.fileOption}) {
            if (*name != '\0') {
                EXPECT_THAT(usage, HasSubstr(name));
                EXPECT_THAT(completion, HasSubstr(name));
            }
        }
    }
}

// A maintainer adds one setting: a row of kSettings with its option. Rendered from the tables
// with that row, every output shows it, and it is the table, not a hand-kept list, that brings it.
TEST(SettingsReference, AnAddedRowShowsInEveryOutput) {
    std::vector<settings::Setting> rows(std::begin(settings::kSettings),
                                        std::end(settings::kSettings));
    rows.push_back({"TrayColour", "blue", "blue", "the colour of the paper tray's light",
                    settings::kPreferences, "--tray-colour", settings::Scope::MachineWide});
    std::vector<settings::ConfigureOption> options(std::begin(settings::kConfigureOptions),
                                                   std::end(settings::kConfigureOptions));
    options.push_back(
        {"--tray-colour", settings::OptionKind::Text, "COLOUR", "", "the paper tray's light"});
    const SettingsTables added{rows, options};

    const std::string manual = manualSettingsSection(added);
    EXPECT_THAT(manual, HasSubstr(".B TrayColour\nThe colour of the paper tray's light. Default: "
                                  "\"blue\"; shown in the preferences window.\nSet with\n"
                                  ".BR \\-\\-tray\\-colour ;\nmachine-wide"));
    EXPECT_THAT(markdownSettingsReference(added),
                HasSubstr("| `TrayColour` | the colour of the paper tray's light | \"blue\" | "
                          "`--tray-colour COLOUR` | the preferences window | yes |"));
    EXPECT_THAT(usageOptionLines(added),
                HasSubstr("  --tray-colour COLOUR    the paper tray's light (with --system)\n"));
    const std::string completion = completionOptionLines(added);
    EXPECT_THAT(completion, HasSubstr(" --tray-colour"));
    // Offered as an option, and followed by a value rather than a file name.
    EXPECT_THAT(completion.substr(completion.find("takes_value")), HasSubstr("--tray-colour"));

    // Without the row, none of it.
    EXPECT_THAT(manualSettingsSection(), Not(HasSubstr("TrayColour")));
    EXPECT_THAT(usageText("velquin"), Not(HasSubstr("--tray-colour")));
}

TEST(SettingsReference, GeneratedPartIsReplacedBetweenItsMarkers) {
    const std::string document = "head\n# " + std::string(kGeneratedBegin) +
                                 " (kept)\nold\nold\n# " + kGeneratedEnd + "\ntail\n";
    EXPECT_EQ(replaceBetweenMarkers(document, kGeneratedBegin, kGeneratedEnd, "new\n"),
              "head\n# " + std::string(kGeneratedBegin) + " (kept)\nnew\n# " + kGeneratedEnd +
                  "\ntail\n");
    EXPECT_EQ(replaceBetweenMarkers("no markers\n", kGeneratedBegin, kGeneratedEnd, "x"),
              std::nullopt);
}

}  // namespace
}  // namespace velquin::cli
