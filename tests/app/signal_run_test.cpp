// SIGTERM and SIGHUP ask the program to end: in stream mode and on a terminal, it ends
// with 128 and the signal's number, writes nothing more and leaves the terminal as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/host_skips.h"
#include "support/installation_fixture.h"
#include "support/kelconf_session.h"
#include "support/tmux_session.h"

namespace {

struct EndingSignal {
    const char* name;
    int number;
};
// On Linux the numbers are 15 and 1, so the expected exit statuses are 143 and 129.
constexpr EndingSignal kEndingSignals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// Returns the whole file unchanged, line breaks included. A file that cannot be opened gives an
// empty string.
std::string ReadText(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SignalRun, AtAPromptTheProgramEndsWith128PlusTheSignalAndWritesNothing) {
    SKIP_FOR_WINDOWS_PROGRAM("a Windows program gets no SIGTERM or SIGHUP");
    const struct {
        const char* name;
        std::string typed;
        // The text that shows the program has come to rest at the intended prompt. The last row
        // includes the echoed "y" because the menu has already been printed once at the start, and
        // waiting for the menu alone would be satisfied too early.
        std::string waiting;
    } prompts[] = {
        {"main menu", "", "Make your choice\n"},
        {"colour", "c\n", "Enter the color of the normal text [30] :"},
        {"new directory", "k\nC:\\NEW\n", "Directory doesn't exist, create (y/n)\n"},
        // the folder that the dialogue made goes again
        {"main menu after a new directory", "k\nC:\\NEW\ny\n",
         "create (y/n)\ny\n" + std::string(kMenuTranscript)},
    };
    for (const EndingSignal& signal : kEndingSignals) {
        for (const auto& prompt : prompts) {
            SCOPED_TRACE(std::string(signal.name) + " at the " + prompt.name + " prompt");
            // Each pairing of signal and prompt gets a new drive and a new process, as the signal
            // ends the one and the answers may change the other.
            TempDrive drive('C');
            WriteInstallation(drive, "C:\\KEL");
            const HostTree before = ReadHostTree(drive, "C");
            KelconfSession session(drive, "C:\\KEL");
            session.Type(prompt.typed);
            ASSERT_TRUE(session.WaitFor(prompt.waiting)) << session.transcript();
            // Copied before the signal is sent, so that any output after it shows up as a
            // difference.
            const std::string at_prompt = session.transcript();

            session.SendSignal(signal.number);

            EXPECT_EQ(session.WaitForExit(), 128 + signal.number);
            EXPECT_EQ(session.transcript(), at_prompt);
            EXPECT_EQ(session.errors(), "");
            EXPECT_EQ(ReadHostTree(drive, "C"), before);
        }
    }
}

// The full screen is put away: the terminal's modes and screen are those from before the
// run, and nothing is printed after it.
TEST(SignalRun, OnATerminalTheScreenAndTheModesAreGivenBack) {
    SKIP_FOR_WINDOWS_PROGRAM("a Windows program gets no SIGTERM or SIGHUP");
    for (const EndingSignal& signal : kEndingSignals) {
        SCOPED_TRACE(signal.name);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        const HostTree before = ReadHostTree(drive, "C");
        const TempDrive scratch_drive('S');  // for the files of the shell, apart from C:
        const std::string scratch = scratch_drive.Root('S').string();
        // The inner shell writes its own process number and then replaces itself by exec, first
        // with env and then with the program. The number in the file is therefore that of kelconf,
        // and the signal reaches it directly.
        const std::string program = "echo $$ > " + ShellQuoted(scratch + "/pid") +
                                    "; exec env TERM=xterm-256color " KELCONF_PROGRAM
                                    " --drive C=" +
                                    ShellQuoted(drive.Root('C').string());
        // The status is kept in a variable because the second stty would overwrite $?, and the
        // closing subshell hands it on to the EXIT= line. The modes are read outside the inner
        // shell, before and after the program.
        TmuxSession session("stty -g > " + ShellQuoted(scratch + "/modes.before") + "; cd " +
                            ShellQuoted(drive.Host("C:\\KEL").string()) + " && sh -c " +
                            ShellQuoted(program) + "; status=$?; stty -g > " +
                            ShellQuoted(scratch + "/modes.after") + "; (exit $status)");
        // The process number is written before the program starts, so once the menu shows, the
        // file can be read. Waiting also makes sure that the full screen is in use when the signal
        // comes.
        session.WaitFor("Make your choice");
        const int process_id = std::stoi(ReadText(scratch + "/pid"));

        ::kill(process_id, signal.number);

        const std::string exit_line = "EXIT=" + std::to_string(128 + signal.number);
        const std::string screen = session.WaitFor(exit_line);
        // With the empty rows at the end cut off, the exit line must be all that is on the screen,
        // so no rest of the menu may remain.
        EXPECT_EQ(screen.substr(0, screen.find_last_not_of('\n') + 1), exit_line);
        // tmux answers 0 when the pane is back on its normal screen.
        EXPECT_EQ(session.Tmux("display -p -t main '#{alternate_on}'"), "0\n");
        EXPECT_EQ(ReadText(scratch + "/modes.after"), ReadText(scratch + "/modes.before"));
        EXPECT_EQ(ReadHostTree(drive, "C"), before);
    }
}

}  // namespace
