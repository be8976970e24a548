/*
 * Pulls message and number out of osascript's error text, or keeps the whole text and the exit
 * status when the pattern is absent.
 */
#include "AppleScriptError.h"

#include <regex>

namespace velquin::platform {

namespace {
constexpr int kUserCanceled = -128;
}

AdminError parseOsascriptError(const std::string& standardError, int exitStatus) {
    // The greedy group may span lines and runs to the last number: "failed (1) (2)" gives "failed
    // (1)" and 2.
    static const std::regex pattern(R"(execution error: ([\s\S]*) \((-?[0-9]+)\)\s*$)");
    std::smatch match;
    if (std::regex_search(standardError, match, pattern)) {
        const int number = std::stoi(match[2].str());
        return AdminError{
            number == kUserCanceled ? AdminErrorKind::Cancelled : AdminErrorKind::Failed,
            match[1].str(), number};
    }
    return AdminError{AdminErrorKind::Failed, standardError, exitStatus};
}

}  // namespace velquin::platform
