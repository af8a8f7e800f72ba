#pragma once

#include <string>

#include "support/temp_drive.h"

// A shell command in a real 80x25 terminal: a tmux server of its own runs it, and
// capture-pane reads the screen. When the command ends the pane shows "EXIT=<status>".
class TmuxSession {
  public:
    explicit TmuxSession(const std::string& command);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    std::string Screen();
    // Keys as tmux send-keys takes them: "q Enter", "C-c".
    void Keys(const std::string& keys);
    // Polls the screen until the text appears; gives the last screen either way, and
    // adds a test failure when the text never came.
    std::string WaitFor(const std::string& text);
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

// The command that starts the program full screen in C:\KEL of the drive, with C mapped.
std::string FullScreenProgramCommand(const TempDrive& drive);
