#pragma once

// The status of a run whose standard output could not be written (EX_IOERR).
inline constexpr int kOutputFailedStatus = 74;

// Thrown by the console when the program must end at once: the break key, the end of the
// host's input, a signal that asks the program to end, or a transcript that cannot be
// written. The entry point catches it and exits with the status.
struct ProgramEnd {
    int exit_status = 255;
    bool end_of_input = false;  // the host's input ended; else the break key was pressed
    bool terminated = false;    // SIGTERM or SIGHUP: nothing more is written
    int output_error = 0;       // the host's errno when the transcript could not be written
};
