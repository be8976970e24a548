// Reads a written preference file with Qt's own XML reader, not libplist: an independent reader
// that refuses what strict property-list readers refuse (control characters, broken XML).
#pragma once

#include <QString>

#include <map>
#include <optional>

namespace velquin::testsupport {

// The string of every key of the file's root dictionary, or nothing (and a test failure naming
// the reader's error) when the file cannot be opened or is not well-formed XML.
std::optional<std::map<QString, QString>> readWithXmlStreamReader(const QString& path);

}  // namespace velquin::testsupport
