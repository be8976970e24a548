// Shared pieces of the preferences and QR sign-in window tests: a private home, staging and
// resources folder per test, the user preference file written, and screenshots of real widgets.
#pragma once

#include "ScopedEnvironment.h"
#include "TemporaryFolder.h"

#include <QString>

#include <map>
#include <string>
#include <utility>

class QWidget;

namespace velquin::testing {
class TinyProxy;
}

namespace velquin::test {

// Moves HOME, the staging folder and the resources folder into a fresh temporary folder for
// the life of the object. The resources folder holds the app's html pages and a copy script
// that places the staged file at the user preference path it receives (it never touches a
// system folder). Installs the unelevated administrator prompt and a scripted alert presenter.
class TestFolders {
  public:
    TestFolders();

    QString home() const;
    QString userPreferencePath() const;
    QString stagedPath() const;
    QString resourcesPath() const;

    // Writes the user preference file as an XML property list of strings.
    void writeUserPreferences(const std::map<std::string, std::string>& values) const;

  private:
    QString root() const;

    testsupport::TemporaryFolder folder_{"velquin-preferences-test"};
    testsupport::ScopedEnvironment home_;
    testsupport::ScopedEnvironment configHome_{"XDG_CONFIG_HOME", std::nullopt};
    testsupport::ScopedEnvironment staging_;
    testsupport::ScopedEnvironment resources_;
};

// The stored settings that send the app's requests through `proxy` on the loopback address, with
// its credentials, proxy switched on.
std::map<std::string, std::string> storedProxy(const testing::TinyProxy& proxy);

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

// Saves a picture of the widget as <build>/screenshots/<name>.png.
void saveScreenshot(QWidget* widget, const QString& name);

}  // namespace velquin::test
