// Shared pieces of the core tests: a per-test folder that stands in for the home folder, the
// staging folder and the resources folder; capture of the log lines written to standard error;
// a loopback port that accepts no connection; small property-list builders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velquin::test {

// Every test runs with HOME, VELQUIN_STAGING_DIR and VELQUIN_RESOURCES_DIR in its own folder.
class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string userPreferencePath() const;
    std::string stagingPath() const;
    void writeUserPreferences(const std::string& content) const;
    void writeDefaults(const std::string& content) const;
    // Puts a certificate of the generated test CAs ("ca.pem", "other-ca.pem") into the
    // resources folder as the app's "cacert.pem".
    void installCABundle(const std::string& certificate) const;

    std::string folder_;
    std::string home_;
    std::string staging_;
    std::string resources_;
};

// Captures what is written to standard error (the app's log copy) while alive.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string text() const;

  private:
    int saved_ = -1;
    std::string path_;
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

// A loopback port where nothing listens (connections are refused).
int closedPort();

// An XML property list whose root dictionary holds the given strings.
std::string plistOfStrings(const std::vector<std::pair<std::string, std::string>>& entries);
// An XML property list with the given raw content inside <plist>.
std::string plistWithBody(const std::string& body);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

}  // namespace velquin::test
