// Machine-wide settings an administrator places beside the user's own file: site defaults
// (used where the user's file lacks a key) and locked settings (winning over the user's file).
// Each is a folder of property lists whose root dictionary maps the preference file's key names
// to strings, read in name order, a later file winning. A file that another user could have
// written or that is not such a dictionary is skipped, logged once and reported, never fatal.
// Nothing is cached: every lookup reads the folders anew, as the preference file is read.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velquin {

// The 28 keys a preference file, and so a layer file, may hold (those of settings::kSettings),
// in the order in which a layer file's settings are kept and the diagnosis names them.
const std::vector<std::string>& preferenceKeys();

// One layer file that was read, with its settings in the order of preferenceKeys().
struct LayerFile {
    std::string path;
    std::vector<std::pair<std::string, std::string>> settings;
};

// A file (or a whole folder) that was not used, and why.
struct SkippedLayerFile {
    std::string path;
    std::string reason;
};

// A value of one layer, with the file that gave it.
struct LayerValue {
    std::string value;
    std::string file;
    bool operator==(const LayerValue&) const = default;
};

struct SettingLayers {
    std::vector<LayerFile> siteFiles;    // in the order they were read
    std::vector<LayerFile> lockedFiles;  // in the order they were read
    std::vector<SkippedLayerFile> skipped;

    // The value of the last file of the layer that holds the key.
    std::optional<LayerValue> siteValue(const std::string& key) const;
    std::optional<LayerValue> lockedValue(const std::string& key) const;
};

// Reads both layers from the places of Locations.h. Each skipped file is logged once per
// process (every lookup reads the folders, so a bad file would otherwise fill the log).
SettingLayers readSettingLayers();

// What a layer file's bytes hold: its settings, or why it is not usable. A usable file is a
// property list (XML or binary) whose root dictionary holds only keys of preferenceKeys() that
// may be set machine-wide (settings::isMachineWide: never the proxy password, the print user
// ID, the DingTalk identifier or the last sign-in's server), each with a string that a
// preference file can store (TextRules.h). So a layer, and every lock the app or the root side
// of the copy applies, only ever gives a machine-wide setting.
struct LayerContent {
    std::vector<std::pair<std::string, std::string>> settings;
    std::optional<std::string> problem;
};
LayerContent parseLayerFile(const std::string& bytes);

// Writes a layer file the way an administrator's tool should: the settings as an XML property
// list, owned by root:root with mode 0644, replacing `folder` + `name` whole or not at all (a
// temporary file in the same folder, renamed over it). Creates the folder (0755) when missing.
// On failure returns false with the reason in `error`; nothing is left behind.
bool writeLayerFile(const std::string& folder, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& settings,
                    std::string& error);

}  // namespace velquin
