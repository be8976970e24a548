// What the settings table tells its readers, rendered from the table: the option lines of the
// usage text, the manual page's SETTINGS section, the README's settings reference and the bash
// completion's option lists. Each takes the tables as arguments, so that a test can render them
// with a row added; the program `velquin-settings-reference` writes them into the manual page,
// the README and the completion script (scripts/generate-settings-reference), and a test checks
// that those files hold what the table gives.
#pragma once

#include "SettingsTable.h"

#include <optional>
#include <span>
#include <string>

namespace velquin::cli {

struct SettingsTables {
    std::span<const settings::Setting> settings = settings::kSettings;
    std::span<const settings::ConfigureOption> options = settings::kConfigureOptions;
};

// The options of `velquin --configure` that set settings, two columns, one line each (or two
// when the option has a file form), in the order of the options table.
std::string usageOptionLines(const SettingsTables& tables = {});

// The manual page's SETTINGS section, from ".SH SETTINGS" on: every key with its meaning, its
// default, its option and whether it can be set machine-wide or locked.
std::string manualSettingsSection(const SettingsTables& tables = {});

// The README's settings reference: a Markdown table of the same.
std::string markdownSettingsReference(const SettingsTables& tables = {});

// The bash completion's lines that list the options: the options of --configure, and those that
// take a value (and of them, those that take a file name).
std::string completionOptionLines(const SettingsTables& tables = {});

// Replaces the text between the line holding `begin` and the line holding `end` (both kept) in
// `document` with `generated`; nothing when a marker is missing.
std::optional<std::string> replaceBetweenMarkers(const std::string& document,
                                                 const std::string& begin, const std::string& end,
                                                 const std::string& generated);

// The markers of the generated parts in each file.
inline constexpr const char* kGeneratedBegin = "BEGIN GENERATED FROM THE SETTINGS TABLE";
inline constexpr const char* kGeneratedEnd = "END GENERATED FROM THE SETTINGS TABLE";

}  // namespace velquin::cli
