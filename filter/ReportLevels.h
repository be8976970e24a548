// The supply and state reporter: a background thread that asks the printer for its toner
// levels and error state through the backend's side channel and reports them to the
// scheduler.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

struct ReportLevelsThread;

// Starts the reporter for a job whose PPD is already marked (the job record marks it).
// Returns nothing when the options, the argument vector or the PPD is missing, when the PPD
// does not describe a reporter for this queue, or when memory, a pipe or a thread cannot be
// had: the job goes on without a reporter.
ReportLevelsThread* StartReportLevels(int num_options, cups_option_t* options, char** argv,
                                      ppd_file_t* ppd);

// Ends the reporter and releases it; accepts nothing. When it returns, no thread touches the
// PPD any more.
void StopReportLevels(ReportLevelsThread* handle);
