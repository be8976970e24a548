/*
 * Streams through a property list and pairs each string element with the key element read last
 * before it, giving a map or, on failure, a recorded test failure and nullopt.
 */
#include "XmlPropertyList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

namespace velquin::testsupport {

std::optional<std::map<QString, QString>> readWithXmlStreamReader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return std::nullopt;
    }
    QXmlStreamReader xml(&file);
    std::map<QString, QString> values;
    QString key;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("key")) {
            key = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("string")) {
            // A repeated key keeps its last string; values of other types are passed over.
            values[key] = xml.readElementText();
        }
    }
    // atEnd() also turns true on a parse error, so only this check tells broken XML from a
    // finished document.
    if (xml.hasError()) {
        ADD_FAILURE() << xml.errorString().toStdString();
        return std::nullopt;
    }
    return values;
}

}  // namespace velquin::testsupport
