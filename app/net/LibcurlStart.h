// libcurl's process-wide start and release. libcurl (with OpenSSL and the rest of its libraries)
// is not needed to show a window, only for a request: every user of libcurl calls
// startLibcurl() before its first libcurl call, and the first caller runs the start sequence.
// The app's executables load libcurl itself at that moment too (CurlLoader.cpp).
#pragma once

#include <functional>

namespace velquin {

struct LibcurlLifecycle {
    std::function<void()> start;    // default: curl_global_init(0)
    std::function<void()> release;  // default: curl_global_cleanup()
};

// Replaces the start and release sequences (the app sets its own at launch, before any request)
// and counts libcurl as not started.
void setLibcurlLifecycle(LibcurlLifecycle lifecycle);

// Runs the start sequence unless it has run since the last release. Thread-safe: a caller on
// another thread waits until the start has ended, so no thread uses libcurl before it.
void startLibcurl();

// Runs the release sequence when libcurl was started, and tells whether it was. Only when no
// transfer runs; a later startLibcurl() starts libcurl again.
bool releaseLibcurl();

bool libcurlStarted();

}  // namespace velquin
