/*
 * Sends file descriptor 2 to a temporary file between construction and destruction. text() reads
 * that file back at any moment in between, and logLines() filters what text() returns.
 */
#include "StderrCapture.h"

#include "Files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace velquin::testsupport {

StderrCapture::StderrCapture() {
    // mkstemp fills in the X characters in place, so path_ is taken only after the call.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velquin-stderr.XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw std::runtime_error("cannot capture standard error");
    }
    path_ = pattern;
    // Whatever stdio still buffers belongs to the time before the capture.
    std::fflush(stderr);
    // Keeps a duplicate of the original descriptor, since dup2 closes the one it replaces.
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

StderrCapture::~StderrCapture() {
    // Flushed first, so that text still buffered goes to the capture file and not to the restored
    // stream.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::unlink(path_.c_str());
}

std::string StderrCapture::text() const {
    std::fflush(stderr);
    return readFile(path_);
}

std::vector<std::string> StderrCapture::logLines() const {
    std::istringstream in(text());
    std::vector<std::string> lines;
    const std::string prefix = "Velquin: ";
    for (std::string line; std::getline(in, line);) {
        // Matches at position 0 only: "Velquin: ready" yields "ready", while a line with the
        // prefix further in is left out.
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line.substr(prefix.size()));
        }
    }
    return lines;
}

}  // namespace velquin::testsupport
