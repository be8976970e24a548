#include "ReportLevels.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

struct ReportLevelsThread {};

ReportLevelsThread* StartReportLevels(int num_options, cups_option_t* options, char** argv,
                                      ppd_file_t* ppd) {
    if (num_options <= 0 || options == nullptr || argv == nullptr || ppd == nullptr) {
        return nullptr;
    }
    ppdMarkDefaults(ppd);
    cupsMarkOptions(ppd, num_options, options);
    // The polling thread is not built yet: no reporter.
    return nullptr;
}

void StopReportLevels(ReportLevelsThread* handle) { (void)handle; }

#pragma GCC diagnostic pop
