// The messages between the preferences window and its QR sign-in process.
#include "QRCodeSignInMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace velquin {
namespace {

// Round trip through qrCodeInputsJson and parseQRCodeInputs. The values hold quotes, a newline, a
// tab, a backslash and non-ASCII text, so a field survives only if the writer escapes it and the
// parser undoes that.
TEST(QRCodeSignInMessages, InputsComeBackAsWritten) {
    QRCodeInputs inputs;
    inputs.strHttp = "https";
    inputs.strServerIPAddress = "127.0.0.1:8443";
    // The value ends in a real newline, so the one-line check below fails unless it is written as
    // an escape.
    inputs.strCorpName = QString::fromUtf8("企业 \"Acme\"\n");
    inputs.strUseProxy = "1";
    inputs.strProxyIPAddressAndPort = "127.0.0.1:3128";
    // The extra colon must come through untouched: the credentials travel as one string.
    inputs.strUserNameAndPassword = QString::fromUtf8("us:er:pä\\ss\t");
    const std::string text = qrCodeInputsJson(inputs);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";
    const auto parsed = parseQRCodeInputs(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->strHttp, inputs.strHttp);
    EXPECT_EQ(parsed->strServerIPAddress, inputs.strServerIPAddress);
    EXPECT_EQ(parsed->strCorpName, inputs.strCorpName);
    EXPECT_EQ(parsed->strUseProxy, inputs.strUseProxy);
    EXPECT_EQ(parsed->strProxyIPAddressAndPort, inputs.strProxyIPAddressAndPort);
    EXPECT_EQ(parsed->strUserNameAndPassword, inputs.strUserNameAndPassword);
}

TEST(QRCodeSignInMessages, InputsThatAreNotSixStringsAreRefused) {
    // Parsing the good text first shows that the refusals below come from each text's own fault.
    const std::string good = qrCodeInputsJson(QRCodeInputs{"http", "h", "c", "0", "p", ":"});
    ASSERT_TRUE(parseQRCodeInputs(good).has_value());
    // In order: no text, no JSON, an array instead of an object, a missing proxyCredentials, a
    // number for a string, and null for a string.
    const char* const bad[] = {
        "",
        "not json",
        "[]",
        R"({"http":"http","server":"h","corpName":"c","useProxy":"0","proxy":"p"})",
        R"({"http":1,"server":"h","corpName":"c","useProxy":"0","proxy":"p","proxyCredentials":":"})",
        R"({"http":"http","server":"h","corpName":"c","useProxy":"0","proxy":"p","proxyCredentials":null})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseQRCodeInputs(text).has_value());
    }
    // JSON allows trailing spaces, so only the length, now past the limit by the size of the good
    // text, can cause this refusal.
    EXPECT_FALSE(parseQRCodeInputs(good + std::string(kQRCodeSignInMessageLimit, ' ')).has_value());
}

TEST(QRCodeSignInMessages, TheResultIsTheFirstLine) {
    const QRCodeSignInResult result{"ding-1", QString::fromUtf8("张三 (u@example.org)"),
                                    QString::fromUtf8("重新扫码获取用户信息")};
    const std::string line = qrCodeResultLine(result);
    // Needed before the next check: on an empty line, size() - 1 wraps round to npos and equals a
    // failed find.
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    // Text after the first newline is ignored, even a valid result following a broken first line.
    const struct {
        const char* name;
        std::string output;
        bool valid;
    } cases[] = {
        {"the line", line, true},
        {"the line and more", line + "garbage\n", true},
        {"no newline at the end", line.substr(0, line.size() - 1), true},
        {"nothing", "", false},
        {"not JSON", "OK\n", false},
        {"a broken first line", "{\"DingUID\":\n" + line, false},
        {"no identifier", R"({"UserID":"x"})", false},
        {"a title that is not text", R"({"DingUID":"a","UserID":"b","scanButtonTitle":3})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseQRCodeResult(c.output);
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (parsed) {
            // Every valid case carries the same line, so one expected result serves them all.
            EXPECT_EQ(parsed->dingUID, result.dingUID);
            EXPECT_EQ(parsed->userText, result.userText);
            EXPECT_EQ(parsed->scanButtonTitle, result.scanButtonTitle);
        }
    }
    // A missing title must come back as missing, and an empty user text is accepted.
    const auto untitled = parseQRCodeResult(qrCodeResultLine({"a", "", std::nullopt}));
    ASSERT_TRUE(untitled.has_value());
    EXPECT_FALSE(untitled->scanButtonTitle.has_value());
}

}  // namespace
}  // namespace velquin
