// An open file descriptor that is closed when it goes out of scope.
#pragma once

#include <unistd.h>

namespace velquin::platform {

struct FdCloser {
    int fd = -1;
    FdCloser() = default;
    explicit FdCloser(int descriptor) : fd(descriptor) {}
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    ~FdCloser() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace velquin::platform
