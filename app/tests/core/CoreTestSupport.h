// Shared pieces of the core tests: the app's folders per test, a loopback port that accepts no
// connection, small property-list builders.
#pragma once

#include "Files.h"
#include "LoopbackPort.h"
#include "StderrCapture.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velquin::testsupport {

// Every test runs in its own TestFolders (home, staging and resources moved through the
// environment), under a root named "velquin-core".
class CoreTest : public ::testing::Test {
  protected:
    // Writes `content` as it is (often not a property list at all) as the user preference file or
    // as the defaults file "InitConfig.plist".
    void writeUserPreferences(const std::string& content) const;
    void writeDefaults(const std::string& content) const;
    // Puts a certificate of the generated test CAs ("ca.pem", "other-ca.pem") into the
    // resources folder as the app's "cacert.pem".
    void installCABundle(const std::string& certificate) const;

    const TestFolders folders_{"velquin-core"};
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

}  // namespace velquin::testsupport
