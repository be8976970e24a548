// The supply and state reporter: a background thread that asks the printer for its toner
// levels and error state through the backend's side channel and reports them to the
// scheduler. Starting it is also the one place where the PPD's choices are marked.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

struct ReportLevelsThread;

// Marks the PPD (defaults, then the job's options) and starts the reporter. Returns nothing
// when the options, the argument vector or the PPD is missing (the PPD then stays unmarked),
// or when the PPD does not describe a reporter for this queue.
ReportLevelsThread* StartReportLevels(int num_options, cups_option_t* options, char** argv,
                                      ppd_file_t* ppd);

// Ends the reporter and releases it; accepts nothing. When it returns, no thread touches the
// PPD any more.
void StopReportLevels(ReportLevelsThread* handle);
