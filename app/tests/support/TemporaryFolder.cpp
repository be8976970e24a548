/*
 * Makes a uniquely named folder with mkdtemp on construction and deletes the whole tree on
 * destruction.
 */
#include "TemporaryFolder.h"

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velquin::testsupport {

TemporaryFolder::TemporaryFolder(const std::string& nameHint) {
    std::string pattern = (fs::temp_directory_path() / (nameHint + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace velquin::testsupport
