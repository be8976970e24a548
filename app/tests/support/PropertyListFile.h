// Property-list files as the app's preference files are written: read back to check what the app
// saved, and written to give it stored settings. Both go through libplist, the app's own reader.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velquin::testsupport {

// A property list read back from disk: the root dictionary's entries in file order, each
// value as text when it is a string (a value of any other type reads as "<type>").
struct PropertyListFile {
    bool readable = false;
    std::vector<std::pair<std::string, std::string>> entries;
    std::optional<std::string> value(const std::string& key) const;
};
PropertyListFile readPropertyList(const std::string& path);

// Writes an XML property list of string values (the user preference file or a defaults file).
void writePropertyList(const std::string& path,
                       const std::vector<std::pair<std::string, std::string>>& entries);

// A binary property list whose root dictionary holds the given strings in the given order.
std::string binaryPropertyList(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace velquin::testsupport
