#include "JobInfo.h"

#include "Exception.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

// The PPD interface of libcups is deprecated but is the interface the driver's PPDs speak.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

JobInfo::~JobInfo() {
    cupsFreeOptions(numOptions, options);
    if (ppd != nullptr) {
        ppdClose(ppd);
    }
}

namespace {

constexpr const char* kWarningPrefix = "WARNING: ";
constexpr const char* kUnreadablePPD =
    "The printer's PPD %s cannot be read (%s, line %d): the job is printed without its options "
    "(copies, duplex, job note, user authentication)";
constexpr const char* kDamagedPPD =
    "The printer's PPD %s is damaged or cut short (%s, line %d): the job is printed with the "
    "options read before the damage";

// libcups' reason for the last failed open; a file it could not open is named only by its
// status, so the system's error (taken right after the failure) says why.
std::string lastPPDError(int systemError, int& line) {
    const ppd_status_t status = ppdLastError(&line);
    std::string reason = ppdErrorString(status);
    if (status == PPD_FILE_OPEN_ERROR) {
        reason += std::string(": ") + std::strerror(systemError);
    }
    return reason;
}

void warnAboutPPD(const char* format, const char* path, const std::string& reason, int line) {
    char text[1024];
    std::snprintf(text, sizeof text, format, path, reason.c_str(), line);
    writeSchedulerLine(kWarningPrefix, text);
    writeLog("%s", text);
}

}  // namespace

ppd_file_t* openJobPPD(const char* path) {
    // A PPD that passes the strict reading is complete; one that fails it but passes the relaxed
    // one (which libcups uses by default) lost its end or is damaged in the middle, and its
    // options after the damage are missing: the job gets those that were read, and a warning.
    ppdSetConformance(PPD_CONFORM_STRICT);
    ppd_file_t* ppd = ppdOpenFile(path);
    const int strictErrno = errno;
    ppdSetConformance(PPD_CONFORM_RELAXED);
    if (ppd != nullptr) {
        return ppd;
    }
    int line = 0;
    std::string reason = lastPPDError(strictErrno, line);
    if (ppdLastError(nullptr) != PPD_FILE_OPEN_ERROR) {
        ppd = ppdOpenFile(path);
        if (ppd != nullptr) {
            warnAboutPPD(kDamagedPPD, path, reason, line);
            return ppd;
        }
        const int relaxedErrno = errno;
        reason = lastPPDError(relaxedErrno, line);
    }
    warnAboutPPD(kUnreadablePPD, path, reason, line);
    return nullptr;
}

JobInfoPtr CreateJobInfo(int /*argc*/, char** argv) {
    JobInfoPtr job;
    try {
        job = std::make_unique<JobInfo>();
    } catch (const std::bad_alloc&) {
        recordError(kErrorMemory);
        return nullptr;
    }
    job->userName = argv[2];
    job->title = argv[3];
    job->numOptions = cupsParseOptions(argv[5], 0, &job->options);
    if (const char* path = std::getenv("PPD"); path != nullptr) {
        job->ppd = openJobPPD(path);
    }
    markJobPPD(job->ppd, job->numOptions, job->options);
    return job;
}

void markJobPPD(ppd_file_t* ppd, int num_options, cups_option_t* options) {
    if (ppd == nullptr || num_options <= 0 || options == nullptr) {
        return;
    }
    ppdMarkDefaults(ppd);
    cupsMarkOptions(ppd, num_options, options);
}

void DisposeJobInfo(JobInfoPtr& job) {
    job.reset();
}

const char* getCupsOption(const JobInfo* job, const char* name) {
    const char* value =
        job == nullptr ? nullptr : cupsGetOption(name, job->numOptions, job->options);
    if (value == nullptr) {
        recordError(kErrorAbsentOption);
    }
    return value;
}

ppd_choice_t* getPPDMarkedChoice(const JobInfo* job, const char* keyword) {
    if (job == nullptr || job->ppd == nullptr) {
        return nullptr;
    }
    return ppdFindMarkedChoice(job->ppd, keyword);
}

