/*
 * Composes the PJL commands that surround a print job and carry its user data. The output takes
 * two ways: the start block, option commands, language switch and end block go straight to a
 * stream, while getInsertPJL gathers the host-login and authentication lines in an InsertBuffer
 * through lfsprintf, using the line ending found in a sample. Job and user texts that end up
 * between double quotes first pass through getQuotedValueText and are cut, where a limit applies,
 * only after that. The language switch must follow the PJL commands, since what comes after it is
 * read as PDF.
 */
#include "InsertString.h"

#include "AES256Cipher.h"
#include "Exception.h"
#include "UserAuthentication.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

constexpr std::string_view kUniversalExitLanguage = "\x1b%-12345X";
constexpr std::string_view kLanguageSwitch = "@PJL ENTER LANGUAGE = PDF\n";
// The exit sequence comes first because the printer is still reading PDF when the document ends;
// only after it is "@PJL" understood as a command again.
constexpr std::string_view kEndBlock = "\x1b%-12345X@PJL EOJ\n";

// Areas in which the pieces are composed; nothing longer than the area minus its terminator
// is ever written.
constexpr std::size_t kStartBlockArea = 1024;
constexpr std::size_t kOptionCommandArea = 1024;
constexpr std::size_t kPlaceholderCodeLimit = 127;
constexpr std::size_t kCredentialArea = 256;

// The scheduler limits user names to 255 bytes; a longer one is cut so that the start block
// and the host-login line stay whole lines.
constexpr std::size_t kUserNameLimit = 255;

// Cuts text to at most limit bytes without splitting a UTF-8 character.
void cutOnCharacter(std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return;
    }
    std::size_t length = limit;
    // text[length] is the first byte to be dropped. While it is a continuation byte (10xxxxxx),
    // the cut would fall inside a character, so it moves back to that character's lead byte. "aéé"
    // with a limit of 4 is cut to 3 bytes.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    text.resize(length);
}

// Cleans before cutting, so that removed bytes do not count towards the 255. The start block and
// the host-login line both take the name from here and therefore agree.
std::string userNameForPJL(const JobInfo* job) {
    std::string name = getQuotedValueText(job->userName == nullptr ? "" : job->userName);
    cutOnCharacter(name, kUserNameLimit);
    return name;
}

void writeBytes(std::FILE* out, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
}

// The current value of a custom parameter as text; numbers in decimal.
std::string customParamValueText(const ppd_cparam_t* param) {
    // A text from the PPD helper takes precedence; the number formats below serve only when it
    // returns null.
    if (const char* text = getPPDCustomParamText(param); text != nullptr) {
        return text;
    }
    char number[64] = "";
    switch (param->type) {
        case PPD_CUSTOM_INT:
            std::snprintf(number, sizeof number, "%d", param->current.custom_int);
            break;
        case PPD_CUSTOM_REAL:
            // %g keeps six significant digits and drops trailing zeros, so 12.50 becomes "12.5".
            std::snprintf(number, sizeof number, "%g", double{param->current.custom_real});
            break;
        case PPD_CUSTOM_POINTS:
            std::snprintf(number, sizeof number, "%g", double{param->current.custom_points});
            break;
        case PPD_CUSTOM_CURVE:
            std::snprintf(number, sizeof number, "%g", double{param->current.custom_curve});
            break;
        case PPD_CUSTOM_INVCURVE:
            std::snprintf(number, sizeof number, "%g", double{param->current.custom_invcurve});
            break;
        default:
            // A type without a case here leaves number as it was initialised, and the value
            // becomes an empty text.
            break;
    }
    return number;
}

}  // namespace

void InsertBuffer::clear() {
    std::fill(area.begin(), area.end(), '\0');
    cursor = 0;
}

// Formats by hand because each LF of the format has to become lineEnd. Line breaks inside a %s
// value are copied as they are, so callers clean such values beforehand. A buffer without room
// gives 0 and stays unchanged.
std::size_t lfsprintf(const char* lineEnd, InsertBuffer& buffer, const char* format, ...) {
    if (buffer.area.empty() || buffer.cursor >= buffer.area.size()) {
        return 0;
    }
    char* const text = buffer.area.data() + buffer.cursor;
    *text = '\0';
    if (format == nullptr || *format == '\0') {
        return 0;
    }
    // The text from the cursor stays shorter than the room, so the terminator always fits.
    const std::size_t room = buffer.area.size() - buffer.cursor;
    std::size_t used = 0;
    // used never exceeds room - 1, so the subtraction cannot wrap. With a room of 10 and 7 bytes
    // used, 2 more fit. A piece that is cut fills the room, and everything after it is dropped
    // too, so the result is always a prefix of the full text.
    auto append = [&](const char* bytes, std::size_t length) {
        const std::size_t fit = std::min(length, room - 1 - used);
        std::memcpy(text + used, bytes, fit);
        used += fit;
    };
    const std::string_view ending = lineEnd == nullptr ? "" : lineEnd;

    va_list arguments;
    va_start(arguments, format);
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p == '\n') {
            append(ending.data(), ending.size());
        } else if (*p != '%') {
            append(p, 1);
        } else if (p[1] == 'd') {
            // A 32-bit int needs at most 11 characters, as in -2147483648, plus the terminator.
            char number[16];
            const int length = std::snprintf(number, sizeof number, "%d", va_arg(arguments, int));
            append(number, static_cast<std::size_t>(length));
            // Steps over the conversion letter; the loop's own increment steps over the "%".
            ++p;
        } else if (p[1] == 's') {
            const char* value = va_arg(arguments, const char*);
            // The argument has been taken even when it is null, so later conversions still get
            // their own.
            if (value != nullptr) {
                append(value, std::strlen(value));
            }
            ++p;
        } else if (p[1] == '%') {
            append("%", 1);
            ++p;
        } else {
            // Not a conversion: the "%" stands for itself and what follows is read as usual.
            append("%", 1);
        }
    }
    va_end(arguments);

    text[used] = '\0';
    // The cursor now stands on the terminator, which the next call overwrites to continue the
    // text.
    buffer.cursor += used;
    return used;
}

