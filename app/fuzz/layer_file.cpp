// An administrator's machine-wide settings file as the store reads it (XML or binary property
// list, any types, any keys): a file the reader takes holds only the preference file's keys that
// may be set machine-wide, with storable texts, and survives a write and a read unchanged; a
// file it refuses says why.
#include "FuzzCheck.h"
#include "PropertyList.h"
#include "SettingLayers.h"
#include "SettingsTable.h"
#include "TextRules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const velquin::LayerContent content = velquin::parseLayerFile(bytes);
    if (content.problem) {
        FUZZ_CHECK(!content.problem->empty());
        FUZZ_CHECK(content.settings.empty());
        return 0;
    }
    const auto& keys = velquin::preferenceKeys();
    for (const auto& [key, value] : content.settings) {
        FUZZ_CHECK(std::find(keys.begin(), keys.end(), key) != keys.end());
        FUZZ_CHECK(velquin::settings::isMachineWide(key.c_str()));
        FUZZ_CHECK(velquin::isStorableText(value));
    }
    const auto xml = velquin::plist::toXml(content.settings);
    FUZZ_CHECK(xml.has_value());
    const velquin::LayerContent again = velquin::parseLayerFile(*xml);
    FUZZ_CHECK(!again.problem);
    FUZZ_CHECK(again.settings == content.settings);
    return 0;
}
