// The PJL job stream the filter writes around the document: the start block, the rewritten
// option commands of the PPD, the header insertion (host login name and user authentication)
// appended to a text buffer, the language switch and the end block.
#pragma once

#include "JobInfo.h"

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

// A text area with a cursor; the text runs from the start of the area to the cursor and is
// followed by a zero byte.
struct InsertBuffer {
    std::span<char> area;
    std::size_t cursor = 0;

    std::string_view text() const { return {area.data(), cursor}; }
    bool empty() const { return cursor == 0; }
    // Zeroes the area and puts the cursor back to its start.
    void clear();
};

// Appends formatted text at the buffer's cursor. Knows %s, %d and %% only; every LF of the
// format becomes lineEnd. Text that does not fit (the terminator always does) is dropped.
// Returns the number of bytes appended.
std::size_t lfsprintf(const char* lineEnd, InsertBuffer& buffer, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Writes the line ending found in the sample (LF for an empty one) into result.
void getLinefeedCode(const char* sample, InsertBuffer& result, std::size_t length);

// The text with its double quotes, control bytes (0x00 to 0x1F: CR, LF, ESC, ...) and DEL
// left out, ready to stand between double quotes in a PJL line: it can neither end the
// quoted string nor start a new PJL command or a universal exit.
std::string getQuotedValueText(std::string_view text);

// Writes the start block (job name and user name) to out with one write.
void getInsertStringForStartPJL(const JobInfo* job, std::FILE* out);

// Writes the command lines for the marked choice of the PPD option keyword whose code holds
// "@PJL SET": copies and collation rewritten from copies, a custom value placed into its
// placeholder, or the code itself.
void getInsertStringForOptionPJL(const JobInfo* job, const char* keyword, const char* code,
                                 const char* copies, std::FILE* out);

// Appends one header insertion to buffer. Returns 0 when it was appended and 1 when it failed
// (user authentication not in effect); a failure records code 1.
int getInsertPJL(const JobInfo* job, InsertBuffer* buffer, const char* sample, std::size_t length);

// Appends the host-login line when the PPD asks for it. Returns 0.
int getInsertStringForPJL(const JobInfo* job, InsertBuffer& buffer, const char* lineEnd);

// true when the PPD's KVPJLHOSTLOGINNAMESupport is exactly "true".
bool isHostLoginName(const JobInfo* job);

// Appends the user-authentication block. Returns 0, or 1 when authentication is not in effect.
int getInsertStringForUserAuthenticationPJL(const JobInfo* job, InsertBuffer& buffer,
                                            const char* lineEnd);

// The switch to the PDF language, then the end block; each written with one write.
void getInsertStringForPostscriptPJL(const JobInfo* job, std::FILE* out);
void getInsertStringForEndPJL(const JobInfo* job, std::FILE* out);
