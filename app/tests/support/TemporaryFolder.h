// A fresh folder for one test: tests never share a fixed name under the temporary folder, and
// nothing is left behind.
#pragma once

#include <filesystem>
#include <string>

namespace velquin::testsupport {

// Creates a unique folder under the system's temporary folder ($TMPDIR or /tmp), named after
// `nameHint` so that a stray one shows which test made it; removed with everything in it.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(const std::string& nameHint = "velquin-test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace velquin::testsupport
