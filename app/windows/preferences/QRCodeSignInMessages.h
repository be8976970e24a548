// What the preferences window and the QR sign-in process say to each other. The window writes
// the sign-in's inputs as one JSON object to the process's standard input (never on its command
// line or in its environment: the proxy password is among them) and closes it; on OK the process
// writes the result as one line of JSON to its standard output. Closing the sign-in window any
// other way writes nothing.
#pragma once

#include "QRCodeWindow.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace velquin {

// The hidden argument that makes the app host the QR sign-in window instead of its own windows.
inline constexpr const char* kQRCodeSignInArgument = "--qrcode-sign-in";
// The sign-in process's exit status when the QR module cannot be loaded.
inline constexpr int kQRCodeSignInModuleMissing = 69;
// The sign-in process's exit status when the app refuses the web engine (as root).
inline constexpr int kQRCodeSignInRefused = 77;
// The sign-in process's exit status when its standard input holds no valid inputs.
inline constexpr int kQRCodeSignInBadInputs = 65;
// The most the sign-in process reads of its standard input, and the window of its output.
inline constexpr std::size_t kQRCodeSignInMessageLimit = 64 * 1024;

// The environment variable that hands the sign-in process the language of the opener's string
// table ("en" or "zh_CN"), so that the QR window speaks the preferences window's language.
inline constexpr const char* kQRCodeSignInLanguageVariable = "VELQUIN_QRCODE_LANGUAGE";

// What OK hands back: the DingTalk identifier, the display text and, when the sign-in window
// retitled the opener's scan button, the new title. Empty texts write nothing into the opener.
struct QRCodeSignInResult {
    QString dingUID;
    QString userText;
    std::optional<QString> scanButtonTitle;
};

std::string qrCodeInputsJson(const QRCodeInputs& inputs);
// Nothing unless `text` is one JSON object whose six members are all strings.
std::optional<QRCodeInputs> parseQRCodeInputs(std::string_view text);

// One line, ending in a newline.
std::string qrCodeResultLine(const QRCodeSignInResult& result);
// The first line of `output`: nothing unless it is a JSON object with the identifier and the
// display text as strings (and the title a string when present).
std::optional<QRCodeSignInResult> parseQRCodeResult(std::string_view output);

}  // namespace velquin
