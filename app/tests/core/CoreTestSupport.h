// Shared pieces of the core tests: a per-test folder that stands in for the home folder, the
// staging folder and the resources folder; a loopback port that accepts no connection; small
// property-list builders.
#pragma once

#include "Files.h"
#include "LoopbackPort.h"
#include "ScopedEnvironment.h"
#include "StderrCapture.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velquin::test {

using testsupport::freeLoopbackPort;
using testsupport::readFile;
using testsupport::StderrCapture;
using testsupport::writeFile;

// Every test runs with HOME, VELQUIN_STAGING_DIR and VELQUIN_RESOURCES_DIR in its own folder
// (XDG_CONFIG_HOME unset).
class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override;

    std::string userPreferencePath() const;
    std::string stagingPath() const;
    void writeUserPreferences(const std::string& content) const;
    void writeDefaults(const std::string& content) const;
    // Puts a certificate of the generated test CAs ("ca.pem", "other-ca.pem") into the
    // resources folder as the app's "cacert.pem".
    void installCABundle(const std::string& certificate) const;

  private:
    testsupport::TemporaryFolder temporary_{"velquin-core"};

  protected:
    const std::string folder_ = temporary_.path().string();
    const std::string home_ = folder_ + "/home";
    const std::string staging_ = folder_ + "/staging";
    const std::string resources_ = folder_ + "/resources";

  private:
    testsupport::ScopedEnvironment homeVariable_{"HOME", home_};
    testsupport::ScopedEnvironment configHomeVariable_{"XDG_CONFIG_HOME", std::nullopt};
    testsupport::ScopedEnvironment stagingVariable_{"VELQUIN_STAGING_DIR", staging_};
    testsupport::ScopedEnvironment resourcesVariable_{"VELQUIN_RESOURCES_DIR", resources_};
};

// A loopback port whose accept queue is full: connection attempts are never answered.
class SilentPort {
  public:
    SilentPort();
    ~SilentPort();
    int port() const { return port_; }

  private:
    int listener_ = -1;
    std::vector<int> fillers_;
    int port_ = 0;
};

// An XML property list whose root dictionary holds the given strings.
std::string plistOfStrings(const std::vector<std::pair<std::string, std::string>>& entries);
// An XML property list with the given raw content inside <plist>.
std::string plistWithBody(const std::string& body);

}  // namespace velquin::test
