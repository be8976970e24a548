// The libcurl and OpenSSL entry points of the app's executables, loaded on first use.
//
// libcurl brings OpenSSL, Kerberos, LDAP, libssh2, nghttp2 and more: some thirty libraries whose
// loading and relocation took about half of the app's start-up before its first window, which
// needs none of them. The executables link this file instead of libcurl and libssl: each
// function below loads its library with dlopen on the first call (once, thread-safely) and
// forwards to the real function. When the library cannot be loaded, one log line says so and
// every call fails as libcurl reports a failed start (no handle, CURLE_FAILED_INIT), so a
// request fails like any other failed transfer. The test programs link libcurl directly.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>
#include <openssl/ssl.h>

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>
#include <string>

#include "SystemLog.h"

namespace {

constexpr const char* kLibcurlFile = "libcurl.so.4";
constexpr const char* kLibsslFile = "libssl.so.3";
constexpr const char* kLoadFailure = "[ERROR] cannot load ";
constexpr const char* kLoadFailureEnd = "; no request can be sent.";
constexpr const char* kNotLoadedText = "libcurl could not be loaded";

template <typename Function>
void resolve(void* library, const char* name, Function*& function, std::string& missing) {
    function = reinterpret_cast<Function*>(dlsym(library, name));
    if (function == nullptr && missing.empty()) {
        missing = name;
    }
}

// Opens `file`; on success calls `bind(library, missing)`, which resolves the functions and names
// the first one missing. Returns whether the library and all its functions are there.
template <typename Bind>
bool load(const char* file, Bind bind) {
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    std::string why;
    if (library == nullptr) {
        const char* error = dlerror();
        why = error != nullptr ? error : file;
    } else {
        std::string missing;
        bind(library, missing);
        if (missing.empty()) {
            return true;  // stays loaded until the process ends
        }
        why = std::string(file) + " has no " + missing;
    }
    velquin::platform::systemLog(std::string(kLoadFailure) + file + " (" + why + ")" +
                                 kLoadFailureEnd);
    return false;
}

struct Libcurl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_global_cleanup) global_cleanup = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_escape) easy_escape = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    bool loaded = false;
};

// The loaded libcurl, or nullptr when it cannot be loaded.
const Libcurl* libcurl() {
    static Libcurl instance;
    static std::once_flag once;
    std::call_once(once, [] {
        instance.loaded = load(kLibcurlFile, [](void* library, std::string& missing) {
            Libcurl& c = instance;
            resolve(library, "curl_global_init", c.global_init, missing);
            resolve(library, "curl_global_cleanup", c.global_cleanup, missing);
            resolve(library, "curl_easy_init", c.easy_init, missing);
            resolve(library, "curl_easy_setopt", c.easy_setopt, missing);
            resolve(library, "curl_easy_perform", c.easy_perform, missing);
            resolve(library, "curl_easy_getinfo", c.easy_getinfo, missing);
            resolve(library, "curl_easy_cleanup", c.easy_cleanup, missing);
            resolve(library, "curl_easy_strerror", c.easy_strerror, missing);
            resolve(library, "curl_easy_escape", c.easy_escape, missing);
            resolve(library, "curl_free", c.free, missing);
            resolve(library, "curl_slist_append", c.slist_append, missing);
            resolve(library, "curl_slist_free_all", c.slist_free_all, missing);
            resolve(library, "curl_multi_init", c.multi_init, missing);
            resolve(library, "curl_multi_cleanup", c.multi_cleanup, missing);
            resolve(library, "curl_multi_add_handle", c.multi_add_handle, missing);
            resolve(library, "curl_multi_remove_handle", c.multi_remove_handle, missing);
            resolve(library, "curl_multi_perform", c.multi_perform, missing);
            resolve(library, "curl_multi_poll", c.multi_poll, missing);
            resolve(library, "curl_multi_info_read", c.multi_info_read, missing);
            resolve(library, "curl_multi_wakeup", c.multi_wakeup, missing);
        });
    });
    return instance.loaded ? &instance : nullptr;
}

decltype(&::OPENSSL_init_ssl) opensslInitSsl() {
    static decltype(&::OPENSSL_init_ssl) function = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        if (!load(kLibsslFile, [](void* library, std::string& missing) {
                resolve(library, "OPENSSL_init_ssl", function, missing);
            })) {
            function = nullptr;
        }
    });
    return function;
}

}  // namespace

#if defined(__clang__)
// The variadic signatures are libcurl's own. Their last named parameters are enums whose values
// fit an int, which the default argument promotions leave as they are.
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->global_init(flags) : CURLE_FAILED_INIT;
}

void curl_global_cleanup() {
    if (const Libcurl* c = libcurl()) {
        c->global_cleanup();
    }
}

CURL* curl_easy_init() {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->easy_init() : nullptr;
}

// The one argument has the type of the option's range: long, object pointer, function pointer,
// curl_off_t or blob pointer.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    const Libcurl* c = libcurl();
    if (c == nullptr) {
        return CURLE_FAILED_INIT;
    }
    va_list arguments;
    va_start(arguments, option);
    CURLcode result = CURLE_BAD_FUNCTION_ARGUMENT;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = c->easy_setopt(handle, option, va_arg(arguments, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = c->easy_setopt(handle, option, va_arg(arguments, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using AnyFunction = void (*)();
        result = c->easy_setopt(handle, option, va_arg(arguments, AnyFunction));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = c->easy_setopt(handle, option, va_arg(arguments, curl_off_t));
    } else {
        result = c->easy_setopt(handle, option, va_arg(arguments, struct curl_blob*));
    }
    va_end(arguments);
    return result;
}

CURLcode curl_easy_perform(CURL* handle) {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->easy_perform(handle) : CURLE_FAILED_INIT;
}

// Every piece of information is written through the one pointer argument.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    const Libcurl* c = libcurl();
    if (c == nullptr) {
        return CURLE_FAILED_INIT;
    }
    va_list arguments;
    va_start(arguments, info);
    void* target = va_arg(arguments, void*);
    va_end(arguments);
    return c->easy_getinfo(handle, info, target);
}

void curl_easy_cleanup(CURL* handle) {
    if (const Libcurl* c = libcurl()) {
        c->easy_cleanup(handle);
    }
}

const char* curl_easy_strerror(CURLcode code) {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->easy_strerror(code) : kNotLoadedText;
}

char* curl_easy_escape(CURL* handle, const char* text, int length) {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->easy_escape(handle, text, length) : nullptr;
}

void curl_free(void* pointer) {
    if (const Libcurl* c = libcurl()) {
        c->free(pointer);
    }
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->slist_append(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist* list) {
    if (const Libcurl* c = libcurl()) {
        c->slist_free_all(list);
    }
}

CURLM* curl_multi_init() {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->multi_init() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->multi_cleanup(multi) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->multi_add_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->multi_remove_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->multi_perform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd* extra, unsigned int count,
                          int timeoutMs, int* ready) {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->multi_poll(multi, extra, count, timeoutMs, ready)
                        : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->multi_info_read(multi, queued) : nullptr;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
    const Libcurl* c = libcurl();
    return c != nullptr ? c->multi_wakeup(multi) : CURLM_INTERNAL_ERROR;
}

// What SSL_load_error_strings and SSL_library_init expand to.
int OPENSSL_init_ssl(uint64_t options, const OPENSSL_INIT_SETTINGS* settings) {
    const auto function = opensslInitSsl();
    return function != nullptr ? function(options, settings) : 0;
}

}  // extern "C"
