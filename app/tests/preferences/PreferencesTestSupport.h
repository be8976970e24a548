// Shared pieces of the preferences and QR sign-in window tests: the app's folders per test with
// the html pages and a stand-in copy script, stored proxy settings, fixed answers of the
// print-service double, whether the web engine was loaded.
#pragma once

#include "TestFolders.h"

#include <map>
#include <string>
#include <utility>

namespace velquin::doubles {
class TinyProxy;
}

namespace velquin::testsupport {

// The app's folders (TestFolders, under a root named "velquin-preferences-test"). The resources
// folder holds the app's html pages, its string tables and a copy script that places the staged
// file at the user preference path it receives (it never touches a system folder). Installs the
// unelevated administrator prompt, a scripted alert presenter and the Chinese string table.
class PreferencesTestFolders : public TestFolders {
  public:
    PreferencesTestFolders();
    ~PreferencesTestFolders();

    // Writes the user preference file as an XML property list of strings, in key order.
    void writeUserPreferences(const std::map<std::string, std::string>& values) const;
};

// The stored settings that send the app's requests through `proxy` on the loopback address, with
// its credentials, proxy switched on.
std::map<std::string, std::string> storedProxy(const doubles::TinyProxy& proxy);

// A fixed answer of the print-service double.
template <typename Answer>
Answer answer(int status, std::string body, std::string contentType = "application/json",
              std::string location = {}) {
    Answer a;
    a.status = status;
    a.body = std::move(body);
    a.contentType = std::move(contentType);
    a.location = std::move(location);
    return a;
}

// True once the web engine's library is mapped into this process.
bool webEngineLoaded();

}  // namespace velquin::testsupport
