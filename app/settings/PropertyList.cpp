#include "PropertyList.h"

#include "SettingsFile.h"
#include "TextRules.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace velquin::plist {

namespace {

// A preference file holds a few short strings; anything near libplist's 32-bit length limit
// is not one.
constexpr std::uintmax_t kMaximumFileSize = 16 * 1024 * 1024;

struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

struct CharFree {
    void operator()(char* text) const { std::free(text); }
};
using CText = std::unique_ptr<char, CharFree>;

// Within the bounds every settings file is read with (SettingsFile.h).
std::optional<std::string> readFile(const std::string& path) {
    return readSettingsFile(path).bytes;
}

std::optional<std::string> textOf(plist_t value) {
    switch (plist_get_node_type(value)) {
        case PLIST_STRING: {
            // Read in place with its length: libplist's copying getter aborts the process on a
            // string that holds a NUL, which a binary property list can carry (in its UTF-16
            // form). No setting can hold one, so such a value counts as absent.
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(value, &length);
            if (text == nullptr) {
                return std::nullopt;
            }
            std::string result(text, static_cast<std::size_t>(length));
            if (result.find('\0') != std::string::npos) {
                return std::nullopt;
            }
            return result;
        }
        case PLIST_UINT: {
            // libplist 2.2 keeps every integer as 64 unsigned bits; a negative one written
            // by hand comes back in two's complement.
            std::uint64_t number = 0;
            plist_get_uint_val(value, &number);
            return std::to_string(static_cast<std::int64_t>(number));
        }
        case PLIST_BOOLEAN: {
            std::uint8_t flag = 0;
            plist_get_bool_val(value, &flag);
            return std::string(flag ? "1" : "0");
        }
        default:
            return std::nullopt;
    }
}

// The root dictionary held in `bytes`, or nothing.
PlistHandle rootDictionaryOf(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > kMaximumFileSize) {
        return nullptr;
    }
    // The two encodings a preference file comes in, chosen by hand: libplist's own chooser
    // changed its signature in 2.3 and also takes JSON and OpenStep from 2.3 on, which no
    // preference file is. These two readers are called the same way on every version.
    const auto length = static_cast<std::uint32_t>(bytes.size());
    plist_t raw = nullptr;
    if (plist_is_binary(bytes.data(), length) != 0) {
        plist_from_bin(bytes.data(), length, &raw);
    } else {
        plist_from_xml(bytes.data(), length, &raw);
    }
    PlistHandle root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        return nullptr;
    }
    return root;
}

// The root dictionary of the file at `path`, or nothing.
PlistHandle readRootDictionary(const std::string& path) {
    const auto bytes = readFile(path);
    if (!bytes) {
        return nullptr;
    }
    return rootDictionaryOf(*bytes);
}

}  // namespace

TextLookup readTextValue(const std::string& path, const std::string& key) {
    TextLookup lookup;
    const PlistHandle root = readRootDictionary(path);
    if (!root) {
        return lookup;
    }
    lookup.readable = true;
    // Looked up by name, never by walking the keys: libplist's key getter aborts the process on
    // a key that holds a NUL, which a binary property list can carry.
    if (const plist_t value = plist_dict_get_item(root.get(), key.c_str())) {
        lookup.value = textOf(value);
    }
    return lookup;
}

std::optional<TextEntries> readTextEntries(const std::string& path,
                                           const std::vector<std::string>& keys) {
    const PlistHandle root = readRootDictionary(path);
    if (!root) {
        return std::nullopt;
    }
    TextEntries result;
    result.dictionarySize = plist_dict_get_size(root.get());
    for (const std::string& key : keys) {
        if (const plist_t value = plist_dict_get_item(root.get(), key.c_str())) {
            if (auto text = textOf(value)) {
                result.entries.emplace_back(key, std::move(*text));
            }
        }
    }
    return result;
}

std::optional<StringEntries> readStringEntries(const std::string& bytes,
                                               const std::vector<std::string>& keys,
                                               EntryOrder order) {
    const PlistHandle root = rootDictionaryOf(bytes);
    if (!root) {
        return std::nullopt;
    }
    // The value under each name of `keys` that the dictionary holds, in the order of `keys`.
    std::vector<std::pair<const std::string*, plist_t>> found;
    for (const std::string& key : keys) {
        if (const plist_t value = plist_dict_get_item(root.get(), key.c_str())) {
            found.emplace_back(&key, value);
        }
    }
    if (order == EntryOrder::InDictionary && found.size() > 1) {
        // The dictionary's own order: its values walked without their keys (the iterator's key
        // text goes through the getter that aborts on a NUL), each placed where it stands.
        std::vector<std::pair<const std::string*, plist_t>> walked;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(root.get(), &iterator);
        if (iterator == nullptr) {
            return std::nullopt;
        }
        for (;;) {
            plist_t value = nullptr;
            plist_dict_next_item(root.get(), iterator, nullptr, &value);
            if (value == nullptr) {
                break;
            }
            for (const auto& entry : found) {
                if (entry.second == value) {
                    walked.push_back(entry);
                    break;
                }
            }
        }
        // Released with the standard free on every version.
        std::free(iterator);
        found = std::move(walked);
    }
    StringEntries result;
    result.dictionarySize = plist_dict_get_size(root.get());
    for (const auto& [key, value] : found) {
        std::optional<std::string> text;
        if (plist_get_node_type(value) == PLIST_STRING) {
            text = textOf(value);
        }
        if (text) {
            result.strings.emplace_back(*key, std::move(*text));
        } else {
            result.otherTypes.push_back(*key);
        }
    }
    return result;
}

std::optional<std::string> toXml(const std::vector<std::pair<std::string, std::string>>& entries) {
    PlistHandle dictionary(plist_new_dict());
    for (const auto& [key, value] : entries) {
        if (!isStorableText(key) || !isStorableText(value)) {
            return std::nullopt;
        }
        plist_dict_set_item(dictionary.get(), key.c_str(), plist_new_string(value.c_str()));
    }
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(dictionary.get(), &raw, &length);
    // libplist allocates the text with malloc on every version (its own release call was
    // renamed in 2.3: plist_to_xml_free, then plist_mem_free).
    const CText xml(raw);
    if (!xml || length == 0) {
        return std::nullopt;
    }
    return std::string(xml.get(), length);
}

}  // namespace velquin::plist
