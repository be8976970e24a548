// Shared fixture of the window tests: every test runs in its own temporary root holding the
// home, staging, resources and system preferences folders (moved there through the
// environment), with the English string table, a scripted alert presenter and the unelevated
// administrator prompt. The copy script is the app's own, pointed at the temporary root; the
// install script is a stand-in that records its arguments.
#pragma once

#include "PropertyListFile.h"
#include "ScopedEnvironment.h"
#include "ScriptedAlertPresenter.h"
#include "StderrCapture.h"
#include "TemporaryFolder.h"
#include "UnelevatedAdminPrompt.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace velquin::testsupport {

// Saves a picture of `widget` as <build>/screenshots/<name>.png; returns the path.
std::string saveScreenshot(QWidget& widget, const std::string& name);

// Processes events until `done` holds or `timeoutMs` passes; returns `done()`.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000);

class WindowsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Folders of this test.
    std::string root() const { return root_.path().string(); }
    std::string home() const { return root() + "/home"; }
    std::string staging() const { return root() + "/tmp/"; }
    std::string resources() const { return root() + "/resources"; }
    std::string userPreferencePath() const;
    std::string stagedPreferencePath() const;
    std::string systemPreferencePath() const;

    // The user preference file, as an earlier save would have left it.
    void writeUserPreferences(const std::vector<std::pair<std::string, std::string>>& entries);
    // Replaces the defaults file "InitConfig.plist" (or removes it with nullopt).
    void setDefaults(
        const std::optional<std::vector<std::pair<std::string, std::string>>>& entries);
    // Trust `caFile` as the app's CA bundle "cacert.pem".
    void useCABundle(const std::string& caFile);

    // The commands run through the administrator prompt with this script, as argument vectors.
    std::vector<std::vector<std::string>> adminRuns(const std::string& script);
    // What the install script was given, one argument vector per run.
    std::vector<std::vector<std::string>> installScriptRuns() const;
    // The exit status the install script ends with (0 unless set).
    void setInstallScriptStatus(int status);

    platform::ScriptedAlertPresenter& alerts() { return *alerts_; }
    platform::UnelevatedAdminPrompt& adminPrompt() { return *prompt_; }

  private:
    TemporaryFolder root_{"velquin-windows"};
    // The app finds its folders through the environment; each test's values end with it.
    ScopedEnvironment home_{"HOME", home()};
    ScopedEnvironment configHome_{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnvironment staging_{"VELQUIN_STAGING_DIR", staging()};
    ScopedEnvironment resources_{"VELQUIN_RESOURCES_DIR", resources()};
    platform::ScriptedAlertPresenter* alerts_ = nullptr;
    platform::UnelevatedAdminPrompt* prompt_ = nullptr;
};

}  // namespace velquin::testsupport
