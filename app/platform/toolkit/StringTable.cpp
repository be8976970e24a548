#include "StringTable.h"

#include "Locations.h"
#include "SystemLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace velquin::platform {

namespace {

// The one installed table. It lives until it is replaced or removed, or until the process
// ends; the application object, when it is destroyed first, has already forgotten it.
std::unique_ptr<QTranslator>& installedTable() {
    static std::unique_ptr<QTranslator> table;
    return table;
}

QString& installedLanguage() {
    static QString language;
    return language;
}

// Qt's own texts (the text fields' context menu, the standard buttons) in the table's language.
std::unique_ptr<QTranslator>& installedQtTable() {
    static std::unique_ptr<QTranslator> table;
    return table;
}

void installQtTable(const QString& language) {
    // English is Qt's own language: nothing to load.
    if (language == QLatin1String("en")) {
        return;
    }
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto table = std::make_unique<QTranslator>();
    if (!table->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        systemLogf("Qt's own texts in %s are missing from %s; they show in English.",
                   language.toStdString().c_str(), folder.toStdString().c_str());
        return;
    }
    if (QCoreApplication::installTranslator(table.get())) {
        installedQtTable() = std::move(table);
    }
}

}  // namespace

QString localizedString(const char* key) {
    // Without a text for the key, qtTrId gives the key back.
    return qtTrId(key);
}

QString stringTableLanguage(const QLocale& locale) {
    return locale.language() == QLocale::Chinese ? QStringLiteral("zh_CN") : QStringLiteral("en");
}

QString installStringTable(const QLocale& locale) {
    removeStringTable();
    const QString language = stringTableLanguage(locale);
    const std::string name = "velquin_" + language.toStdString();
    const auto path = pathForResource(name, "qm", "translations");
    if (!path) {
        systemLogf("The string table %s.qm is missing; texts show their keys.", name.c_str());
        return {};
    }
    auto table = std::make_unique<QTranslator>();
    if (!table->load(QString::fromStdString(*path))) {
        systemLogf("The string table %s cannot be read; texts show their keys.", path->c_str());
        return {};
    }
    if (!QCoreApplication::installTranslator(table.get())) {
        return {};
    }
    installedTable() = std::move(table);
    installedLanguage() = language;
    installQtTable(language);
    return language;
}

QString installedStringTableLanguage() {
    return installedLanguage();
}

void removeStringTable() {
    auto& table = installedTable();
    if (table && QCoreApplication::instance() != nullptr) {
        QCoreApplication::removeTranslator(table.get());
    }
    table.reset();
    installedLanguage().clear();
    auto& qtTable = installedQtTable();
    if (qtTable && QCoreApplication::instance() != nullptr) {
        QCoreApplication::removeTranslator(qtTable.get());
    }
    qtTable.reset();
}

}  // namespace velquin::platform
