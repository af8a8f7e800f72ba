/*
 * Starts the program as a child process with three pipes and drives it from the test's single
 * thread. Type, WaitFor and WaitForExit all loop over Pump, which polls the pipes once, appends
 * output to the transcripts and writes pending input, so neither side can block the other on a
 * full pipe. A descriptor of -1 means closed throughout, and an exit status below zero means the
 * child has not been collected yet. WaitForExit or else the destructor collects it.
 */
#include "support/kelconf_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "platform/dos/folder_drive.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a slow, sanitized build; only a program that hangs reaches it.
constexpr std::chrono::seconds kDeadline{20};

struct Pipe {
    int read_end = -1;
    int write_end = -1;
};

// Close-on-exec, so that a child never holds another child's pipe open.
Pipe MakePipe() {
    int ends[2];
    // The flag does not pass to the copies that dup2 makes, so the child's standard streams stay
    // open across exec while the pipe ends themselves close.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2");
    }
    return {ends[0], ends[1]};
}

// Setting the descriptor to -1 makes a second call harmless and lets poll skip the entry.
void CloseEnd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// True when one of the entries sets the variable that entry sets.
bool IsNamedIn(const std::string& entry, const std::vector<std::string>& entries) {
    // The equals sign stays in the compared name, so HOME=/x matches another HOME= entry but not
    // HOMEDRIVE=C:.
    const std::string name = entry.substr(0, entry.find('=')) + "=";
    for (const std::string& other : entries) {
        if (other.rfind(name, 0) == 0) {
            return true;
        }
    }
    return false;
}

// The user's own emulator configuration must never reach a test: HOME and
// XDG_CONFIG_HOME are unset unless the test gives them.
bool IsKeptFromTheTest(const std::string& entry) {
    // True means that the entry is passed on: PATH=/bin gives true, HOME=/x gives false. Only
    // inherited entries are checked here, so a test can still supply these variables itself.
    return entry.rfind("KELCONF_", 0) != 0 && entry.rfind("HOME=", 0) != 0 &&
           entry.rfind("XDG_CONFIG_HOME=", 0) != 0;
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& environment) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        if (IsKeptFromTheTest(text) && !IsNamedIn(text, environment)) {
            entries.push_back(text);
        }
    }
    entries.insert(entries.end(), environment.begin(), environment.end());
    return entries;
}

// The pointers refer into the given strings, which must stay alive and unchanged until exec has
// used them.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// In the child between fork and exec: the pipes become the standard streams, and the
// signals the tests send act as they would on a program started from a shell.
[[noreturn]] void ExecuteKelconf(const Pipe& input, const Pipe& output, const Pipe& errors,
                                 const std::string& host_folder, char* const* argv,
                                 char* const* envp) {
    ::dup2(input.read_end, STDIN_FILENO);
    ::dup2(output.write_end, STDOUT_FILENO);
    ::dup2(errors.write_end, STDERR_FILENO);
    // An ignored signal stays ignored across exec, and StartKelconf has set SIGPIPE to be ignored
    // before the fork.
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        ::signal(signal_number, SIG_DFL);
    }
    // The mask of blocked signals is inherited across exec as well, so it is emptied.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // A failed chdir shows up as exit status 126 and a failed execve as 127. Using _exit keeps the
    // forked copy of the test from running exit handlers or flushing buffers that belong to the
    // parent.
    if (::chdir(host_folder.c_str()) != 0) {
        ::_exit(126);
    }
    ::execve(KELCONF_PROGRAM, argv, envp);
    ::_exit(127);
}

int RemainingMilliseconds(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped at zero because poll takes a negative timeout as waiting without limit.
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

// Appends what the pipe holds; closes it at its end or on a read error.
void DrainInto(int& fd, std::string& text) {
    char buffer[4096];
    // One read for each call, since a second could block on an empty pipe. Anything beyond 4096
    // bytes is reported again by the next poll.
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        CloseEnd(fd);
    }
}

KelconfChild StartKelconf(const std::vector<std::string>& arguments, const std::string& host_folder,
                          const std::vector<std::string>& environment) {
    // A program that ends before reading all that was typed must not end the test with it.
    ::signal(SIGPIPE, SIG_IGN);
    const Pipe input = MakePipe();
    const Pipe output = MakePipe();
    const Pipe errors = MakePipe();
    std::vector<std::string> argv_text{KELCONF_PROGRAM};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<std::string> child_environment = ChildEnvironment(environment);
    // Made before the fork: the child only rearranges descriptors and executes.
    const std::vector<char*> argv = NullTerminated(argv_text);
    const std::vector<char*> envp = NullTerminated(child_environment);

    const pid_t process_id = ::fork();
    if (process_id < 0) {
        throw std::runtime_error("fork");
    }
    if (process_id == 0) {
        ExecuteKelconf(input, output, errors, host_folder, argv.data(), envp.data());
    }
    ::close(input.read_end);
    ::close(output.write_end);
    ::close(errors.write_end);
    // The parent's copies of the child's ends are closed by now. A write end left open here would
    // keep the outputs from ever reaching their end.
    return {process_id, input.write_end, output.read_end, errors.read_end};
}

