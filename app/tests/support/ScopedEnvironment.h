// An environment variable overridden for one scope: the app reads its folders and proxies from
// the environment, and a test must not leak its values into the next one.
#pragma once

#include <optional>
#include <string>

namespace velquin::testsupport {

// Sets `name` to `value` (or unsets it, with nullopt) and, at the end of the scope, puts back
// the value it had before, or unsets it when it had none.
class ScopedEnvironment {
  public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace velquin::testsupport
