#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_kelconf.h"
#include "support/temp_drive.h"

// The built program started with its standard input, output and error on pipes.
struct KelconfChild {
    int process_id = -1;
    int input = -1;   // the write end of its standard input
    int output = -1;  // the read end of its standard output
    int errors = -1;  // the read end of its standard error
};

// The arguments that give the program every mapped drive of the view, then --path
// when the options name one, then the options' extra arguments.
std::vector<std::string> KelconfArguments(const TempDrive& drive, const RunOptions& options);

// The program in stream mode, driven step by step: typing, waiting for a text, the
// break key, the end of input. Every wait has a generous deadline, so that a program
// that hangs fails the test instead of stopping it; the destructor ends a program that
// is still running.
class KelconfSession {
  public:
    // Started in the host folder of the DOS directory working_directory, as RunKelconf does.
    KelconfSession(const TempDrive& drive, std::string_view working_directory,
                   const RunOptions& options = {});
    // Started with exactly these arguments in the host folder. The environment is the
    // test's own without its KELCONF_ variables, HOME and XDG_CONFIG_HOME, an entry given
    // replacing one of the same name; SIGINT, SIGTERM, SIGHUP and SIGPIPE reach the program
    // unblocked, with their default actions.
    KelconfSession(const std::vector<std::string>& arguments, const std::string& host_folder,
                   const std::vector<std::string>& environment = {});
    ~KelconfSession();
    KelconfSession(const KelconfSession&) = delete;
    KelconfSession& operator=(const KelconfSession&) = delete;

    // Writes the text to standard input whole, reading output meanwhile.
    void Type(std::string_view text);
    // Reads output until the transcript so far contains the text; false when the
    // output ends or the deadline passes first.
    bool WaitFor(std::string_view text);
    // Sends SIGINT, the break key of the stream mode.
    void SendBreak();
    void SendSignal(int signal_number);
    void CloseInput();
    // Reads output to its end and gives the exit status; a program still running at the
    // deadline is killed (status 137).
    int WaitForExit();

    const std::string& transcript() const {
        return transcript_;
    }
    const std::string& errors() const {
        return errors_;
    }

  private:
    // One poll of the open output pipes (and of standard input while text waits to be
    // typed); false once the deadline has passed.
    bool Pump(std::string_view& unwritten, std::chrono::steady_clock::time_point deadline);
    bool OutputOpen() const;

    KelconfChild child_;
    std::string transcript_;
    std::string errors_;
    int exit_status_ = -1;
};
