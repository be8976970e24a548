// The app's entry with its command line: `--help` and `--version` answer at once, without the
// window toolkit; `--configure` and `--diagnose` run without a window or a display, with
// their messages in the user's language; anything else opens the windows (applicationMain).
// The executable's main installs its administrator prompt first (the demo build its own).
#pragma once

namespace velquin {

int commandLineMain(int argc, char** argv);

}  // namespace velquin
