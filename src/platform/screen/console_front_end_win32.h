#pragma once

#include <windows.h>

#include <string>

#include "platform/screen/front_end.h"

// The Windows console: the model drawn cell by cell, the DOS attribute byte being the
// console's own cell attribute, on a screen buffer of its own, so that the console
// shows again what it showed before once the program ends. Keys are read as input
// events, Ctrl-C among them. As the full-screen front end on other hosts, the console is
// taken over only at the first Present or ReadKey.
class ConsoleFrontEnd : public FrontEnd {
  public:
    // break_pending: the console control handler's flag; null for none.
    explicit ConsoleFrontEnd(bool (*break_pending)() = nullptr);
    ~ConsoleFrontEnd() override;
    ConsoleFrontEnd(const ConsoleFrontEnd&) = delete;
    ConsoleFrontEnd& operator=(const ConsoleFrontEnd&) = delete;

    void Transcribe(std::string_view bytes) override;
    void EchoLine(std::string_view line) override;
    void Present(const Console& console) override;
    int ReadKey(const Console& console) override;
    bool BreakPending() override;
    void Finish(const Console& console) override;

    // Gives the console back as it was; does nothing when it was never taken.
    void Restore();

  private:
    bool TakeOverConsole();
    void Draw(const Console& console);
    int NextKey();

    bool (*break_pending_)();
    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE shown_output_ = INVALID_HANDLE_VALUE;  // the buffer active before the program
    HANDLE screen_ = INVALID_HANDLE_VALUE;        // the program's own buffer
    DWORD saved_input_mode_ = 0;
    bool started_ = false;
    bool unavailable_ = false;
    bool break_key_pressed_ = false;
    bool size_note_shown_ = false;
    int pending_repeats_ = 0;  // a held key counts once for each repeat
    int repeated_key_ = kKeyIgnored;
    std::string unseen_output_;
};
