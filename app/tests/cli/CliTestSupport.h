// The command-line tests' world: a home folder, a root standing in for "/" (its "tmp" is the
// staging folder), a resources folder with the app's real scripts and string tables, and the
// command line run as a process in that world.
#pragma once

#include "Files.h"
#include "ProcessRunner.h"
#include "PropertyListFile.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velquin::clitest {

namespace fs = std::filesystem;

class CliWorld : public ::testing::Test {
  public:
    void SetUp() override;

    // Runs the command line (the build's velquin with the unelevated runner). `standardInput`
    // is fed to it through a file; `environment` entries are added to the world's own.
    platform::ProcessOutcome run(const std::vector<std::string>& arguments,
                                 const std::optional<std::string>& standardInput = std::nullopt,
                                 const std::vector<std::string>& environment = {}) const;

    // Puts a certificate of the generated test CAs ("ca.pem", "other-ca.pem") into the
    // resources folder as the app's "cacert.pem".
    void trustCA(const std::string& certificate) const;
    // Stored settings in the user preference file.
    void storeSettings(const std::vector<std::pair<std::string, std::string>>& entries) const;

    fs::path userPreferenceFile() const;
    fs::path systemPreferenceFile() const;
    // Every argument vector the copy and install scripts were started with, one field each.
    std::string scriptArguments() const;

    testsupport::TemporaryFolder folder_{"velquin-cli"};
    fs::path home_, root_, resources_, record_;
};

// Standard error without the warning line of a print user ID given on the command line.
std::string withoutPrintUserIDWarning(const std::string& standardError);

// Whether this process may run the scripts (they change owners as root does).
bool runningAsRoot();

}  // namespace velquin::clitest
