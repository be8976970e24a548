#include "SettingLayers.h"

#include "FileDescriptor.h"
#include "FileWrite.h"
#include "Locations.h"
#include "PropertyList.h"
#include "SettingsFile.h"
#include "SettingsTable.h"
#include "SystemLog.h"
#include "TextRules.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace velquin {

namespace {

constexpr const char* kLayerSuffix = ".plist";

using platform::FdCloser;

// Why a file or folder with this status must not be trusted, or nothing when it may be: only
// root may have written it.
std::optional<std::string> untrusted(const struct stat& info) {
    if (info.st_uid != 0) {
        return "not owned by root (owner uid " + std::to_string(info.st_uid) + ")";
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return std::string("writable by group or others");
    }
    return std::nullopt;
}

void logSkippedOnce(const SkippedLayerFile& skipped) {
    static std::mutex mutex;
    static std::set<std::string> logged;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!logged.insert(skipped.path + '\n' + skipped.reason).second) {
            return;
        }
    }
    platform::systemLogf("[ERROR] Machine-wide settings file %s skipped: %s.", skipped.path.c_str(),
                         skipped.reason.c_str());
}

// Reads one layer file; its settings, or why it was skipped.
std::optional<LayerFile> readLayerFile(const std::string& path, SettingLayers& layers) {
    const auto skip = [&layers, &path](std::string reason) -> std::optional<LayerFile> {
        layers.skipped.push_back({path, std::move(reason)});
        logSkippedOnce(layers.skipped.back());
        return std::nullopt;
    };
    // The folder is root's alone, so a link in it is root's doing: followed, and the file it
    // leads to is judged.
    SettingsFileRead read = readSettingsFile(path);
    // Who wrote a regular file matters before what it holds.
    if (read.problem && !S_ISREG(read.info.st_mode)) {
        return skip(*read.problem);
    }
    if (auto reason = untrusted(read.info)) {
        return skip(*reason);
    }
    if (read.problem) {
        return skip(*read.problem);
    }
    const std::string& bytes = *read.bytes;
    LayerContent content = parseLayerFile(bytes);
    if (content.problem) {
        return skip(*content.problem);
    }
    return LayerFile{path, std::move(content.settings)};
}

// The "*.plist" files of `folder` in name order (hidden ones, such as a tool's temporary file,
// left out); nothing read when the folder is missing, the whole folder skipped when another
// user could write it.
void readLayerFolder(const std::string& folder, std::vector<LayerFile>& files,
                     SettingLayers& layers) {
    struct stat info = {};
    if (::stat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            layers.skipped.push_back(
                {folder, std::string("cannot be read: ") + std::strerror(errno)});
            logSkippedOnce(layers.skipped.back());
        }
        return;
    }
    std::optional<std::string> reason =
        S_ISDIR(info.st_mode) ? untrusted(info) : std::optional<std::string>("not a folder");
    std::unique_ptr<DIR, int (*)(DIR*)> dir(reason ? nullptr : ::opendir(folder.c_str()),
                                            &::closedir);
    if (!reason && !dir) {
        reason = std::string("cannot be read: ") + std::strerror(errno);
    }
    if (reason) {
        layers.skipped.push_back({folder, *reason + "; none of its files is used"});
        logSkippedOnce(layers.skipped.back());
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        const std::size_t suffix = std::strlen(kLayerSuffix);
        if (name.size() > suffix && name.front() != '.' &&
            name.compare(name.size() - suffix, suffix, kLayerSuffix) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        if (auto file = readLayerFile(prefix + name, layers)) {
            files.push_back(std::move(*file));
        }
    }
}

std::optional<LayerValue> lastValue(const std::vector<LayerFile>& files, const std::string& key) {
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        for (const auto& [name, value] : file->settings) {
            if (name == key) {
                return LayerValue{value, file->path};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

const std::vector<std::string>& preferenceKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        for (const settings::Setting& setting : settings::kSettings) {
            all.emplace_back(setting.key);
        }
        return all;
    }();
    return keys;
}

std::optional<LayerValue> SettingLayers::siteValue(const std::string& key) const {
    return lastValue(siteFiles, key);
}

std::optional<LayerValue> SettingLayers::lockedValue(const std::string& key) const {
    return lastValue(lockedFiles, key);
}

LayerContent parseLayerFile(const std::string& bytes) {
    LayerContent content;
    const auto entries = plist::readStringEntries(bytes, preferenceKeys());
    if (!entries) {
        content.problem = "not a property list with a dictionary";
        return content;
    }
    if (!entries->otherTypes.empty()) {
        content.problem = "the value of " + entries->otherTypes.front() + " is not a string";
        return content;
    }
    // Keys are found by name, never walked (see PropertyList.h): any entry beyond the ones
    // found is a key that is not a setting.
    if (entries->dictionarySize != entries->strings.size()) {
        content.problem = "holds a key that is not a setting";
        return content;
    }
    for (const auto& [key, value] : entries->strings) {
        // The user's own secrets and sign-in results are never an administrator's to give.
        if (!settings::isMachineWide(key.c_str())) {
            content.problem = "holds " + key + ", which only each user's own file may hold";
            return content;
        }
        // A value no writer could store would make every save fail.
        if (!isStorableText(value)) {
            content.problem = "the value of " + key + " holds a control character or broken text";
            return content;
        }
    }
    content.settings = entries->strings;
    return content;
}

SettingLayers readSettingLayers() {
    SettingLayers layers;
    const platform::PreferenceLocations where = platform::preferenceLocations();
    if (where.siteDefaultsFolder) {
        readLayerFolder(*where.siteDefaultsFolder, layers.siteFiles, layers);
    }
    if (where.lockedFolder) {
        readLayerFolder(*where.lockedFolder, layers.lockedFiles, layers);
    }
    if (where.lockedFile) {
        struct stat info = {};
        if (::stat(where.lockedFile->c_str(), &info) == 0) {
            if (auto file = readLayerFile(*where.lockedFile, layers)) {
                layers.lockedFiles.push_back(std::move(*file));
            }
        }
    }
    return layers;
}

bool writeLayerFile(const std::string& folder, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& settings,
                    std::string& error) {
    const auto xml = plist::toXml(settings);
    if (!xml) {
        error = "a value holds a control character or broken text";
        return false;
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    // Missing folders on the way, as a package would make them.
    for (std::size_t slash = prefix.find('/', 1); slash != std::string::npos;
         slash = prefix.find('/', slash + 1)) {
        const std::string path = prefix.substr(0, slash);
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
    }
    const std::string target = prefix + name;
    // Hidden, so that a reader listing the folder never takes the half-written file.
    const FileReplacement replaced =
        replaceFile(prefix + "." + name + ".XXXXXX", target, *xml, 0644, /*rootOwned=*/true);
    if (!replaced.succeeded()) {
        error = (replaced.created ? target : prefix) + ": " + std::strerror(replaced.error);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    FdCloser directory{::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (directory.fd >= 0) {
        ::fsync(directory.fd);
    }
    return true;
}

}  // namespace velquin
