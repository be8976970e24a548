/*
 * Works out the login name, password and character set that a print job carries for user
 * authentication. Each value is looked up first among the job's own options, and the choices
 * marked in the PPD are used only when that option is absent. Names and PPD passwords are cut to a
 * byte limit and converted from UTF-8 to the selected character set. A PPD password is then
 * encrypted together with the name and key, while one from the job options is copied as it stands.
 * Nothing is kept between calls, so each call reads the job afresh.
 */
#include "UserAuthentication.h"

#include "AES256Cipher.h"
#include "CCPInfo.h"
#include "ConvertUTF.h"
#include "Exception.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

constexpr const char* kLoginUserNameOption = "com.korvane.printsettings.UserAuth.LoginUserName";
constexpr const char* kEncryptedPasswordOption =
    "com.korvane.printsettings.UserAuth.EncryptedPasswordAuth";
constexpr const char* kAuthLanguageOption = "com.korvane.printsettings.UserAuth.AuthLanguage";
constexpr const char* kEnableUserAuthOption = "com.korvane.printsettings.UserAuth.EnableUserAuth";

// The byte limit for a name or password, before its terminator; buffers that hold one need one
// byte more.
constexpr std::size_t kCredentialLimit = 128;

// The comparison ignores case, and a keyword with no marked choice counts as no match.
bool markedChoiceIs(const JobInfo* job, const char* keyword, const char* name) {
    const ppd_choice_t* choice = getPPDMarkedChoice(job, keyword);
    return choice != nullptr && strcasecmp(choice->choice, name) == 0;
}

// The current text of the first parameter of keyword's custom option when its marked choice
// is "Custom", else nothing.
const char* customTextWhenMarked(const JobInfo* job, const char* keyword) {
    if (getPPDChoice(job, keyword) != 2) {
        return nullptr;
    }
    return getPPDCustomParamText(getPPDFirstCustomParam(job, keyword));
}

}  // namespace

// The PPD's support attribute is a gate that must read exactly "true" in lower case. Behind it, a
// job option decides alone, in both directions: any value but "True" (in any case) gives 0 even
// when the PPD choice is enabled.
int UaGetFunctionValid(const JobInfo* job) {
    if (job == nullptr || job->ppd == nullptr) {
        return 0;
    }
    const char* support = getPPDAttributeValue(job, "KVUserAuthenticationSupport");
    if (support == nullptr || std::strcmp(support, "true") != 0) {
        return 0;
    }
    if (const char* enable = getCupsOption(job, kEnableUserAuthOption); enable != nullptr) {
        return strcasecmp(enable, "True") == 0 ? 1 : 0;
    }
    return std::strcmp(getPPDUaFunctionValid(job), "true") == 0 ? 1 : 0;
}

const char* getPPDUaFunctionValid(const JobInfo* job) {
    return markedChoiceIs(job, "KVEnableUserAuth", "true") ? "true" : "False";
}

// Looks for the language anywhere in LANG: "ja_JP.UTF-8" gives 1, while an unset LANG or an
// unlisted one such as "zh_HK.UTF-8" gives 2.
int getCharsetCodeOfOS() {
    const char* lang = std::getenv("LANG");
    if (lang == nullptr) {
        return 2;
    }
    if (std::strstr(lang, "zh_CN") != nullptr) {
        return 33;
    }
    if (std::strstr(lang, "zh_TW") != nullptr) {
        return 9;
    }
    if (std::strstr(lang, "ja") != nullptr) {
        return 1;
    }
    if (std::strstr(lang, "ko") != nullptr) {
        return 13;
    }
    return 2;
}

int UaGetCharsetCode(const JobInfo* job) {
    long code = 0;
    if (const char* language = getCupsOption(job, kAuthLanguageOption); language != nullptr) {
        // Text without leading digits reads as 0, which the switch below turns into 2, as it does
        // any unlisted number: "33" stays 33, "5" becomes 2.
        code = std::strtol(language, nullptr, 10);
    } else {
        code = getCharsetCodeOfOS();
    }
    switch (code) {
        case 1:
        case 2:
        case 9:
        case 13:
        case 33:
            return static_cast<int>(code);
        default:
            return 2;
    }
}

int getPPDLoginUserNameType(const JobInfo* job) {
    return markedChoiceIs(job, "KVAuthLoginUserNameType", "LoginUserName") ? 1 : 0;
}

// Null and empty differ here: choice 1 gives null, which callers take as no name at all, while a
// custom choice without text gives an empty string.
const char* getPPDLoginUserNameText(const JobInfo* job) {
    switch (getPPDChoice(job, "KVAuthLoginUserNameText")) {
        case 2: {
            const char* id = customTextWhenMarked(job, "KVAuthLoginUserNameText");
            return id == nullptr ? "" : id;
        }
        case 1:
            return nullptr;
        default:
            return "";
    }
}

const char* getPPDLoginUserName(const JobInfo* job) {
    if (job == nullptr) {
        return nullptr;
    }
    if (getPPDLoginUserNameType(job) == 1) {
        return job->userName;
    }
    const char* id = getPPDLoginUserNameText(job);
    // With version 1 the text is passed on unchecked; otherwise a text that fails the check
    // becomes null, that is, no name.
    if (getCupsVersion() == 1) {
        return id;
    }
    return isValidCustomText(id, 1, static_cast<int>(kCredentialLimit)) == 1 ? id : nullptr;
}

