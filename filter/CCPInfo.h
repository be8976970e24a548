// What the filter knows about the CUPS scheduler that runs it: the scheduler's version, which
// decides whether custom texts from the PPD still need checking.
#pragma once

// major * 100 + minor of a text "CUPS/major.minor" (a minor of 100 or more counts as 99);
// 0 for a missing text, and parts that do not parse count as 0.
int CUPSVersion(const char* software);

// 1 when the scheduler named by the environment variable "SOFTWARE" is newer than 2.0, else 0.
int getCupsVersion();
