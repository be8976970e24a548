// The filter's entry: the order of the job's steps, the walk over the PPD's options, the copy
// of the document and the final error message and exit status.
#pragma once

// Ends the process at once with status 1 on SIGTERM; other signals are ignored.
void SignalHandler(int signalNumber);
