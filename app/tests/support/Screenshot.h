// Pictures of real widgets, for a person to look at: every window state the tests reach is saved.
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace velquin::testsupport {

// Saves a picture of `widget` as <folder>/<name>.png, where the folder is VELQUIN_SCREENSHOT_DIR
// (set for the Qt tests) or else the build's "screenshots" folder; returns the file's path, or
// nothing when it could not be written.
std::optional<QString> saveScreenshot(QWidget& widget, const QString& name);

}  // namespace velquin::testsupport
