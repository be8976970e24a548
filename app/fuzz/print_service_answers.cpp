// Every answer of the print service through the client's member lookups: the fuzzed bytes are
// the body of a completed transfer (absent when not UTF-8, as the transport hands it over) and
// go through the judgement of each request that reads members, then through the lookups with
// keys taken from the input. Properties: a judgement never claims success without the members
// it names, with the types it names; a log excerpt of the answer is short and free of control
// characters.
#include "FuzzCheck.h"
#include "HttpClient.h"
#include "PrintService.h"
#include "TextRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ps = velquin::printservice;
using velquin::HttpClient;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    HttpClient::Response answer;
    if (velquin::isWellFormedUtf8(bytes)) {
        answer = bytes;
    }

    const auto corp = ps::judgeCorpInfo(0, answer);
    FUZZ_CHECK(!corp.succeeded || answer.has_value());

    const auto uid = ps::judgeUidByCode(0, answer);
    if (uid.requestSucceeded) {
        FUZZ_CHECK(answer.has_value());
        FUZZ_CHECK(!uid.errcode || uid.errcode->is_number());
    }
    FUZZ_CHECK(!uid.signedIn || (uid.userid && uid.name && uid.email));
    (void)velquin::jsonDescription(uid.errcode);
    (void)velquin::jsonDescription(uid.userid);
    (void)velquin::jsonDescription(uid.name);
    (void)velquin::jsonDescription(uid.email);

    const auto login = ps::judgeUserLogin(0, answer);
    if (login.succeeded) {
        FUZZ_CHECK(login.code && login.code->is_number());
        FUZZ_CHECK(login.msg && login.msg->is_string() && *login.msg == "success");
    }
    const auto bantor = ps::judgeBantorUserLogin(0, answer);
    FUZZ_CHECK(!bantor.succeeded || (bantor.code && bantor.code->is_number()));
    FUZZ_CHECK(bantor.succeeded == login.code.has_value() && login.code->is_number() &&
                   login.code->get<double>() == 200.0 ||
               !bantor.succeeded);

    // A failed transfer is judged without reading the answer.
    FUZZ_CHECK(!ps::judgeUserLogin(28, answer).succeeded);
    FUZZ_CHECK(!ps::judgeUidByCode(7, answer).requestSucceeded);

    // The lookups with keys from the input itself: its first two lines.
    const auto firstBreak = bytes.find('\n');
    const std::string key1 = bytes.substr(0, firstBreak);
    const std::string rest = firstBreak == std::string::npos ? "" : bytes.substr(firstBreak + 1);
    const std::string key2 = rest.substr(0, rest.find('\n'));
    (void)velquin::jsonDescription(HttpClient::GetValueFromJSONData(answer, key1));
    (void)velquin::jsonDescription(HttpClient::GetValueFromJSONData2(answer, key1, key2));

    // What the log may carry of an answer: short, and without control characters.
    const std::string excerpt = velquin::logExcerpt(bytes, 40);
    FUZZ_CHECK(excerpt.size() <= 43);
    for (const char c : excerpt) {
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    return 0;
}
