// The one place that speaks libplist: reads a property-list file (XML or binary) as a
// dictionary of texts and renders ordered text settings as an XML property list. Keeping
// libplist behind this adapter confines its API changes between versions to one module.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velquin::plist {

// The root dictionary of the file at `path` with every value that reads as text: strings as
// they stand, integers as their decimal digits, booleans as "1"/"0". Entries of any other type,
// and strings that hold a NUL, are left out. Nothing when the file is missing, unreadable, not a property list or its root
// is not a dictionary.
std::optional<std::map<std::string, std::string>> readTextDictionary(const std::string& path);

// An XML property list whose root dictionary holds the given strings in the given order.
// Nothing when a key or value is not storable text (TextRules.h): the XML would be ill-formed
// for strict readers, so no such file is ever written.
std::optional<std::string> toXml(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace velquin::plist