void getLinefeedCode(const char* sample, InsertBuffer& result, std::size_t length) {
    std::string_view ending = "\n";
    if (sample != nullptr && length > 0) {
        const std::string_view data(sample, length);
        // The first CR or LF decides for the whole sample: "a\r\nb" gives CR LF, "a\rb" gives CR.
        // A CR that is the sample's last byte counts as a lone CR.
        const std::size_t at = data.find_first_of("\r\n");
        if (at != std::string_view::npos && data[at] == '\r') {
            ending = (at + 1 < data.size() && data[at + 1] == '\n') ? "\r\n" : "\r";
        }
    }
    // The zero fill also terminates the ending copied below, which leaves at least the last byte
    // untouched.
    result.clear();
    if (result.area.empty()) {
        return;
    }
    const std::size_t fit = std::min(ending.size(), result.area.size() - 1);
    std::memcpy(result.area.data(), ending.data(), fit);
    result.cursor = fit;
}

std::string getQuotedValueText(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // C0 controls (CR, LF, ESC of the universal exit, ...) and DEL go with the quote.
        if (c != '"' && byte >= 0x20 && byte != 0x7F) {
            value.push_back(c);
        }
    }
    return value;
}

void getInsertStringForStartPJL(const JobInfo* job, std::FILE* out) {
    static constexpr std::string_view kJobName = "@PJL JOB NAME=\"";
    static constexpr std::string_view kUserName = "@PJL SET USERNAME=\"";
    static constexpr std::string_view kLineEnd = "\"\n";
    const std::string user = userNameForPJL(job);
    std::string title = getQuotedValueText(job->title == nullptr ? "" : job->title);
    // An over-long title is cut so that the whole block fits its area.
    const std::size_t fixed =
        kUniversalExitLanguage.size() + kJobName.size() + kUserName.size() + 2 * kLineEnd.size();
    // The fixed parts take 47 bytes and the user name at most 255, so at least 1023 - 47 - 255 =
    // 721 bytes remain for the title and the subtraction cannot wrap.
    cutOnCharacter(title, kStartBlockArea - 1 - fixed - user.size());

    std::string block;
    block.reserve(kStartBlockArea);
    block.append(kUniversalExitLanguage)
        .append(kJobName)
        .append(title)
        .append(kLineEnd)
        .append(kUserName)
        .append(user)
        .append(kLineEnd);
    writeBytes(out, block);
}

// The first matching pattern decides, so a code holding both copies patterns is treated as COPIES.
// In the two copies cases the code itself is not sent, and fixed lines replace all of it. The code
// must not be null.
void getInsertStringForOptionPJL(const JobInfo* job, const char* keyword, const char* code,
                                 const char* copies, std::FILE* out) {
    std::array<char, kOptionCommandArea> area{};
    int length = -1;
    if (std::strstr(code, "COPIES=&copies;") != nullptr) {
        // snprintf returns the length of the uncut text, which lets the check at the end recognise
        // a command that did not fit. Copies "3" gives COLLATE=OFF and COPIES=3 on two lines.
        length = std::snprintf(area.data(), area.size(),
                               "@PJL SET COLLATE=OFF\n@PJL SET COPIES=%s\n", copies);
    } else if (std::strstr(code, "QTY=&copies;") != nullptr) {
        length = std::snprintf(area.data(), area.size(), "@PJL SET COLLATE=ON\n@PJL SET QTY=%s\n",
                               copies);
    } else if (std::strstr(code, "\\1") != nullptr) {
        const std::size_t codeLength = std::strlen(code);
        const ppd_cparam_t* param = getPPDFirstCustomParam(job, keyword);
        // Nothing is written in this case, not even the code with its placeholder.
        if (codeLength > kPlaceholderCodeLimit || param == nullptr) {
            return;
        }
        // The placeholder ends the command: the prefix is the code without it, taken literally.
        const std::string_view prefix(code, codeLength - 2);
        std::string value = getQuotedValueText(customParamValueText(param));
        // The 3 bytes are the two quotes and the LF. The prefix has at most 127 - 2 = 125 bytes,
        // so the value gets at least 1023 - 125 - 3 = 895. The code @PJL SET X=\1 with the value
        // ab becomes @PJL SET X="ab".
        cutOnCharacter(value, area.size() - 1 - prefix.size() - 3);
        std::string command;
        command.append(prefix).append("\"").append(value).append("\"\n");
        writeBytes(out, command);
        return;
    } else {
        writeBytes(out, code);
        writeBytes(out, "\n");
        return;
    }
    // A rewritten command that would not fit its area is refused rather than cut in half.
    if (length > 0 && static_cast<std::size_t>(length) < area.size()) {
        writeBytes(out, std::string_view(area.data(), static_cast<std::size_t>(length)));
    }
}

