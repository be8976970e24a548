// The app's localised string table: every user-visible text of the setup view, the install
// view, the help window and their alerts is looked up here by key. Texts live in Qt ID-based
// translation files (translations/velquin_en.ts, translations/velquin_zh_CN.ts, which list
// every key); a key without a text shows the key itself.
#pragma once

#include <QLocale>
#include <QString>

namespace velquin::platform {

// The text of `key` in the installed table, or the key itself when the table has no text
// for it (or no table is installed).
QString localizedString(const char* key);

// The table's language for a locale: "zh_CN" for any Chinese locale, else "en".
QString stringTableLanguage(const QLocale& locale);

// Loads the table for `locale` from "translations/velquin_<language>.qm" in the resources
// folder and installs it in the running application, replacing the table installed before.
// Qt's own texts (context menus, standard buttons) follow: for Chinese, Qt's "qtbase_zh_CN"
// from Qt's translations folder (package qt6-translations-l10n), when it is there.
// Returns the language loaded ("en" or "zh_CN"), or an empty text when the file could not
// be read; keys then show as themselves. Call after the application object exists.
QString installStringTable(const QLocale& locale = QLocale::system());

// The language of the installed table ("en" or "zh_CN"), or an empty text when none is.
QString installedStringTableLanguage();

// Removes the installed table and Qt's own texts, if any; every key then shows as itself.
void removeStringTable();

}  // namespace velquin::platform