int WaitForKelconfExit(int process_id) {
    int status = 0;
    // A signal that interrupts the wait only restarts it; any other error gives -1.
    while (::waitpid(process_id, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // Death by a signal is reported as a shell does it: SIGKILL, number 9, gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::vector<std::string> KelconfArguments(const TempDrive& drive, const RunOptions& options) {
    std::vector<std::string> arguments;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // The table is indexed by letter from A, so C is entry 2.
        const DosDrive& mapped = drive.view().drives[static_cast<std::size_t>(letter - 'A')];
        if (mapped.mapped) {
            arguments.push_back("--drive");
            arguments.push_back(std::string(1, letter) + "=" + ProgramHostPath(DriveRoot(mapped)));
        }
    }
    if (!options.path_variable.empty()) {
        arguments.push_back("--path");
        arguments.push_back(options.path_variable);
    }
    arguments.insert(arguments.end(), options.extra_arguments.begin(),
                     options.extra_arguments.end());
    return arguments;
}

KelconfSession::KelconfSession(const TempDrive& drive, std::string_view working_directory,
                               const RunOptions& options)
    : KelconfSession(KelconfArguments(drive, options), drive.Host(working_directory).string(),
                     options.environment) {}

KelconfSession::KelconfSession(const std::vector<std::string>& arguments,
                               const std::string& host_folder,
                               const std::vector<std::string>& environment)
    : child_(StartKelconf(arguments, host_folder, environment)) {
    ::fcntl(child_.input, F_SETFL, O_NONBLOCK);
}

KelconfSession::~KelconfSession() {
    CloseEnd(child_.input);
    CloseEnd(child_.output);
    CloseEnd(child_.errors);
    // Once the child has been collected its process id may belong to another process, so the kill
    // is limited to a child not yet waited for.
    if (exit_status_ < 0) {
        ::kill(child_.process_id, SIGKILL);
        WaitForKelconfExit(child_.process_id);
    }
}

bool KelconfSession::OutputOpen() const {
    return child_.output >= 0 || child_.errors >= 0;
}

bool KelconfSession::Pump(std::string_view& unwritten, Clock::time_point deadline) {
    // poll ignores negative descriptors and leaves their revents at zero. That drops closed
    // outputs, and also standard input when nothing waits to be typed; otherwise a writable pipe
    // would make every poll return at once.
    pollfd watched[3] = {{child_.output, POLLIN, 0},
                         {child_.errors, POLLIN, 0},
                         {unwritten.empty() ? -1 : child_.input, POLLOUT, 0}};
    const int ready = ::poll(watched, 3, RemainingMilliseconds(deadline));
    if (ready == 0) {
        return false;
    }
    if (ready < 0) {
        // An interrupted poll counts as progress: the caller loops and polls again with the time
        // that remains.
        return errno == EINTR;
    }
    if (watched[0].revents != 0) {
        DrainInto(child_.output, transcript_);
    }
    if (watched[1].revents != 0) {
        DrainInto(child_.errors, errors_);
    }
    // Any event leads to a write, including the error reported when the reader has gone. That
    // write then fails and the remaining text is dropped, which ends the loop in Type.
    if (watched[2].revents != 0) {
        // The descriptor is non-blocking, so a long text goes out in parts as the pipe has room,
        // and output is read between them. A blocking write could wait for a program that is
        // itself waiting for its output to be read.
        const ssize_t put = ::write(child_.input, unwritten.data(), unwritten.size());
        if (put > 0) {
            unwritten.remove_prefix(static_cast<std::size_t>(put));
        } else if (errno != EAGAIN && errno != EINTR) {
            unwritten = {};  // the program no longer reads
        }
    }
    return true;
}

void KelconfSession::Type(std::string_view text) {
    const Clock::time_point deadline = Clock::now() + kDeadline;
    // Pump shortens text as it writes. The loop also stops, with text left over, when input is
    // closed or the deadline passes.
    while (!text.empty() && child_.input >= 0 && Pump(text, deadline)) {
    }
}

bool KelconfSession::WaitFor(std::string_view text) {
    const Clock::time_point deadline = Clock::now() + kDeadline;
    std::string_view nothing;
    // The search covers the whole transcript from the start, so a text that appeared before an
    // earlier step matches at once. Standard error is not searched.
    while (transcript_.find(text) == std::string::npos) {
        if (child_.output < 0 || !Pump(nothing, deadline)) {
            return false;
        }
    }
    return true;
}

void KelconfSession::SendBreak() {
    SendSignal(SIGINT);
}

void KelconfSession::SendSignal(int signal_number) {
    ::kill(child_.process_id, signal_number);
}

void KelconfSession::CloseInput() {
    CloseEnd(child_.input);
}

int KelconfSession::WaitForExit() {
    // A child can be collected only once, so later calls return the stored status.
    if (exit_status_ >= 0) {
        return exit_status_;
    }
    const Clock::time_point deadline = Clock::now() + kDeadline;
    std::string_view nothing;
    // Output is drained before waiting for the process, because a program blocked on a full pipe
    // would never exit.
    while (OutputOpen() && Pump(nothing, deadline)) {
    }
    // A pipe still open here means that polling gave up before the program closed its outputs.
    if (OutputOpen()) {
        ::kill(child_.process_id, SIGKILL);
    }
    exit_status_ = WaitForKelconfExit(child_.process_id);
    return exit_status_;
}
