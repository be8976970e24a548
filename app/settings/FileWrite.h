// Writing a whole text to an open file, for the store's atomic writes (a temporary file in the
// target's folder, written, synced and renamed).
#pragma once

#include <sys/types.h>

#include <string>

namespace velquin {

// How replacing a file went.
struct FileReplacement {
    bool created = false;  // whether the temporary file could be made at all
    int error = 0;         // 0, or the errno of the step that failed
    bool succeeded() const { return created && error == 0; }
};

// Writes `bytes` into a new file made from `temporaryPattern` (mkstemp's, ending in "XXXXXX")
// with `mode`, owned by root when `rootOwned`, syncs it and renames it over `target`. The file
// is born under an unguessable name, and rename() replaces whatever sits at the target (a
// planted link included) instead of writing through it. A failed step leaves no temporary file.
FileReplacement replaceFile(std::string temporaryPattern, const std::string& target,
                            const std::string& bytes, mode_t mode, bool rootOwned);

// Writes every byte of `bytes` to `fd`, going on after interrupted writes. False when a write
// fails.
bool writeAll(int fd, const std::string& bytes);

}  // namespace velquin
