#pragma once

// Thrown by the console when the program must end at once: the break key, or
// the end of the host's input. The entry point catches it and exits with the status.
struct ProgramEnd {
    int exit_status = 255;
    bool end_of_input = false;  // the host's input ended; else the break key was pressed
};
