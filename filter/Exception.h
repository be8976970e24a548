// The filter's diagnostics: the one process-wide error code, the final error line on standard
// error and the diagnostic lines for the system log.
#pragma once

// The error codes a step records. Only the first recorded code stays (see recordError).
inline constexpr int kErrorGeneral = 1;
inline constexpr int kErrorMemory = 2;
inline constexpr int kErrorInputOpen = 3;
inline constexpr int kErrorInputRead = 4;
inline constexpr int kErrorOutputWrite = 5;
inline constexpr int kErrorAbsentOption = 6;

// The messages of the failure exit. writeError puts "ERROR: " in front of them and ": " with the
// system's description of the error after them, so the line reads
// "ERROR: ERROR: error in CUPS Filter - : <reason>": log readers match that line as it has
// always been written, the doubled prefix and the dash included.
inline constexpr const char* kGeneralErrorMessage = "ERROR: error in CUPS Filter - ";
inline constexpr const char* kMemoryErrorMessage = "ERROR: memory error in CUPS Filter - ";

// The process-wide error code, 0 while nothing is recorded. Touched by the main thread only.
extern int err_no;

// Records code unless a code is already recorded.
void recordError(int code);

// Writes "ERROR: " + message (at most 92 bytes of it) + ": " + the description of the
// current system error number and LF on standard error, the way perror does.
void writeError(const char* message);

// One line for the scheduler on standard error: prefix ("WARNING: ", "ERROR: "), then the
// text with every control character shown as "?", then LF.
void writeSchedulerLine(const char* prefix, const char* text);

// One diagnostic line in the system log at error priority.
void writeLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
