// Screenshots of the toolkit tests' windows into the build's screenshots folder; the folders,
// environment overrides and files come from the app tests' shared support.
#pragma once

#include "Files.h"
#include "ScopedEnvironment.h"
#include "TemporaryFolder.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace velquin::testing {

// Saves a picture of the window as <VELQUIN_SCREENSHOT_DIR>/<name>.png when the test runs with
// that variable set; returns the file's path, or nothing.
std::optional<QString> saveScreenshot(QWidget& window, const QString& name);

}  // namespace velquin::testing
