// The app's entry with its command line: `--help` and `--version` answer at once, without the
// window toolkit; `--configure` and `--diagnose` run without a window or a display, with
// their messages in the user's language; anything else opens the windows (applicationMain).
// The executable's main installs its administrator prompt first (the demo build its own).
#pragma once

namespace velquin {

// Which executable runs the windows: the app itself (`velquin`) or the demo build
// (`velquin-demo`). Each is one windowed app per user session on its own (SingleInstance).
enum class AppRole { App, Demo };

int commandLineMain(int argc, char** argv, AppRole role);

}  // namespace velquin
