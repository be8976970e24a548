/*
 * Finds the scheduler module relative to the running executable, loads it on the first request and
 * hands out a new Scheduler from its factory each time. The factory or the load error is kept in
 * statics under a mutex, so concurrent first calls load it once.
 */
#include "SchedulerQuery.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <mutex>

#ifndef VELQUIN_SCHEDULER_MODULE_FILE
#error "VELQUIN_SCHEDULER_MODULE_FILE names the module's file"
#endif
#ifndef VELQUIN_SCHEDULER_MODULE_RELATIVE_DIR
#error "VELQUIN_SCHEDULER_MODULE_RELATIVE_DIR is the module folder relative to the executable's"
#endif

namespace velquin::cli::scheduler {

namespace {

// The folder of the running executable, from /proc/self/exe.
std::string executableDirectory() {
    std::array<char, 4096> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    // readlink adds no terminating zero, so the text is built from the returned length.
    if (length <= 0) {
        return ".";
    }
    std::string text(path.data(), static_cast<std::size_t>(length));
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

}  // namespace

std::unique_ptr<Scheduler> openScheduler(std::string* error) {
    // Loaded once and never unloaded: libcups keeps per-thread state that outlives a query.
    static std::mutex mutex;
    static SchedulerFactory factory = nullptr;
    static std::string loadError;
    static bool tried = false;
    const std::lock_guard lock(mutex);
    if (!tried) {
        // Set before the attempt, so a failure is remembered too: later calls report the same
        // error without loading again.
        tried = true;
        const std::string path = executableDirectory() + "/" +
                                 VELQUIN_SCHEDULER_MODULE_RELATIVE_DIR + "/" +
                                 VELQUIN_SCHEDULER_MODULE_FILE;
        // RTLD_NOW makes an unresolved symbol fail here, with a reason to report, and not in the
        // middle of a query.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* reason = ::dlerror();
            loadError = reason != nullptr ? reason : path + ": cannot be loaded";
        } else {
            factory = reinterpret_cast<SchedulerFactory>(::dlsym(module, kSchedulerFactorySymbol));
            if (factory == nullptr) {
                loadError = path + ": no " + kSchedulerFactorySymbol;
            }
        }
    }
    if (factory == nullptr) {
        if (error != nullptr) {
            *error = loadError;
        }
        return nullptr;
    }
    return std::unique_ptr<Scheduler>(factory());
}

}  // namespace velquin::cli::scheduler
