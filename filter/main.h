// The filter's entry as the scheduler starts it: the usage line, the signal handling, and the
// final error message and exit status of the job that PrintJob runs.
#pragma once

// Ends the process at once with status 1 on SIGTERM; other signals are ignored.
void SignalHandler(int signalNumber);
