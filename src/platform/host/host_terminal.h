#pragma once

// True when standard input and standard output are both terminals, so that the
// full-screen front end can run.
bool StandardStreamsAreTerminals();

// True when terminfo knows the terminal that TERM names and says that it can move the
// cursor to any cell and clear the screen, which the full-screen front end needs. A
// dumb terminal (an editor's shell buffer) or an unknown one cannot.
bool TerminalCanDrawFullScreen();

// Catches SIGINT as the break key. The handler sets a flag and puts an empty input in
// place of standard input; it is installed without SA_RESTART, so that a read blocked
// on the keyboard returns at once, and a read begun just after the signal finds the end.
// Install it before the full-screen front end starts, which then keeps it.
void InstallBreakHandler();

// True once SIGINT has arrived; the break_pending function of the front ends.
bool BreakRequested();

// Takes the host's locale for the terminal's characters, falling back to C.UTF-8
// when the host's is not UTF-8, since the code page 437 glyphs need it.
void UseUtf8Locale();
