// The pieces of the PJL job stream as the printer expects them, for building expected outputs.
#pragma once

#include <string>

namespace strandle_test {

// The constants are strings built at start-up, and kEndBlock is made from kUel, so kUel has to
// stay above it.
inline const std::string kUel = "\x1b%-12345X";
inline const std::string kLanguageSwitch = "@PJL ENTER LANGUAGE = PDF\n";
inline const std::string kEndBlock = kUel + "@PJL EOJ\n";

// The builders insert their arguments as they are. Tests must pass texts already stripped and cut
// the way the filter leaves them.
inline std::string startBlock(const std::string& title, const std::string& user) {
    return kUel + "@PJL JOB NAME=\"" + title + "\"\n@PJL SET USERNAME=\"" + user + "\"\n";
}

inline std::string hostLogin(const std::string& user) {
    return "@PJL SET HOSTLOGINNAME = \"" + user + "\"\n";
}

// One charset code is written twice, for the name and for the password.
inline std::string fullAuthentication(const std::string& name, int charset,
                                      const std::string& password) {
    const std::string code = std::to_string(charset);
    return "@PJL SET AUTHENTICATIONENCRYPTSETTING = 2\n"
           "@PJL SET AUTHENTICATIONENCRYPTMETHOD = 10\n"
           "@PJL SET AUTHENTICATIONUSERNAME = \"" +
           name + "\"\n@PJL SET AUTHENTICATIONUSERNAMECHARSET = " + code +
           "\n@PJL SET AUTHENTICATIONPASSWORD = \"" + password +
           "\"\n@PJL SET AUTHENTICATIONPASSWORDCHARSET = " + code + "\n";
}

// The short form has an empty name and its charset, but no encryption settings and no password
// lines.
inline std::string shortAuthentication(int charset) {
    return "@PJL SET AUTHENTICATIONUSERNAME = \"\"\n@PJL SET AUTHENTICATIONUSERNAMECHARSET = " +
           std::to_string(charset) + "\n";
}

}  // namespace strandle_test
