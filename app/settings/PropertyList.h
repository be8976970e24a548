// The one place that speaks libplist: reads text values of a property-list file (XML or
// binary) and renders ordered text settings as an XML property list. Keeping
// libplist behind this adapter confines its API changes between versions to one module.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velquin::plist {

// One value of the root dictionary of the file at `path`, read as text: a string as it stands,
// an integer as its decimal digits, a boolean as "1"/"0". `readable` is false when the file is
// missing, unreadable, not a property list or its root is not a dictionary; `value` is nothing
// when the key is absent or holds another type or a string with a NUL.
struct TextLookup {
    bool readable = false;
    std::optional<std::string> value;
};
TextLookup readTextValue(const std::string& path, const std::string& key);

// The values of `keys` in the root dictionary of the file at `path`, read as readTextValue reads
// one (absent keys and values of other types left out), in the order of `keys`, and how many
// entries the dictionary holds in all, so a caller can tell that it holds other keys without
// walking them. Nothing when the file is not readable as readTextValue says.
struct TextEntries {
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t dictionarySize = 0;
};
std::optional<TextEntries> readTextEntries(const std::string& path,
                                           const std::vector<std::string>& keys);

// The entries of a property list (XML or binary) held in `bytes`, looked up by the names in
// `keys` as readTextEntries looks them up, without conversion: `strings` holds the string values
// in the order `order` names, `otherTypes` the keys whose value is of another type (or a string
// holding a NUL), in the same order, and `dictionarySize` counts every entry, so that a caller
// can tell that the dictionary holds other keys. Nothing when the bytes are not a property list
// whose root is a dictionary.
//
// `InDictionary` keeps the order in which the dictionary holds the entries (a file's own form):
// its values are walked in place and each is matched to the value found under a name of `keys`,
// so the dictionary's key texts are never read (see readTextValue) and an entry whose name is
// not in `keys`, or that repeats a name, is only counted.
enum class EntryOrder { OfKeys, InDictionary };
struct StringEntries {
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::string> otherTypes;
    std::size_t dictionarySize = 0;
};
std::optional<StringEntries> readStringEntries(const std::string& bytes,
                                               const std::vector<std::string>& keys,
                                               EntryOrder order = EntryOrder::OfKeys);

// An XML property list whose root dictionary holds the given strings in the given order.
// Nothing when a key or value is not storable text (TextRules.h): the XML would be ill-formed
// for strict readers, so no such file is ever written.
std::optional<std::string> toXml(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace velquin::plist
