#pragma once

#include <string_view>

// True when standard input and standard output are both terminals, so that the
// full-screen front end can run.
bool StandardStreamsAreTerminals();

// What terminfo says of the terminal that TERM names.
struct TerminalType {
    // It can move the cursor to any cell and clear the screen, which the full-screen
    // front end needs. A dumb terminal (an editor's shell buffer) or an unknown one cannot.
    bool can_draw = false;
    // TERM names a type that terminfo does not know; an unset or empty TERM names none.
    bool unknown = false;
};
TerminalType CheckTerminalType();

// Catches SIGINT as the break key, and SIGTERM and SIGHUP as a request to end. Each
// handler sets its flag and puts an empty input in place of standard input; they are
// installed without SA_RESTART, so that a read blocked on the keyboard returns at once,
// and a read begun just after the signal finds the end. Install them before the
// full-screen front end starts, which then keeps them.
void InstallSignalHandlers();

// True once SIGINT has arrived; the break_pending function of the front ends.
bool BreakRequested();

// The number of the SIGTERM or SIGHUP that has asked the program to end, or 0. The program
// then ends with 128 and that number, as a shell expects, writing nothing more.
int TerminationSignal();

// Takes the host's locale for the terminal's characters, falling back to C.UTF-8
// when the host's is not UTF-8, since the code page 437 glyphs need it.
void UseUtf8Locale();

// Standard output written with its failures kept: the host's reason of the first write,
// flush or close of it that failed. Each gives 0, or that reason so far.
int WriteStandardOutput(std::string_view bytes);
int FlushStandardOutput();

// Writes the bytes through the descriptor in one go, after what the stream holds: a whole
// report needs no buffer of the stream's own.
int WriteWholeStandardOutput(std::string_view bytes);

// Flushes and closes standard output. Gives 0, or the errno of the first failed write,
// flush or close of standard output (an earlier write through any stream included).
int CloseStandardOutput();
