// Helpers shared by the toolkit and window tests: a temporary folder per test, environment
// overrides that are undone, and screenshots into the build's screenshots folder.
#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>

namespace velquin::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Sets an environment variable for the lifetime of the object and restores the old value.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Saves a picture of the window as <VELQUIN_SCREENSHOT_DIR>/<name>.png when the test runs with
// that variable set; returns the file's path, or nothing.
std::optional<QString> saveScreenshot(QWidget& window, const QString& name);

void writeFile(const std::filesystem::path& path, const std::string& content);
std::string readFile(const std::filesystem::path& path);

}  // namespace velquin::testing
