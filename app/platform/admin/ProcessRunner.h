// Runs a program with an argument vector (no shell in between) and collects its standard output,
// standard error and exit status. Standard input is /dev/null.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velquin::platform {

struct ProcessOutcome {
    bool started = false;  // false: the program could not be started (see startError)
    std::string startError;
    int exitStatus = -1;  // the exit status when the program exited normally, else -1
    int signal = 0;       // the signal that ended it, else 0
    std::string standardOutput;
    std::string standardError;
};

// Called with each line of the child's standard output (without its line feed) as soon as the
// line is complete, and with an unterminated last line when the output ends; on the thread that
// runs the child.
using OutputLines = std::function<void(const std::string& line)>;

// argv[0] is the program's path. `environment` entries ("NAME=value") are added to, or replace,
// the caller's environment for the child. The whole standard output is in the outcome as well.
ProcessOutcome runProcess(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment = {},
                          const OutputLines& onOutputLine = {});

}  // namespace velquin::platform
