// The way into the preferences window, for the application menu's Preferences item.
#pragma once

class QWidget;

namespace velquin {

class SettingWindow;

// Shows the preferences window filled afresh from the preference file, or brings the open one
// to the front. The window deletes itself when it closes. It belongs to the window of `opener`
// (the desktop keeps it above and places it there), when one is given.
SettingWindow* openPreferencesWindow(const QWidget* opener = nullptr);

// Closes and deletes the open preferences window, if any, now; with it goes its QR sign-in
// window, whose watches are ended and joined first. For the app's quit.
void closePreferencesWindow();

}  // namespace velquin