int getPPDChoice(const JobInfo* job, const char* keyword) {
    const ppd_choice_t* choice = getPPDMarkedChoice(job, keyword);
    if (choice == nullptr) {
        return 0;
    }
    if (std::strcmp(choice->choice, "Custom") == 0) {
        return 2;
    }
    if (std::strcmp(choice->choice, "None") == 0) {
        return 1;
    }
    return 0;
}

ppd_cparam_t* getPPDFirstCustomParam(const JobInfo* job, const char* keyword) {
    if (job == nullptr || job->ppd == nullptr) {
        return nullptr;
    }
    ppd_coption_t* custom = ppdFindCustomOption(job->ppd, keyword);
    return custom == nullptr ? nullptr : ppdFirstCustomParam(custom);
}

const char* getPPDCustomParamText(const ppd_cparam_t* param) {
    if (param == nullptr) {
        return nullptr;
    }
    switch (param->type) {
        case PPD_CUSTOM_STRING:
            return param->current.custom_string;
        case PPD_CUSTOM_PASSWORD:
            return param->current.custom_password;
        case PPD_CUSTOM_PASSCODE:
            return param->current.custom_passcode;
        default:
            return nullptr;
    }
}

const char* getPPDAttributeValue(const JobInfo* job, const char* keyword) {
    if (job == nullptr || job->ppd == nullptr) {
        return nullptr;
    }
    const ppd_attr_t* attr = ppdFindAttr(job->ppd, keyword, nullptr);
    return attr == nullptr ? nullptr : attr->value;
}

int isValidCustomText(const char* text, int minLength, int maxLength) {
    if (text == nullptr) {
        return 0;
    }
    const std::size_t length = std::strlen(text);
    if (minLength < 0 || maxLength < 0 || length < static_cast<std::size_t>(minLength) ||
        length > static_cast<std::size_t>(maxLength)) {
        return 0;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte > 0x7E) {
            return 0;
        }
    }
    return 1;
}

bool isPosixTimeZoneText(const char* text) {
    if (text == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(text);
    // A zone name, a letter or a quoted "<...>" name, first: never a path or a ":" file name.
    if (length == 0 || length > kMaxTimeZoneText ||
        (std::isalpha(static_cast<unsigned char>(text[0])) == 0 && text[0] != '<')) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool allowed = (byte < 0x80 && std::isalnum(byte) != 0) || byte == '+' ||
                             byte == '-' || byte == ',' || byte == '.' || byte == '<' ||
                             byte == '>';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

std::string getClientTimeZone(const JobInfo* job) {
    const char* zone = nullptr;
    if (job != nullptr) {
        // Looked up directly: a missing time zone is the normal case and records nothing.
        zone =
            cupsGetOption("com.korvane.printsettings.11ATimeZone", job->numOptions, job->options);
    }
    std::string text;
    if (zone != nullptr && isPosixTimeZoneText(zone)) {
        text = zone;
    } else {
        if (zone != nullptr) {
            // The C library reads a "TZ" that is not a rule as a file to open (a FIFO there
            // stalls the job): such a value is never set.
            const std::string shown(zone, strnlen(zone, kMaxTimeZoneText + 1));
            writeSchedulerLine("DEBUG: ",
                               ("The job's time zone \"" + shown +
                                "\" is not a POSIX TZ rule: the filter's own local zone is used")
                                   .c_str());
        }
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        tzset();  // localtime_r need not read "TZ" again by itself
        localtime_r(&now, &local);
        // POSIX counts the offset west of UTC, so the sign is reversed; whole hours only.
        const long hours = -(local.tm_gmtoff / 3600);
        text = std::string(local.tm_zone == nullptr ? "" : local.tm_zone) + std::to_string(hours);
        // The zone text is composed in 16 bytes: at most 15 characters.
        if (text.size() > 15) {
            text.resize(15);
        }
    }
    setenv("TZ", text.c_str(), 1);
    return text;
}

#pragma GCC diagnostic pop
