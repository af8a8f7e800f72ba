/*
 * Runs a command inside a tmux server and operates it through tmux's command line, each step being
 * a shell call whose output is captured. The constructor starts the server, Keys sends input,
 * WaitFor repeatedly captures the pane until a text shows, and the destructor stops the server.
 * The remaining functions quote shell words, pick rows out of a captured screen and build the
 * command that starts the program.
 */
#include "support/tmux_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace {

// If the shell cannot be started the result is empty; the command's exit status is not passed on.
std::string Shell(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, got);
        }
        ::pclose(pipe);
    }
    return output;
}

// Part of the socket name, so sessions within one test program talk to separate servers.
int session_count = 0;

}  // namespace

TmuxSession::TmuxSession(const std::string& command, TerminalSize size)
    : socket_("kelconf-test-" + std::to_string(::getpid()) + "-" +
              std::to_string(++session_count)) {
    // The trailing sleep keeps the pane alive after the command ends; without it tmux would close
    // the session and the final screen could not be captured.
    Tmux("new-session -d -x " + std::to_string(size.columns) + " -y " + std::to_string(size.rows) +
         " -s main " + ShellQuoted(command + "; echo EXIT=$?; exec sleep 600"));
}

TmuxSession::~TmuxSession() {
    Tmux("kill-server");
}

std::string TmuxSession::Screen() {
    return Tmux("capture-pane -p -t main");
}

void TmuxSession::Keys(const std::string& keys) {
    // Remembered so that a failed wait can show which keys led to the screen.
    sent_ += keys + " ";
    Tmux("send-keys -t main " + keys);
}

std::string TmuxSession::WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::string screen = Screen();
    while (screen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        screen = Screen();
    }
    // Checked again because the loop also ends at the deadline, and the last capture may still
    // contain the text.
    if (screen.find(text) == std::string::npos) {
        ADD_FAILURE() << "waited for '" << text << "' after keys: " << sent_ << "\n" << screen;
    }
    return screen;
}

void TmuxSession::Resize(TerminalSize size) {
    Tmux("resize-window -t main -x " + std::to_string(size.columns) + " -y " +
         std::to_string(size.rows));
}

std::string TmuxSession::Tmux(const std::string& arguments) {
    return Shell("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A single quote cannot stand inside single quotes, so the word is closed, an escaped
        // quote added and the word reopened: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string ScreenLine(const std::string& screen, int row) {
    std::istringstream lines(screen);
    std::string line;
    for (int i = 1; i <= row && std::getline(lines, line); ++i) {
    }
    // For a blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

std::string ProgramCommandOnTerminal(const TempDrive& drive, const std::string& term) {
    return "cd " + ShellQuoted(drive.Host("C:\\KEL").string()) + " && TERM=" + ShellQuoted(term) +
           " " + std::string(KELCONF_PROGRAM) +
           " --drive C=" + ShellQuoted(drive.Root('C').string());
}

std::string FullScreenProgramCommand(const TempDrive& drive) {
    return ProgramCommandOnTerminal(drive, "xterm-256color");
}
