// The machine's processes as /proc lists them: for tests that follow the processes the app
// starts (the QR sign-in process, the web engine's helpers).
#pragma once

#include <map>
#include <set>
#include <string>

namespace velquin::testsupport {

struct ProcessEntry {
    int parent = 0;
    std::string command;  // the command line, its words separated by NUL bytes
};

// Every process by id, with its parent and command line; one that ends meanwhile is left out.
std::map<int, ProcessEntry> listProcesses();

// The processes below `pid` (its children, their children, and so on).
std::set<int> descendantsOf(int pid);

}  // namespace velquin::testsupport
