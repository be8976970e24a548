// How the desktop knows the app's windows: the desktop entry they belong to (on Wayland the
// window's app id, which the compositor matches to com.tamsk.velquin.desktop for the entry's
// name and icon), the window icon and the app's name and version. Each process that shows
// windows (the app, the QR sign-in process) calls presentAsDesktopApp() once, right after it
// has built its application object.
#pragma once

#include <QIcon>
#include <QString>

namespace velquin::platform {

// The name of the desktop entry (without ".desktop") and of the icon in the icon theme.
constexpr const char* kDesktopEntryName = "com.tamsk.velquin";

// The app's icon: the one the icon theme holds under kDesktopEntryName (installed by the app's
// package), else the same picture built into the app.
QIcon appIcon();

// Application name "Velquin", the app's version, the desktop entry name and the window icon
// of every window the process opens.
void presentAsDesktopApp();

// The version of the app, as its package and `velquin --version` give it.
QString appVersion();

}  // namespace velquin::platform