// Returns -1 only when no name was found, and out is then left untouched. The conversion's own
// result is not passed on.
int UaGetLoginUserName(const JobInfo* job, std::span<char> out) {
    const char* name = getCupsOption(job, kLoginUserNameOption);
    if (name == nullptr) {
        name = getPPDLoginUserName(job);
    }
    if (name == nullptr) {
        return -1;
    }
    convertUtf8ToLocal(job, name, out, kCredentialLimit);
    return 0;
}

// Unlike the name, a missing or rejected password becomes an empty string, never null, so the
// caller can convert it without a test.
const char* getPPDAuthenticationPasswordText(const JobInfo* job) {
    const char* password = customTextWhenMarked(job, "KVAuthLoginPassword");
    if (password == nullptr) {
        return "";
    }
    if (getCupsVersion() == 1) {
        return password;
    }
    return isValidCustomText(password, 0, static_cast<int>(kCredentialLimit)) == 1 ? password : "";
}

// The result is inverted against isValidCustomText: 0 means the key is accepted, 1 that it is not.
int isValidEncryptionKey(const char* key) {
    return isValidCustomText(key, 0, 32) == 1 ? 0 : 1;
}

int getPPDEncryptionValid(const JobInfo* job) {
    return markedChoiceIs(job, "KVAuthEnableEncryption", "true") ? 1 : 0;
}

const char* getPPEncryptionKeyText(const JobInfo* job) {
    const char* key = customTextWhenMarked(job, "KVAuthEncryptionKey");
    return key != nullptr && isValidEncryptionKey(key) == 0 ? key : "";
}

const char* getPPEncryptionKey(const JobInfo* job) {
    return getPPDEncryptionValid(job) == 1 ? getPPEncryptionKeyText(job) : "";
}

int getPPDAuthenticationPassword(const JobInfo* job, std::span<char> out) {
    const char* name = getPPDLoginUserName(job);
    const char* password = getPPDAuthenticationPasswordText(job);
    const char* key = getPPEncryptionKey(job);
    if (name == nullptr) {
        return 0;
    }
    // Zero-filled and one byte over the limit, so a text of 128 bytes still ends in a NUL.
    std::array<char, kCredentialLimit + 1> localName{};
    std::array<char, kCredentialLimit + 1> localPassword{};
    convertUtf8ToLocal(job, name, localName, kCredentialLimit);
    convertUtf8ToLocal(job, password, localPassword, kCredentialLimit);
    int needed = 0;
    try {
        needed = exchangeAES256Cipher(localName.data(), localPassword.data(), key, out);
    } catch (const std::bad_alloc&) {
        // Running out of memory is turned into an ordinary failure, so the wipe and the error
        // record below still happen.
        needed = 0;
    }
    // Stands before the result is tested, so the plain password is wiped after success and failure
    // alike.
    wipeSecret(localPassword.data(), localPassword.size());
    if (needed <= 0) {
        recordError(kErrorGeneral);
        // Clears whatever a failed encryption may have left. The return value is 0 either way, so
        // the failure shows only in the recorded error and the zeroed output.
        std::fill(out.begin(), out.end(), '\0');
    }
    return 0;
}

int UaGetPassword(const JobInfo* job, std::span<char> out) {
    if (out.data() == nullptr || out.empty()) {
        return 0;
    }
    if (const char* encrypted = getCupsOption(job, kEncryptedPasswordOption);
        encrypted != nullptr) {
        // Keeps the last byte of out free: a 64-byte area takes at most 63. No terminator is
        // written, so out must arrive zero-filled to be read as a string.
        const std::size_t length = std::min(std::strlen(encrypted), out.size() - 1);
        std::memcpy(out.data(), encrypted, length);
        return 0;
    }
    return getPPDAuthenticationPassword(job, out);
}

int convertUtf8ToLocal(const JobInfo* job, const char* text, std::span<char> out,
                       std::size_t limit) {
    std::array<char, 1024> work{};
    // The work area keeps a terminator behind the longest possible text.
    const std::size_t length =
        subUtf8StringOfMaxBytes(text, std::span(work).first(work.size() - 1), limit);
    const int charset = UaGetCharsetCode(job);
    // Code 33 keeps the UTF-8 bytes unconverted. It is handled before the empty-text test, so
    // empty text gives 0 here but -1 for the other character sets.
    if (charset == 33) {
        // The test for an empty out keeps size() - 1 from wrapping round to a huge length.
        std::memcpy(out.data(), work.data(), std::min(length, out.empty() ? 0 : out.size() - 1));
        return 0;
    }
    if (length == 0) {
        return -1;
    }
    switch (charset) {
        case 1:
            return convertUtf8ToShiftJis(work.data(), out, limit);
        case 9:
            return convertUtf8ToBig5(work.data(), out, limit);
        case 13:
            return convertUtf8ToEucKr(work.data(), out, limit);
        default:
            return convertUtf8ToWinLatin1(work.data(), out, limit);
    }
}

#pragma GCC diagnostic pop
