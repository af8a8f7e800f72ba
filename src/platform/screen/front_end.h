#pragma once

#include <memory>
#include <string_view>

struct Console;

// Keys as the console reads them: a byte 32 to 255 is a typed character in code page 437.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyIgnored = -1;     // a function or cursor key, or a character DOS lacks
inline constexpr int kKeyBreak = -2;       // Ctrl-C
inline constexpr int kKeyEndOfInput = -3;  // the host's input has ended

// Presents the console model and supplies typed keys. The full-screen front end
// draws the model; the stream front end keeps a transcript of the text written.
struct FrontEnd {
    virtual ~FrontEnd() = default;
    // Every byte that WriteText writes, in order, before the model takes it.
    virtual void Transcribe(std::string_view bytes) = 0;
    // A typed line as the console kept it, once Enter ended it.
    virtual void EchoLine(std::string_view line) = 0;
    // Makes the model's present state visible.
    virtual void Present(const Console& console) = 0;
    virtual int ReadKey(const Console& console) = 0;
    // True once the break key was pressed; checked at output and input.
    virtual bool BreakPending() = 0;
    // The program ends: restore the host terminal, leaving what ended the program
    // (a message, the "^C") visible.
    virtual void Finish(const Console& console) = 0;
};

// The full-screen front end, with the break flag of the host terminal as its break: the
// ncurses one (full_screen_front_end_ncurses.cpp) on POSIX hosts, the Windows console
// (console_front_end_win32.cpp) on Windows.
std::unique_ptr<FrontEnd> MakeFullScreenFrontEnd();
