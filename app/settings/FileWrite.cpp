/*
 * Fills a temporary file through a retrying write loop and renames it last, so a failure at any
 * step leaves the target's old content in place.
 */
#include "FileWrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <cerrno>
#include <cstddef>

namespace velquin {

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked: if 4 of 10 go out, the next pass sends 6 from
        // offset 4.
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

FileReplacement replaceFile(std::string temporaryPattern, const std::string& target,
                            const std::string& bytes, mode_t mode, bool rootOwned) {
    FileReplacement result;
    // mkstemp puts the real name into the by-value pattern, which rename and unlink use below.
    const int fd = ::mkstemp(temporaryPattern.data());
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    result.created = true;
    bool ok = (!rootOwned || ::fchown(fd, 0, 0) == 0) && ::fchmod(fd, mode) == 0 &&
              writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now because close and unlink can overwrite errno; the first failure is the one
    // reported.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temporaryPattern.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temporaryPattern.c_str());
        result.error = savedErrno;
    }
    return result;
}

}  // namespace velquin
