/*
 * Lays out a complete set of app folders under one temporary root and points the environment
 * variables at them. The path methods all derive from that root, and the writing methods put
 * property lists or a certificate file where those paths lead.
 */
#include "TestFolders.h"

#include "Locations.h"
#include "PropertyListFile.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace velquin::testsupport {

namespace {

const char* const kPreferenceFile = "com.tamsk.Orbenst.plist";

}  // namespace

AppFolderEnvironment::AppFolderEnvironment(const std::string& home, const std::string& resources,
                                           const std::optional<std::string>& staging)
    : home_("HOME", home),
      configHome_("XDG_CONFIG_HOME", std::nullopt),
      resources_("VELQUIN_RESOURCES_DIR", resources) {
    // Without a staging folder the variable is not touched, so a value from outside stays in
    // force.
    if (staging) {
        staging_.emplace("VELQUIN_STAGING_DIR", *staging);
    }
}

// The member order matters: home(), resources() and staging() read root_, which needs folder_.
// Destruction runs in reverse, so the variables are restored before the folder is deleted.
TestFolders::TestFolders(const std::string& nameHint)
    : folder_(nameHint),
      root_(folder_.path().string()),
      environment_(home(), resources(), staging() + "/"),
      testRoot_("VELQUIN_TEST_ROOT", root_) {
    fs::create_directories(home() + "/.config/velquin");
    fs::create_directories(staging());
    fs::create_directories(resources());
}

std::string TestFolders::userPreferencePath() const {
    return home() + "/.config/velquin/" + kPreferenceFile;
}

// The file name comes from the platform code at each call, so the test follows the app's own
// naming.
std::string TestFolders::stagedPreferencePath() const {
    return staging() + "/" + platform::currentStagingFileName();
}

std::string TestFolders::systemPreferencePath() const {
    return root_ + "/etc/velquin/" + kPreferenceFile;
}

std::string TestFolders::defaultsPath() const {
    return resources() + "/InitConfig.plist";
}

void TestFolders::writeUserPreferences(const Entries& entries) const {
    writePropertyList(userPreferencePath(), entries);
}

void TestFolders::setDefaults(const std::optional<Entries>& entries) const {
    if (entries) {
        writePropertyList(defaultsPath(), *entries);
    } else {
        // Removing a file that does not exist is no error, so clearing the defaults twice is fine.
        fs::remove(defaultsPath());
    }
}

// Overwriting lets a test switch to another certificate file midway; without the option a second
// copy would throw.
void TestFolders::useCABundle(const std::string& caFile) const {
    fs::copy_file(caFile, resources() + "/cacert.pem", fs::copy_options::overwrite_existing);
}

}  // namespace velquin::testsupport
