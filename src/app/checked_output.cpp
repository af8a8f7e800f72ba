/*
 * Ends a report run: a failed write of standard output becomes a line on standard error and a
 * failing status.
 */
#include "app/checked_output.h"

#include <cstdio>
#include <cstring>

#include "platform/host/host_terminal.h"
#include "platform/screen/program_end.h"

std::string CannotWriteLine(std::string_view what, int error_number) {
    return "kelconf: cannot write " + std::string(what) + ": " + std::strerror(error_number);
}

int FinishReport(std::string_view report, int status) {
    WriteWholeStandardOutput(report);
    // The status waits for the close, since buffered output can still fail there.
    const int error_number = CloseStandardOutput();
    if (error_number == 0) {
        return status;
    }
    std::fprintf(stderr, "%s\n", CannotWriteLine("the report", error_number).c_str());
    return kOutputFailedStatus;
}

int StatusWithOutputFailure(int status) {
    return status == 0 ? kOutputFailedStatus : status;
}
