#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/host/host_terminal.h"

// Last: the terminfo header defines macros named as capabilities ("lines", "columns").
#include <curses.h>
#include <term.h>

namespace {

volatile sig_atomic_t break_signalled = 0;
int empty_input = -1;  // /dev/null, opened before the handler is installed

// A break that comes after the front end last looked at the flag but before it blocks
// in a read would wait there for the next line: the empty input in place of standard
// input makes that read end at once, and the flag then ends the program.
void NoteBreak(int) {
    const int saved_errno = errno;
    break_signalled = 1;
    if (empty_input >= 0) {
        ::dup2(empty_input, STDIN_FILENO);
    }
    errno = saved_errno;
}

bool HasStringCapability(const char* name) {
    const char* value = ::tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

}  // namespace

bool StandardStreamsAreTerminals() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

bool TerminalCanDrawFullScreen() {
    int status = 0;
    if (::setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        return false;
    }
    const bool can_draw = HasStringCapability("cup") && HasStringCapability("clear");
    ::del_curterm(cur_term);
    return can_draw;
}

void InstallBreakHandler() {
    empty_input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    struct sigaction action {};
    action.sa_handler = NoteBreak;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
}

bool BreakRequested() {
    return break_signalled != 0;
}

void UseUtf8Locale() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}
