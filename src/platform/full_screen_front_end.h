#pragma once

#include <memory>
#include <string>

#include "platform/front_end.h"

// A terminal that can be drawn on: the model drawn with the DOS colours through ncurses,
// keys read one by one. The terminal is taken over only at the first Present or ReadKey,
// so a program that ends before any of them leaves the terminal as it was. A terminal of
// 80x24 shows 24 of the 25 rows; a smaller one shows a note until it is enlarged.
class FullScreenFrontEnd : public FrontEnd {
  public:
    // break_pending: the SIGINT flag, asked at every output and input; null for none.
    explicit FullScreenFrontEnd(bool (*break_pending)() = nullptr);
    ~FullScreenFrontEnd() override;
    FullScreenFrontEnd(const FullScreenFrontEnd&) = delete;
    FullScreenFrontEnd& operator=(const FullScreenFrontEnd&) = delete;

    void Transcribe(std::string_view bytes) override;
    void EchoLine(std::string_view line) override;
    void Present(const Console& console) override;
    int ReadKey(const Console& console) override;
    bool BreakPending() override;
    void Finish(const Console& console) override;

  private:
    void Start();
    bool TakeOverTerminal();
    void Draw(const Console& console);

    bool (*break_pending_)();
    bool started_ = false;
    bool unavailable_ = false;  // the terminal could not be taken over
    bool break_key_pressed_ = false;
    bool size_note_shown_ = false;
    bool has_colours_ = false;
    bool has_bright_colours_ = false;
    // Output written since the last key was asked for: what ended the program (the "^C",
    // a runtime error, a file not found), which is printed again once the terminal is restored.
    std::string unseen_output_;
};

// The full-screen front end with the break flag of the host terminal as its break: this
// one on POSIX hosts, the console front end (console_front_end_win32.h) on Windows.
std::unique_ptr<FrontEnd> MakeFullScreenFrontEnd();
