// The way into the preferences window, for the application menu's Preferences item.
#pragma once

namespace velquin {

class SettingWindow;

// Shows the preferences window filled afresh from the preference file, or brings the open one
// to the front. The window deletes itself when it closes.
SettingWindow* openPreferencesWindow();

// Closes and deletes the open preferences window, if any, now; with it goes its QR sign-in
// window, whose watches are ended and joined first. For the app's quit.
void closePreferencesWindow();

}  // namespace velquin
