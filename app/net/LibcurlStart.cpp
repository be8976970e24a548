/*
 * Holds one start and release pair and one started flag for the whole process, all read and
 * changed under a single mutex, so libcurl starts at most once between releases, whichever thread
 * asks first.
 */
#include "LibcurlStart.h"

#include <curl/curl.h>

#include <mutex>
#include <utility>

namespace velquin {

namespace {

struct LibcurlState {
    std::mutex mutex;
    LibcurlLifecycle lifecycle{[] { curl_global_init(0); }, [] { curl_global_cleanup(); }};
    bool started = false;
};

// Never destroyed: a worker may still pass through while the process exits.
LibcurlState& state() {
    static LibcurlState* const instance = new LibcurlState;
    return *instance;
}

}  // namespace

void setLibcurlLifecycle(LibcurlLifecycle lifecycle) {
    LibcurlState& s = state();
    std::lock_guard lock(s.mutex);
    s.lifecycle = std::move(lifecycle);
    // The sequence being replaced is not released here.
    s.started = false;
}

void startLibcurl() {
    LibcurlState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.started) {
        s.started = true;
        // The mutex is held and not recursive, so neither sequence may call back into these
        // functions.
        s.lifecycle.start();
    }
}

bool releaseLibcurl() {
    LibcurlState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.started) {
        return false;
    }
    s.started = false;
    s.lifecycle.release();
    return true;
}

bool libcurlStarted() {
    LibcurlState& s = state();
    std::lock_guard lock(s.mutex);
    return s.started;
}

}  // namespace velquin
