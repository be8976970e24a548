// What the privileged copy places: a staged preference file rebuilt from the settings it may
// carry, never the staged bytes themselves. The copies hold only keys of settings::kSettings with
// string values a preference file can store (TextRules.h); a locked key holds its locked value
// (SettingLayers.h) whatever the staged file says, or when it says nothing. A document type, an
// entity, a comment, another key or a value of another type never reaches the copies.
#pragma once

#include "SettingLayers.h"
#include "SettingsFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velquin {

struct RebuiltSettings {
    // The copies' content: an XML property list. Nothing when the staged file is refused.
    std::optional<std::string> xml;
    // Why it was refused.
    std::string problem;
    // The settings written: those of the staged file in its own order (a locked one at its
    // place), then the locked settings it lacks, in the order of preferenceKeys().
    std::vector<std::pair<std::string, std::string>> settings;
    // Settings the staged file held that were left out: a value of another type or one that
    // cannot be stored. Entries that are not settings are counted only (their names are the
    // sender's text).
    std::vector<std::string> droppedSettings;
    std::size_t droppedOtherEntries = 0;
    // Settings whose value a locked file gave, in the order they were written.
    std::vector<std::string> lockedSettings;
};

// Rebuilds the staged file held in `bytes` against the administrator's locked settings in
// `layers`. Refused: bytes outside the bounds of every settings file (settingsBytesProblem:
// empty, larger than kMaximumSettingsFileSize, nested deeper than kMaximumSettingsNesting), and
// what is not an XML property list whose root is a dictionary.
RebuiltSettings rebuildStagedSettings(const std::string& bytes, const SettingLayers& layers);

}  // namespace velquin
