/*
 * Saves a window's picture as a PNG in the folder named by the environment, creating that folder
 * if needed; an unset variable or a failed write gives nothing.
 */
#include "TestSupport.h"

#include <QDir>
#include <QPixmap>

namespace velquin::testing {

std::optional<QString> saveScreenshot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("VELQUIN_SCREENSHOT_DIR");
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return std::nullopt;
    }
    const QString path = QDir(folder).filePath(name + ".png");
    if (!window.grab().save(path, "PNG")) {
        return std::nullopt;
    }
    return path;
}

}  // namespace velquin::testing
