/*
 * Turns the sign-in's inputs and its result into JSON text and back. Writers and parsers share one
 * set of member names. The parsers check the size first, then go through parseObject() and
 * stringMember(), which answer bad syntax, a missing member or a wrong type with nothing instead
 * of an exception. A message is therefore taken whole or refused whole.
 */
#include "QRCodeSignInMessages.h"

#include <nlohmann/json.hpp>

namespace velquin {

namespace {

using Json = nlohmann::json;

constexpr const char* kHttp = "http";
constexpr const char* kServer = "server";
constexpr const char* kCorpName = "corpName";
constexpr const char* kUseProxy = "useProxy";
constexpr const char* kProxy = "proxy";
constexpr const char* kProxyCredentials = "proxyCredentials";
constexpr const char* kDingUID = "DingUID";
constexpr const char* kUserID = "UserID";
constexpr const char* kScanButtonTitle = "scanButtonTitle";

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The member `key` of `object` as text; nothing when it is missing or not a string.
std::optional<QString> stringMember(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

// With exceptions off, bad syntax yields a discarded value, which is not an object either, so the
// single test below refuses it along with arrays, numbers and bare strings.
std::optional<Json> parseObject(std::string_view text) {
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

}  // namespace

std::string qrCodeInputsJson(const QRCodeInputs& inputs) {
    // The braces become a JSON object, not an array, because each element is a pair that begins
    // with a string.
    const Json object = {
        {kHttp, utf8(inputs.strHttp)},
        {kServer, utf8(inputs.strServerIPAddress)},
        {kCorpName, utf8(inputs.strCorpName)},
        {kUseProxy, utf8(inputs.strUseProxy)},
        {kProxy, utf8(inputs.strProxyIPAddressAndPort)},
        {kProxyCredentials, utf8(inputs.strUserNameAndPassword)},
    };
    // Invalid UTF-8 (it cannot come from a QString) is replaced rather than thrown over.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<QRCodeInputs> parseQRCodeInputs(std::string_view text) {
    if (text.size() > kQRCodeSignInMessageLimit) {
        return std::nullopt;
    }
    const auto object = parseObject(text);
    if (!object) {
        return std::nullopt;
    }
    QRCodeInputs inputs;
    const std::pair<const char*, QString*> members[] = {
        {kHttp, &inputs.strHttp},
        {kServer, &inputs.strServerIPAddress},
        {kCorpName, &inputs.strCorpName},
        {kUseProxy, &inputs.strUseProxy},
        {kProxy, &inputs.strProxyIPAddressAndPort},
        {kProxyCredentials, &inputs.strUserNameAndPassword},
    };
    // The first missing or non-string member drops the partly filled inputs. Members with other
    // names are ignored.
    for (const auto& [key, target] : members) {
        auto value = stringMember(*object, key);
        if (!value) {
            return std::nullopt;
        }
        *target = std::move(*value);
    }
    return inputs;
}

std::string qrCodeResultLine(const QRCodeSignInResult& result) {
    Json object = {{kDingUID, utf8(result.dingUID)}, {kUserID, utf8(result.userText)}};
    if (result.scanButtonTitle) {
        object[kScanButtonTitle] = utf8(*result.scanButtonTitle);
    }
    // An indent of -1 keeps the dump on one line and JSON escapes line breaks inside the texts, so
    // the newline added here is the only one and parseQRCodeResult() can cut at it.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<QRCodeSignInResult> parseQRCodeResult(std::string_view output) {
    // Without a newline find() gives npos and the whole output counts as the line. Empty output
    // gives an empty line, which parseObject() refuses.
    const std::string_view line = output.substr(0, output.find('\n'));
    if (line.size() > kQRCodeSignInMessageLimit) {
        return std::nullopt;
    }
    const auto object = parseObject(line);
    if (!object) {
        return std::nullopt;
    }
    auto dingUID = stringMember(*object, kDingUID);
    auto userText = stringMember(*object, kUserID);
    if (!dingUID || !userText) {
        return std::nullopt;
    }
    QRCodeSignInResult result{std::move(*dingUID), std::move(*userText), std::nullopt};
    // A missing title is valid and stays unset, but one that is present and not a string, null
    // included, refuses the whole result.
    if (object->contains(kScanButtonTitle)) {
        result.scanButtonTitle = stringMember(*object, kScanButtonTitle);
        if (!result.scanButtonTitle) {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace velquin
