// The job record of the filter and the small services over it: job-option and PPD lookups,
// custom-text checks and the time zone of the client.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstddef>
#include <memory>
#include <string>

// What the filter knows about the current job. The user name and the title are borrowed from
// the command line; the options and the PPD are owned and released with the record.
struct JobInfo {
    const char* userName = nullptr;
    int numOptions = 0;
    cups_option_t* options = nullptr;
    ppd_file_t* ppd = nullptr;  // absent when "PPD" is not set or the file cannot be read
    const char* title = nullptr;

    JobInfo() = default;
    JobInfo(const JobInfo&) = delete;
    JobInfo& operator=(const JobInfo&) = delete;
    ~JobInfo();
};

using JobInfoPtr = std::unique_ptr<JobInfo>;

// Builds the record from command-line entries 2 (user), 3 (title) and 5 (options) and the PPD
// named by "PPD", and marks the PPD for the job (markJobPPD). The vector must hold those
// entries. Records code 2 and returns nothing when memory is exhausted.
JobInfoPtr CreateJobInfo(int argc, char** argv);

// Opens the job's PPD. When libcups cannot open it, a "WARNING:" line for the scheduler and a
// system-log line name the file and libcups' reason, and the job goes on without a PPD; when it
// opens only in libcups' relaxed reading (cut short or damaged), the same two lines say so and
// the options read before the damage are used.
ppd_file_t* openJobPPD(const char* path);

// Marks the PPD's defaults, then the job's options over them: every later lookup of a marked
// choice reads this marking. A missing PPD, or options that parse to nothing, leave the PPD
// unmarked.
void markJobPPD(ppd_file_t* ppd, int num_options, cups_option_t* options);

// Frees the options, closes the PPD and frees the record; a missing record is accepted.
void DisposeJobInfo(JobInfoPtr& job);

// The value of a job option, or nothing; records code 6 when the option is absent.
const char* getCupsOption(const JobInfo* job, const char* name);

// The marked choice of a PPD option: 2 when it is "Custom", 1 when it is "None", else 0.
int getPPDChoice(const JobInfo* job, const char* keyword);

// The marked choice of a PPD option, or nothing (also when the job has no PPD).
ppd_choice_t* getPPDMarkedChoice(const JobInfo* job, const char* keyword);

// The first parameter of the PPD's custom option for keyword, or nothing.
ppd_cparam_t* getPPDFirstCustomParam(const JobInfo* job, const char* keyword);

// The current value of a custom parameter when it holds text (string, password, passcode),
// else nothing.
const char* getPPDCustomParamText(const ppd_cparam_t* param);

// The value of a main-keyword PPD attribute, or nothing.
const char* getPPDAttributeValue(const JobInfo* job, const char* keyword);

// 1 when text is present, its length lies in [minLength, maxLength] and every byte is printable
// ASCII (0x20 to 0x7E); else 0.
int isValidCustomText(const char* text, int minLength, int maxLength);

// The longest time-zone text a job may give.
inline constexpr std::size_t kMaxTimeZoneText = 64;

// True when text can only be read as a POSIX TZ rule: it begins with a letter or "<" and holds
// only ASCII letters, digits, "+", "-", ",", "." and angle brackets, at most kMaxTimeZoneText
// bytes; never "/" or ":", so the C library never takes it for a file to open.
bool isPosixTimeZoneText(const char* text);

// Sets "TZ" from the job option "com.korvane.printsettings.11ATimeZone" when it is a POSIX TZ
// rule (isPosixTimeZoneText) or, without it or when it is not (then with a DEBUG line on
// standard error), from the current local zone, and returns the text it used.
std::string getClientTimeZone(const JobInfo* job);
