// A staged preference file as the root side of the copy rebuilds it (any bytes the user could
// stage), against one locked setting: what it places holds only known settings with storable
// texts, each once, the locked value wins, and the placed file rebuilds to itself; a refusal
// says why.
#include "FuzzCheck.h"
#include "SettingLayers.h"
#include "StagedSettings.h"
#include "TextRules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    velquin::SettingLayers layers;
    layers.lockedFiles.push_back(
        {"/etc/velquin/managed.d/fuzz.plist", {{"ServerName", "10.0.0.1"}}});
    const velquin::RebuiltSettings rebuilt = velquin::rebuildStagedSettings(bytes, layers);
    if (!rebuilt.xml) {
        FUZZ_CHECK(!rebuilt.problem.empty());
        return 0;
    }
    const auto& keys = velquin::preferenceKeys();
    bool sawLock = false;
    for (auto entry = rebuilt.settings.begin(); entry != rebuilt.settings.end(); ++entry) {
        const std::string& key = entry->first;
        const std::string& value = entry->second;
        FUZZ_CHECK(std::find(keys.begin(), keys.end(), key) != keys.end());
        // Each setting once, at one place of the staged file's order.
        FUZZ_CHECK(std::none_of(entry + 1, rebuilt.settings.end(),
                                [&key](const auto& later) { return later.first == key; }));
        FUZZ_CHECK(velquin::isStorableText(value));
        if (key == "ServerName") {
            FUZZ_CHECK(value == "10.0.0.1");
            sawLock = true;
        }
    }
    FUZZ_CHECK(sawLock);
    const velquin::RebuiltSettings again = velquin::rebuildStagedSettings(*rebuilt.xml, layers);
    FUZZ_CHECK(again.xml && *again.xml == *rebuilt.xml);
    return 0;
}
