// The way into the preferences window, for the application menu's Preferences item.
#pragma once

namespace velquin {

class SettingWindow;

// Shows the preferences window filled afresh from the preference file, or brings the open one
// to the front. The window deletes itself when it closes.
SettingWindow* openPreferencesWindow();

}  // namespace velquin
