// Shared fixture of the window tests: every test runs in its own temporary root holding the
// home, staging, resources and system preferences folders (moved there through the
// environment), with the English string table, a scripted alert presenter and the unelevated
// administrator prompt. The copy script is the app's own, pointed at the temporary root; the
// install script is a stand-in that records its arguments.
#pragma once

#include "PropertyListFile.h"
#include "Screenshot.h"
#include "ScopedEnvironment.h"
#include "ScriptedAlertPresenter.h"
#include "StderrCapture.h"
#include "TestFolders.h"
#include "UnelevatedAdminPrompt.h"
#include "ViewController.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velquin::testsupport {

class WindowsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The commands run through the administrator prompt with this script, as argument vectors.
    std::vector<std::vector<std::string>> adminRuns(const std::string& script);
    // What the install script was given, one argument vector per run.
    std::vector<std::vector<std::string>> installScriptRuns() const;
    // The exit status the install script ends with (0 unless set).
    void setInstallScriptStatus(int status);

    // The setup view, shown, on the local address 192.0.2.10; its quit requests are counted in
    // `quitRequests`.
    std::unique_ptr<ViewController> openView();
    int quitRequests = 0;

    platform::ScriptedAlertPresenter& alerts() { return *alerts_; }
    platform::UnelevatedAdminPrompt& adminPrompt() { return *prompt_; }

    // The app's folders of this test; the system preference folder is made by the scripts.
    const TestFolders folders_{"velquin-windows"};

  private:
    platform::ScriptedAlertPresenter* alerts_ = nullptr;
    platform::UnelevatedAdminPrompt* prompt_ = nullptr;
};

}  // namespace velquin::testsupport
