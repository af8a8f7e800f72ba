// The program on a real terminal: tmux runs it full screen, capture-pane reads the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "support/installation_fixture.h"

namespace {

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

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

class TmuxSession {
  public:
    explicit TmuxSession(const std::string& command)
        : socket_("kelconf-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count_)) {
        Tmux("new-session -d -x 80 -y 25 -s main " +
             Quoted(command + "; echo EXIT=$?; exec sleep 600"));
    }
    ~TmuxSession() {
        Tmux("kill-server");
    }

    std::string Screen() {
        return Tmux("capture-pane -p -t main");
    }
    void Keys(const std::string& keys) {
        sent_ += keys + " ";
        Tmux("send-keys -t main " + keys);
    }
    // Polls the screen until the text appears; gives the last screen either way.
    std::string WaitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        std::string screen = Screen();
        while (screen.find(text) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            screen = Screen();
        }
        if (screen.find(text) == std::string::npos) {
            ADD_FAILURE() << "waited for '" << text << "' after keys: " << sent_ << "\n" << screen;
        }
        return screen;
    }

  private:
    std::string Tmux(const std::string& arguments) {
        return Shell("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
    }
    static inline int count_ = 0;
    std::string socket_;
    std::string sent_;
};

std::string LineOf(const std::string& screen, int row) {
    std::istringstream lines(screen);
    std::string line;
    for (int i = 1; i <= row && std::getline(lines, line); ++i) {
    }
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

std::string ProgramCommand(const TempDrive& drive) {
    return "cd " + Quoted(drive.Host("C:\\KEL").string()) + " && TERM=xterm-256color " +
           std::string(KELCONF_PROGRAM) + " --drive C=" + Quoted(drive.Root('C').string());
}

TEST(Terminal, DrawsTheTitleOnRowTwoAndTheMenuBelowIt) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    TmuxSession session(ProgramCommand(drive));

    const std::string screen = session.WaitFor("Make your choice");

    EXPECT_EQ(LineOf(screen, 1), "");
    EXPECT_EQ(LineOf(screen, 2), "KEL Orvane Configuration");
    EXPECT_EQ(LineOf(screen, 3), "");
    const char* expected[] = {"",       "Colors",          "Archiving programs", "Display options",
                              "Editor", "Kel directory",   "Save and quit",      "Quit",
                              "",       "Make your choice"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(LineOf(screen, 4 + i), expected[i]) << "row " << 4 + i;
    }
    session.Keys("q Enter");
    session.WaitFor("EXIT=0");
}

TEST(Terminal, BreakKeyLeavesTheCaretCVisibleAndEndsWith255) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");
    TmuxSession session(ProgramCommand(drive));
    session.WaitFor("Make your choice");

    session.Keys("C-c");

    const std::string screen = session.WaitFor("EXIT=255");
    EXPECT_NE(screen.find("^C"), std::string::npos) << screen;
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
}

}  // namespace
