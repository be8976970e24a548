/*
 * Converts between flat lists of string pairs and libplist dictionaries. The node trees are owned
 * by PlistHandle, while the buffers, keys and iterator that libplist hands out are released with
 * free().
 */
#include "PropertyListFile.h"

#include "Files.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace velquin::testsupport {

namespace {

// Freeing the root frees the whole tree, so child nodes must not be freed separately.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

}  // namespace

// Searches in file order; nullopt tells an absent key from one whose value is empty.
std::optional<std::string> PropertyListFile::value(const std::string& key) const {
    for (const auto& [k, v] : entries) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

// `readable` stays false for a missing, empty or unparsable file and for a root that is not a
// dictionary; an empty dictionary is readable with no entries.
PropertyListFile readPropertyList(const std::string& path) {
    PropertyListFile file;
    const std::string xml = readFile(path);
    if (xml.empty()) {
        return file;
    }
    plist_t raw = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &raw);
    PlistHandle root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        return file;
    }
    file.readable = true;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root.get(), &it);
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        // The key is a copy to be freed, whereas the item still belongs to the root. A null key
        // marks the end.
        plist_dict_next_item(root.get(), it, &key, &item);
        if (key == nullptr) {
            break;
        }
        std::string text = "<type>";
        if (plist_get_node_type(item) == PLIST_STRING) {
            char* value = nullptr;
            plist_get_string_val(item, &value);
            text = value != nullptr ? value : "";
            std::free(value);
        }
        file.entries.emplace_back(key, text);
        std::free(key);
    }
    std::free(it);
    return file;
}

void writePropertyList(const std::string& path,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
    PlistHandle root(plist_new_dict());
    for (const auto& [key, value] : entries) {
        // The dictionary takes over the new string node. A repeated key replaces the earlier
        // value.
        plist_dict_set_item(root.get(), key.c_str(), plist_new_string(value.c_str()));
    }
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(xml, length);
    std::free(xml);
}

std::string binaryPropertyList(const std::vector<std::pair<std::string, std::string>>& entries) {
    PlistHandle root(plist_new_dict());
    for (const auto& [key, value] : entries) {
        plist_dict_set_item(root.get(), key.c_str(), plist_new_string(value.c_str()));
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    // malloc'ed on every libplist version; its own release call changed its name in 2.3.
    std::string binary(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
    std::free(bytes);
    return binary;
}

}  // namespace velquin::testsupport
