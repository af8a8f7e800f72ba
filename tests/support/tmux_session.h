#pragma once

#include <string>

#include "support/temp_drive.h"

struct TerminalSize {
    int columns = 80;
    int rows = 25;
};

// A shell command in a real terminal, 80x25 unless told: a tmux server of its own runs it,
// and capture-pane reads the screen. When the command ends the pane shows "EXIT=<status>".
class TmuxSession {
  public:
    explicit TmuxSession(const std::string& command, TerminalSize size = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    std::string Screen();
    // Keys as tmux send-keys takes them: "q Enter", "C-c".
    void Keys(const std::string& keys);
    // Polls the screen until the text appears; gives the last screen either way, and
    // adds a test failure when the text never came.
    std::string WaitFor(const std::string& text);
    // Sets the terminal's size, as a user who drags the window's corner does.
    void Resize(TerminalSize size);
    // Any tmux command against this session's server, "-t main" being the pane.
    std::string Tmux(const std::string& arguments);

  private:
    std::string socket_;
    std::string sent_;
};

// The text as one single-quoted shell word.
std::string ShellQuoted(const std::string& text);

// Row 1 to 25 of a captured screen, its trailing blanks removed.
std::string ScreenLine(const std::string& screen, int row);

// The command that starts the program in C:\KEL of the drive, with C mapped, on a
// terminal of the type that TERM names.
std::string ProgramCommandOnTerminal(const TempDrive& drive, const std::string& term);

// The same on a terminal that the program draws on full screen.
std::string FullScreenProgramCommand(const TempDrive& drive);
