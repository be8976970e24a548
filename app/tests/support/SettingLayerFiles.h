// The administrator's files of machine-wide settings for one test: VELQUIN_TEST_ROOT points at a
// test root for the object's life, so the app reads <root>/etc/velquin/defaults.d/ (site
// defaults) and <root>/etc/velquin/managed.d/ (locked settings) instead of the real /etc.
#pragma once

#include "ScopedEnvironment.h"

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace velquin::testsupport {

class SettingLayerFiles {
  public:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    enum class Layer { SiteDefaults, Locked };

    // `root` stands in for "/"; nothing is made until a file is written.
    explicit SettingLayerFiles(std::string root);

    // The layer's folder, ending in "/".
    std::string folder(Layer layer) const;
    // Writes an XML property list of strings as `name` in the layer's folder (made 0755 when
    // missing), as an administrator would: owned by the test's user (root when the tests run as
    // root) with `mode`. Returns its path.
    std::string write(Layer layer, const std::string& name, const Entries& entries,
                      mode_t mode = 0644) const;
    // The same with `content` as it stands (often not a property list at all).
    std::string writeRaw(Layer layer, const std::string& name, const std::string& content,
                         mode_t mode = 0644) const;

  private:
    std::string root_;
    ScopedEnvironment testRoot_;
};

// Whether the tests run as root: only root's files are trusted as an administrator's, so a test
// that needs a file to be used is skipped otherwise.
bool runningAsRoot();

}  // namespace velquin::testsupport
