#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/host/host_terminal.h"
#include "platform/host/host_terminal_descriptor.h"

// Last: the terminfo header defines macros named as capabilities ("lines", "columns").
#include <curses.h>
#include <term.h>

namespace {

volatile sig_atomic_t break_signalled = 0;
volatile sig_atomic_t termination_signal = 0;
int empty_input = -1;  // /dev/null, opened before the handlers are installed

// A signal that comes after the front end last looked at the flags but before it blocks
// in a read would wait there for the next line: the empty input in place of standard
// input makes that read end at once, and the flag then ends the program.
void NoteSignal(int signal_number) {
    const int saved_errno = errno;
    if (signal_number == SIGINT) {
        break_signalled = 1;
    } else {
        termination_signal = signal_number;
    }
    if (empty_input >= 0) {
        ::dup2(empty_input, STDIN_FILENO);
    }
    errno = saved_errno;
}

bool HasStringCapability(const char* name) {
    const char* value = ::tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

bool TermIsSet() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0';
}

}  // namespace

bool StandardStreamsAreTerminals() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

TerminalType CheckTerminalType() {
    int status = 0;
    if (::setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        // 1 is a hard-copy terminal, which terminfo knows; 0 and -1 a type it does not.
        return {.can_draw = false, .unknown = TermIsSet() && status != 1};
    }
    const bool can_draw = HasStringCapability("cup") && HasStringCapability("clear");
    ::del_curterm(cur_term);
    return {.can_draw = can_draw, .unknown = false};
}

void InstallSignalHandlers() {
    empty_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
    // A request to end that the caller ignores (nohup) stays ignored.
    for (const int signal_number : {SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
            ::sigaction(signal_number, &action, nullptr);
        }
    }
}

bool BreakRequested() {
    return break_signalled != 0;
}

int TerminationSignal() {
    return termination_signal;
}

void UseUtf8Locale() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

int WriteStandardOutputDescriptor(const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int CloseStandardOutputDescriptor() {
    errno = 0;
    return ::close(STDOUT_FILENO) == 0 ? 0 : errno;
}
