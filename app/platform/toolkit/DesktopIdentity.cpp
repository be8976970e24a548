/*
 * Sets the application-wide Qt values for name, version, desktop entry and window icon, building
 * the icon from the theme with bundled pictures behind it.
 */
#include "DesktopIdentity.h"

#include <QApplication>
#include <QGuiApplication>

namespace velquin::platform {

QIcon appIcon() {
    QIcon builtIn;
    // Each size has its own picture, so Qt need not scale a single one; 48 loads the file ending
    // in -48.png.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        builtIn.addFile(QStringLiteral(":/velquin/icons/com.tamsk.velquin-%1.png").arg(size),
                        QSize(size, size));
    }
    return QIcon::fromTheme(QString::fromLatin1(kDesktopEntryName), builtIn);
}

QString appVersion() {
    return QStringLiteral(VELQUIN_VERSION);
}

void presentAsDesktopApp() {
    QCoreApplication::setApplicationName(QStringLiteral("Velquin"));
    QCoreApplication::setApplicationVersion(appVersion());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryName));
    QApplication::setWindowIcon(appIcon());
}

}  // namespace velquin::platform
