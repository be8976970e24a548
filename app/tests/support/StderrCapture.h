// Capture of standard error, where the app writes a copy of each of its log lines: tests check
// what was logged (and that no secret was).
#pragma once

#include <string>
#include <vector>

namespace velquin::testsupport {

// Redirects file descriptor 2 into a private file while alive (so output of libraries and child
// processes is caught as well as the app's own), and restores it at the end.
class StderrCapture {
  public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far.
    std::string text() const;
    // The app's log lines written so far, without their "Velquin: " prefix; other output is
    // left out.
    std::vector<std::string> logLines() const;

  private:
    int saved_ = -1;
    std::string path_;
};

}  // namespace velquin::testsupport
