/*
 * Builds the settings files that stand in for an administrator's under a test root. The
 * constructor points VELQUIN_TEST_ROOT at that root; write() turns entries into a property list
 * and hands it to writeRaw(), which makes the folders, writes the file and sets the modes.
 */
#include "SettingLayerFiles.h"

#include "Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace velquin::testsupport {

namespace {

// Keys and values go into the XML as they stand, in the given order, so markup in them becomes
// part of the document.
std::string plistOf(const SettingLayerFiles::Entries& entries) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries) {
        xml += "\t<key>" + key + "</key>\n\t<string>" + value + "</string>\n";
    }
    return xml + "</dict>\n</plist>\n";
}

}  // namespace

// testRoot_ reads root_, not the moved-from parameter; this relies on root_ being declared first.
SettingLayerFiles::SettingLayerFiles(std::string root)
    : root_(std::move(root)), testRoot_("VELQUIN_TEST_ROOT", root_) {}

std::string SettingLayerFiles::folder(Layer layer) const {
    return root_ +
           (layer == Layer::SiteDefaults ? "/etc/velquin/defaults.d/" : "/etc/velquin/managed.d/");
}

std::string SettingLayerFiles::write(Layer layer, const std::string& name, const Entries& entries,
                                     mode_t mode) const {
    return writeRaw(layer, name, plistOf(entries), mode);
}

std::string SettingLayerFiles::writeRaw(Layer layer, const std::string& name,
                                        const std::string& content, mode_t mode) const {
    const std::string where = folder(layer);
    fs::create_directories(where);
    // Climbs from the layer's folder and stops at the root, whose own mode stays untouched:
    // managed.d, velquin and etc each get 0755 whatever the umask. The trailing slash makes the
    // first filename empty, hence the skip.
    for (fs::path path = where; path.string().size() > root_.size(); path = path.parent_path()) {
        if (path.filename().empty()) {
            continue;
        }
        ::chmod(path.c_str(), 0755);
    }
    const std::string path = where + name;
    // The mode is set after the content, so one without write permission, such as 0444, cannot
    // block this write.
    writeFile(path, content);
    ::chmod(path.c_str(), mode);
    return path;
}

bool runningAsRoot() {
    return ::geteuid() == 0;
}

}  // namespace velquin::testsupport