bool isHostLoginName(const JobInfo* job) {
    const char* support = getPPDAttributeValue(job, "KVPJLHOSTLOGINNAMESupport");
    return support != nullptr && std::strcmp(support, "true") == 0;
}

int getInsertStringForPJL(const JobInfo* job, InsertBuffer& buffer, const char* lineEnd) {
    if (isHostLoginName(job)) {
        // The temporary string lives until the whole call has ended, so its c_str() stays valid
        // while lfsprintf copies it.
        lfsprintf(lineEnd, buffer, "@PJL SET HOSTLOGINNAME = \"%s\"\n",
                  userNameForPJL(job).c_str());
    }
    return 0;
}

int getInsertStringForUserAuthenticationPJL(const JobInfo* job, InsertBuffer& buffer,
                                            const char* lineEnd) {
    if (UaGetFunctionValid(job) == 0) {
        recordError(kErrorGeneral);
        return 1;
    }
    // One code serves both the name's and the password's CHARSET line.
    const int charset = UaGetCharsetCode(job);
    std::array<char, kCredentialArea> name{};
    const bool haveName = UaGetLoginUserName(job, name) == 0;
    const std::string loginName = getQuotedValueText(name.data());
    // A name made up only of quotes and control bytes is empty after cleaning and is treated like
    // a missing one: the empty name is sent without password lines, and the call still succeeds.
    if (!haveName || loginName.empty()) {
        lfsprintf(lineEnd, buffer,
                  "@PJL SET AUTHENTICATIONUSERNAME = \"\"\n"
                  "@PJL SET AUTHENTICATIONUSERNAMECHARSET = %d\n",
                  charset);
        return 0;
    }
    // Zeroed first, so that an area left unwritten reads as an empty password.
    std::array<char, kCredentialArea> password{};
    UaGetPassword(job, password);
    std::string passwordText = getQuotedValueText(password.data());
    lfsprintf(lineEnd, buffer,
              "@PJL SET AUTHENTICATIONENCRYPTSETTING = 2\n"
              "@PJL SET AUTHENTICATIONENCRYPTMETHOD = 10\n"
              "@PJL SET AUTHENTICATIONUSERNAME = \"%s\"\n"
              "@PJL SET AUTHENTICATIONUSERNAMECHARSET = %d\n"
              "@PJL SET AUTHENTICATIONPASSWORD = \"%s\"\n"
              "@PJL SET AUTHENTICATIONPASSWORDCHARSET = %d\n",
              loginName.c_str(), charset, passwordText.c_str(), charset);
    // Both local copies are zeroed, and only now, because lfsprintf reads passwordText.
    wipeSecret(password.data(), password.size());
    wipeSecret(passwordText.data(), passwordText.size());
    return 0;
}

int getInsertPJL(const JobInfo* job, InsertBuffer* buffer, const char* sample, std::size_t length) {
    if (job == nullptr || buffer == nullptr) {
        recordError(kErrorGeneral);
        return 1;
    }
    // Room for the longest ending, CR LF, and its terminator.
    std::array<char, 3> endingArea{};
    InsertBuffer ending{endingArea};
    getLinefeedCode(sample, ending, length);
    getInsertStringForPJL(job, *buffer, ending.area.data());
    // The host-login line may already stand in the buffer when this fails, so a result of 1 does
    // not mean that the buffer is unchanged. Recording the code again has no effect, since the
    // first one stays.
    if (getInsertStringForUserAuthenticationPJL(job, *buffer, ending.area.data()) != 0) {
        recordError(kErrorGeneral);
        return 1;
    }
    return 0;
}

// Despite the name, the language selected is PDF; job is not used.
void getInsertStringForPostscriptPJL(const JobInfo* /*job*/, std::FILE* out) {
    writeBytes(out, kLanguageSwitch);
}

void getInsertStringForEndPJL(const JobInfo* /*job*/, std::FILE* out) {
    writeBytes(out, kEndBlock);
}

#pragma GCC diagnostic pop
