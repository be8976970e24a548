/*
 * Renders a widget into a pixmap and writes it as PNG, creating the folder when needed.
 */
#include "Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace velquin::testsupport {

std::optional<QString> saveScreenshot(QWidget& widget, const QString& name) {
    QString folder = qEnvironmentVariable("VELQUIN_SCREENSHOT_DIR");
    // An empty variable counts as unset, so the folder compiled in is used.
    if (folder.isEmpty()) {
        folder = QStringLiteral(VELQUIN_BUILD_SCREENSHOT_DIR);
    }
    if (!QDir().mkpath(folder)) {
        return std::nullopt;
    }
    const QString path = QDir(folder).filePath(name + ".png");
    if (!widget.grab().save(path, "PNG")) {
        return std::nullopt;
    }
    return path;
}

}  // namespace velquin::testsupport
