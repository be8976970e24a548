#include "StagedSettings.h"

#include "PropertyList.h"
#include "SettingsFile.h"
#include "TextRules.h"

#include <algorithm>

namespace velquin {

namespace {

RebuiltSettings refused(std::string problem) {
    RebuiltSettings result;
    result.problem = std::move(problem);
    return result;
}

}  // namespace

RebuiltSettings rebuildStagedSettings(const std::string& bytes, const SettingLayers& layers) {
    // Within the bounds of every settings file the app reads (SettingsFile.h).
    if (auto problem = settingsBytesProblem(bytes)) {
        return refused("it is " + *problem);
    }
    // The app writes XML; the binary form is never staged.
    if (bytes.compare(0, 5, "<?xml") != 0 || bytes.find('\0') != std::string::npos) {
        return refused("it is not an XML property list");
    }
    const auto entries =
        plist::readStringEntries(bytes, preferenceKeys(), plist::EntryOrder::InDictionary);
    if (!entries) {
        return refused("it is not an XML property list with a dictionary");
    }

    RebuiltSettings result;
    result.droppedSettings = entries->otherTypes;
    // The dictionary's key texts are never read (PropertyList.h): what it holds beyond the
    // entries found is not a setting.
    const std::size_t found = entries->strings.size() + entries->otherTypes.size();
    result.droppedOtherEntries =
        entries->dictionarySize > found ? entries->dictionarySize - found : 0;
    // The staged file's own order, which is its writer's: a locked key keeps its place.
    for (const auto& [key, value] : entries->strings) {
        if (auto locked = layers.lockedValue(key)) {
            result.settings.emplace_back(key, locked->value);
            result.lockedSettings.push_back(key);
        } else if (isStorableText(value)) {
            result.settings.emplace_back(key, value);
        } else {
            result.droppedSettings.push_back(key);
        }
    }
    // A locked key the staged file lacks (or holds as another type) comes after.
    for (const std::string& key : preferenceKeys()) {
        const bool placed = std::find(result.lockedSettings.begin(), result.lockedSettings.end(),
                                      key) != result.lockedSettings.end();
        if (placed) {
            continue;
        }
        if (auto locked = layers.lockedValue(key)) {
            result.settings.emplace_back(key, locked->value);
            result.lockedSettings.push_back(key);
        }
    }
    result.xml = plist::toXml(result.settings);
    if (!result.xml) {
        // Every value was checked above; a locked value is checked when its file is read.
        return refused("its settings cannot be written as a property list");
    }
    return result;
}

}  // namespace velquin
