#include "Locations.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace velquin::platform {

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

std::string homeDirectory() {
    if (auto home = environment("HOME")) {
        return withoutTrailingSlash(*home);
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return withoutTrailingSlash(entry->pw_dir);
    }
    return "/";
}

std::string stagingDirectory() {
    if (auto dir = environment("VELQUIN_STAGING_DIR")) {
        return withoutTrailingSlash(*dir) + "/";
    }
    return "/tmp/";
}

std::string resourcesFolder() {
    if (auto dir = environment("VELQUIN_RESOURCES_DIR")) {
        return withoutTrailingSlash(*dir);
    }
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return "resources";
    }
    const fs::path installed = executable.parent_path() / ".." / "share" / "velquin";
    if (fs::is_directory(installed, error)) {
        return fs::weakly_canonical(installed, error).string();
    }
    return (executable.parent_path() / "resources").string();
}

std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                           const std::string& subfolder) {
    fs::path path = resourcesFolder();
    if (!subfolder.empty()) {
        path /= subfolder;
    }
    path /= type.empty() ? name : name + "." + type;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return path.string();
}

}  // namespace velquin::platform
