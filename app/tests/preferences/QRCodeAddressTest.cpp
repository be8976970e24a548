// The QR sign-in window's address rules: where the code is taken from, and which addresses leave
// the window waiting. No web view runs here.
#include "QRCodeAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velquin {
namespace {

TEST(QRCodeAddress, TakesTheCodeBetweenCodeAndState) {
    const struct {
        const char* address;
        std::optional<std::string> code;
    } cases[] = {
        {"http://h/cb?code=abc&state=xyz", "abc"},
        {"http://h/cb?code=&state=xyz", ""},
        {"http://h/cb?code=a%2Bb&state=xyz&more=1", "a%2Bb"},
        {"http://h/cb?x=1&state=xyz&y=2?code=abc", std::nullopt},  // state before code
        {"http://h/cb?code=abc", std::nullopt},                    // no state
        {"http://h/cb?state=xyz", std::nullopt},                   // no code
        {"http://h/elsewhere", std::nullopt},
        {"http://h/cb?code=abc&state=1?code=zz&state=2", "abc"},  // the first of each
        {"http://h/cb?a=1&code=abc&state=xyz", std::nullopt},     // "&code=", not "?code="
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qrcode::extractCode(c.address), c.code) << c.address;
    }
}

TEST(QRCodeAddress, WaitsThroughTheQRPageAndTheOpenApiHost) {
    const std::string qr = "http://127.0.0.1:8080/QRCodeLogin?cname=Acme";
    const std::string host = "oapi.dingtalk.com";
    EXPECT_TRUE(qrcode::isUndecidedAddress(std::nullopt, qr, host));
    EXPECT_TRUE(qrcode::isUndecidedAddress(std::string(), qr, host));
    EXPECT_TRUE(qrcode::isUndecidedAddress(qr, qr, host));
    EXPECT_TRUE(qrcode::isUndecidedAddress(
        "https://oapi.dingtalk.com/connect/oauth2?code=zz&state=yy", qr, host));
    EXPECT_TRUE(qrcode::isUndecidedAddress("http://x/?next=oapi.dingtalk.com", qr, host));
    EXPECT_FALSE(qrcode::isUndecidedAddress(qr + "&x=1", qr, host));
    EXPECT_FALSE(qrcode::isUndecidedAddress("http://127.0.0.1:8080/cb?code=a&state=b", qr, host));
    EXPECT_FALSE(qrcode::isUndecidedAddress("http://127.0.0.1:8080/cb", qr, ""));
}

}  // namespace
}  // namespace velquin
