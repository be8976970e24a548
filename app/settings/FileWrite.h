// Writing a whole text to an open file, for the store's atomic writes (a temporary file in the
// target's folder, written, synced and renamed).
#pragma once

#include <string>

namespace velquin {

// Writes every byte of `bytes` to `fd`, going on after interrupted writes. False when a write
// fails.
bool writeAll(int fd, const std::string& bytes);

}  // namespace velquin
