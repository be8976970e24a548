#include "StagedSettings.h"

#include "PropertyList.h"
#include "TextRules.h"

#include <cstring>

namespace velquin {

namespace {

// The deepest nesting of dict and array elements in an XML text, counted from its tags alone
// (an element inside a comment or a string's text counts too, which errs on the safe side).
std::size_t nestingOf(const std::string& xml) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    for (std::size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        const bool closing = at + 1 < xml.size() && xml[at + 1] == '/';
        const std::size_t name = at + (closing ? 2 : 1);
        std::size_t length = 0;
        if (xml.compare(name, 4, "dict") == 0) {
            length = 4;
        } else if (xml.compare(name, 5, "array") == 0) {
            length = 5;
        } else {
            continue;
        }
        const std::size_t after = name + length;
        if (after < xml.size() && std::strchr(" \t\r\n/>", xml[after]) == nullptr) {
            continue;  // another element whose name begins the same way
        }
        const std::size_t end = xml.find('>', after);
        const bool empty = end != std::string::npos && end > at && xml[end - 1] == '/';
        if (closing) {
            depth = depth > 0 ? depth - 1 : 0;
        } else if (!empty) {
            ++depth;
            deepest = std::max(deepest, depth);
        }
    }
    return deepest;
}

RebuiltSettings refused(std::string problem) {
    RebuiltSettings result;
    result.problem = std::move(problem);
    return result;
}

}  // namespace

RebuiltSettings rebuildStagedSettings(const std::string& bytes, const SettingLayers& layers) {
    if (bytes.empty()) {
        return refused("it is empty");
    }
    if (bytes.size() > kMaximumStagedFileSize) {
        return refused("it holds more than " + std::to_string(kMaximumStagedFileSize) +
                       " bytes, more than a settings file holds");
    }
    // The app writes XML; the binary form is never staged.
    if (bytes.compare(0, 5, "<?xml") != 0 || bytes.find('\0') != std::string::npos) {
        return refused("it is not an XML property list");
    }
    if (nestingOf(bytes) > kMaximumStagedNesting) {
        return refused("it nests more than " + std::to_string(kMaximumStagedNesting) +
                       " levels deep");
    }
    const auto entries = plist::readStringEntries(bytes, preferenceKeys());
    if (!entries) {
        return refused("it is not an XML property list with a dictionary");
    }

    RebuiltSettings result;
    result.droppedSettings = entries->otherTypes;
    // Keys are found by name, never walked (PropertyList.h): what the dictionary holds beyond
    // them is not a setting.
    const std::size_t found = entries->strings.size() + entries->otherTypes.size();
    result.droppedOtherEntries =
        entries->dictionarySize > found ? entries->dictionarySize - found : 0;
    for (const std::string& key : preferenceKeys()) {
        if (auto locked = layers.lockedValue(key)) {
            result.settings.emplace_back(key, locked->value);
            result.lockedSettings.push_back(key);
            continue;
        }
        for (const auto& [name, value] : entries->strings) {
            if (name != key) {
                continue;
            }
            if (isStorableText(value)) {
                result.settings.emplace_back(key, value);
            } else {
                result.droppedSettings.push_back(key);
            }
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
