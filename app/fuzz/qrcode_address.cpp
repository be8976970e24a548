// The QR sign-in window's reading of the web view's address: which addresses decide a scan and
// the one-time code taken from the deciding one. The input is "<address>\n<open-API host>".
// Properties: a code sits between the first "?code=" and the first "&state=" of the address.
#include "FuzzCheck.h"
#include "QRCodeAddress.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto line = input.find('\n');
    const std::string address = input.substr(0, line);
    const std::string host = line == std::string::npos ? "" : input.substr(line + 1);

    if (const auto code = velquin::qrcode::extractCode(address)) {
        const auto codeMark = address.find("?code=");
        const auto stateMark = address.find("&state=");
        FUZZ_CHECK(codeMark != std::string::npos && stateMark != std::string::npos);
        FUZZ_CHECK(address.compare(codeMark + 6, code->size(), *code) == 0);
        FUZZ_CHECK(codeMark + 6 + code->size() == stateMark);
    }
    FUZZ_CHECK(velquin::qrcode::isUndecidedAddress(std::nullopt, address, host));
    FUZZ_CHECK(velquin::qrcode::isUndecidedAddress(address, address, host));
    const bool undecided = velquin::qrcode::isUndecidedAddress(address, "", host);
    FUZZ_CHECK(undecided ==
               (address.empty() || (!host.empty() && address.find(host) != std::string::npos)));
    return 0;
}
