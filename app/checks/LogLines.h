// The log lines that more than one part of the app writes: the checks of Save (setup view and
// command line), the preferences window's own port checks, and both windows' connection tests.
// No Qt.
#pragma once

namespace velquin::checks {

inline constexpr const char* kLogServerPortBlank = "[ERROR] Server port should not be blank.";
inline constexpr const char* kLogProxyPortBlank =
    "[ERROR] Proxy port should not be blank when \"Use Proxy\" is selected.";
inline constexpr const char* kLogServerConnected = "[SUCCEED] Connected to server successfully.";

}  // namespace velquin::checks
