// The device URI as the reporter logs it: whatever the URI, no user info that libcups would
// find survives, and where libcups accepts the URI, the logged text is the same URI without
// its user info.
#include "ReporterSteps.h"

#include <cups/cups.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kMaxUri = 4096;

struct UriParts {
    int status = 0;
    std::string scheme, userinfo, host, resource;
    int port = 0;
};

UriParts split(const char* uri) {
    static char scheme[kMaxUri], userinfo[kMaxUri], host[kMaxUri], resource[kMaxUri];
    scheme[0] = userinfo[0] = host[0] = resource[0] = '\0';
    UriParts parts;
    parts.status = httpSeparateURI(HTTP_URI_CODING_NONE, uri, scheme, sizeof(scheme), userinfo,
                                   sizeof(userinfo), host, sizeof(host), &parts.port, resource,
                                   sizeof(resource));
    parts.scheme = scheme;
    parts.userinfo = userinfo;
    parts.host = host;
    parts.resource = resource;
    return parts;
}

[[noreturn]] void fail(const char* what, const std::string& uri, const char* shown) {
    std::fprintf(stderr, "uri redaction: %s\n  uri:    %s\n  logged: %s\n", what, uri.c_str(),
                 shown);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= kMaxUri) {
        return 0;
    }
    // The URI is a C string.
    std::string uri(reinterpret_cast<const char*>(data), size);
    uri.resize(std::strlen(uri.c_str()));

    static char shown[kMaxUri];
    uriWithoutUserInfo(uri.c_str(), shown, sizeof(shown));

    // Only a part is removed: what is logged is a beginning of the URI followed by an end.
    const std::string_view logged = shown;
    std::size_t head = 0;
    while (head < logged.size() && head < uri.size() && logged[head] == uri[head]) {
        ++head;
    }
    const std::string_view tail = logged.substr(head);
    if (uri.size() < tail.size() || uri.compare(uri.size() - tail.size(), tail.size(), tail) != 0) {
        fail("more than one part removed", uri, shown);
    }

    // No user info that libcups would find.
    const UriParts after = split(shown);
    if (after.status >= HTTP_URI_STATUS_OK && !after.userinfo.empty()) {
        fail("user info survives", uri, shown);
    }

    // An accepted URI with user info loses that user info and its "@" (and, where its
    // authority holds more than one "@", everything up to the last one, more than libcups'
    // user info), right after the "//": the rest splits as before.
    const UriParts before = split(uri.c_str());
    if (before.status >= HTTP_URI_STATUS_OK && !before.userinfo.empty()) {
        // After the scheme and its ":", or at the start (libcups names no scheme "ipp").
        const std::size_t at = uri[0] == '/' ? 2 : uri.find(':') + 3;
        const std::size_t removed = uri.size() - logged.size();
        if (uri.compare(at, before.userinfo.size(), before.userinfo) != 0) {
            fail("libcups' user info is not after the \"//\"", uri, shown);
        }
        if (removed < before.userinfo.size() + 1 || uri[at + removed - 1] != '@' ||
            logged != uri.substr(0, at) + uri.substr(at + removed)) {
            fail("not the user info removed", uri, shown);
        }
        if (removed == before.userinfo.size() + 1 &&
            (after.status < HTTP_URI_STATUS_OK || after.scheme != before.scheme ||
             after.host != before.host || after.port != before.port ||
             after.resource != before.resource)) {
            fail("more than the user info changed", uri, shown);
        }
    } else if (before.status >= HTTP_URI_STATUS_OK && logged != uri &&
               uri.find('@') == std::string::npos) {
        fail("a URI without user info changed", uri, shown);
    }

    // A small area holds the beginning of the same text.
    char small[12];
    uriWithoutUserInfo(uri.c_str(), small, sizeof(small));
    if (logged.substr(0, sizeof(small) - 1) != small) {
        fail("a small area holds another text", uri, shown);
    }
    return 0;
}
