// The job's steps in their order: the job record, the time zone, the supply reporter, the PJL
// header, the document copy and the end block, with one way out that releases what the job
// took.
#pragma once

#include "InsertString.h"
#include "JobInfo.h"

#include <cstdio>

// Writes the stream up to the document: the start block, each marked "@PJL SET" option
// command of the PPD's top-level groups followed by a header insertion, the final header
// insertion and the language switch; the walk is logged. header is the emptied header text
// buffer. Returns false when a header insertion could not be written.
bool writeJobHeader(const JobInfo* job, InsertBuffer& header, const char* copies,
                    std::FILE* output);

// Runs the job of a command line of 6 or 7 entries, writing the job stream on standard
// output. Returns 0 when the whole stream was written (whatever codes were recorded on the
// way), else the recorded error code; errno then still describes the failed step.
int runPrintJob(int argc, char* argv[]);
