/*
 * Takes a snapshot of /proc and finds descendants by following parent links within that one
 * snapshot.
 */
#include "Processes.h"

#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <sstream>

namespace velquin::testsupport {

std::map<int, ProcessEntry> listProcesses() {
    std::map<int, ProcessEntry> all;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the all-digit entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // The command name in parentheses may hold blanks and parentheses: the fields go on
        // after the last ")".
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
            continue;  // ended meanwhile
        }
        // Skips the ")" and the blank after it: "42 (a) b) S 7" leaves "S 7", so the state is S
        // and the parent 7.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        char state = 0;
        ProcessEntry process;
        rest >> state >> process.parent;
        std::ifstream cmdline(entry.path() / "cmdline");
        try {
            process.command.assign(std::istreambuf_iterator<char>(cmdline), {});
        } catch (const std::ios_base::failure&) {
            continue;  // ended while its command line was read (ESRCH)
        }
        all[std::stoi(name)] = process;
    }
    return all;
}

std::set<int> descendantsOf(int pid) {
    const std::map<int, ProcessEntry> all = listProcesses();
    std::set<int> below;
    for (const auto& [process, entry] : all) {
        // Climbs from each process towards the root: with 30 under 20 under 10, asking for 10
        // finds 30 by way of 20. The climb stops at process 1 or at a parent absent from the
        // snapshot, so asking for 1 gives an empty set.
        for (int up = entry.parent; up > 1;) {
            if (up == pid) {
                below.insert(process);
                break;
            }
            const auto found = all.find(up);
            up = found == all.end() ? 0 : found->second.parent;
        }
    }
    return below;
}

}  // namespace velquin::testsupport
