// The messages between the preferences window and its QR sign-in process: the inputs the process
// reads from its standard input and the result line the window reads from the process's output.
// Properties: whatever parses comes back the same through its writer; the result's first line
// alone decides.
#include "FuzzCheck.h"
#include "QRCodeSignInMessages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (const auto inputs = velquin::parseQRCodeInputs(input)) {
        const auto again = velquin::parseQRCodeInputs(velquin::qrCodeInputsJson(*inputs));
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->strHttp == inputs->strHttp);
        FUZZ_CHECK(again->strServerIPAddress == inputs->strServerIPAddress);
        FUZZ_CHECK(again->strCorpName == inputs->strCorpName);
        FUZZ_CHECK(again->strUseProxy == inputs->strUseProxy);
        FUZZ_CHECK(again->strProxyIPAddressAndPort == inputs->strProxyIPAddressAndPort);
        FUZZ_CHECK(again->strUserNameAndPassword == inputs->strUserNameAndPassword);
    }

    const auto result = velquin::parseQRCodeResult(input);
    const auto firstLine = velquin::parseQRCodeResult(input.substr(0, input.find('\n')));
    FUZZ_CHECK(result.has_value() == firstLine.has_value());
    if (result) {
        const std::string line = velquin::qrCodeResultLine(*result);
        FUZZ_CHECK(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1);
        const auto again = velquin::parseQRCodeResult(line);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(again->dingUID == result->dingUID);
        FUZZ_CHECK(again->userText == result->userText);
        FUZZ_CHECK(again->scanButtonTitle == result->scanButtonTitle);
    }
    return 0;
}
