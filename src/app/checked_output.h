#pragma once

#include <string>
#include <string_view>

// What a failed write of standard output, or of another file the user asked for, says on
// standard error: "kelconf: cannot write the report: No space left on device".
std::string CannotWriteLine(std::string_view what, int error_number);

// Writes the report (of --show, --help or --version) to standard output, then flushes and
// closes it. Gives the status, or kOutputFailedStatus after saying on standard error that
// the report could not be written.
int FinishReport(std::string_view report, int status);

// The status of a run with one more failure to write: a run that ended well ends with
// kOutputFailedStatus, one that failed keeps its own status.
int StatusWithOutputFailure(int status);
