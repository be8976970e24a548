// The printer's user authentication: whether it is in effect, and the login user name,
// password text and charset number that the job header carries, from the job options set by
// the client's print dialog or from the queue's PPD.
#pragma once

#include "JobInfo.h"

#include <cstddef>
#include <span>

// 1 when the PPD supports user authentication and the job (or the PPD's marked choice)
// switches it on, else 0.
int UaGetFunctionValid(const JobInfo* job);

// "true" when the marked choice of KVEnableUserAuth is "true" in any letter case, else "False".
const char* getPPDUaFunctionValid(const JobInfo* job);

// The charset number for the printer: 1, 2, 9, 13 or 33.
int UaGetCharsetCode(const JobInfo* job);

// The charset number chosen from "LANG".
int getCharsetCodeOfOS();

// Writes the login user name, converted into the printer's character set, into out (a zeroed
// area). Returns 0 when a name was produced (possibly empty) and -1 when none is available.
int UaGetLoginUserName(const JobInfo* job, std::span<char> out);

// Writes the password text into out (a zeroed area): the client's pre-encrypted value when the
// job carries one, else the PPD's password encrypted and encoded. Always returns 0.
int UaGetPassword(const JobInfo* job, std::span<char> out);

// The PPD's login user name (UTF-8), or nothing.
const char* getPPDLoginUserName(const JobInfo* job);

// 0 when the PPD's name is the defined user ID, 1 when it is the job's requesting user.
int getPPDLoginUserNameType(const JobInfo* job);

// The defined user ID, an empty text, or nothing when the marked choice is "None".
const char* getPPDLoginUserNameText(const JobInfo* job);

// Writes the PPD's password, encrypted and encoded, into out (left empty when the PPD gives
// no name). Returns 0.
int getPPDAuthenticationPassword(const JobInfo* job, std::span<char> out);

// The PPD's plain password, or an empty text.
const char* getPPDAuthenticationPasswordText(const JobInfo* job);

// The key text for the password's encryption, or an empty text when encryption is off.
const char* getPPEncryptionKey(const JobInfo* job);

// 1 when KVAuthEnableEncryption is marked "true" in any letter case, else 0.
int getPPDEncryptionValid(const JobInfo* job);

// The PPD's custom key text when it is valid, else an empty text.
const char* getPPEncryptionKeyText(const JobInfo* job);

// 0 for a valid key text (present, at most 32 bytes of printable ASCII), else 1.
int isValidEncryptionKey(const char* key);

// Cuts text to at most limit bytes of whole characters and converts it into the printer's
// character set, into out (a zeroed area). Returns 0, or -1 when, outside UTF-8, nothing is
// left to convert.
int convertUtf8ToLocal(const JobInfo* job, const char* text, std::span<char> out,
                       std::size_t limit);
