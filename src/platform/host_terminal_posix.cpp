/*
 * Checks for terminals, turns SIGINT into a flag that the program polls, and selects a UTF-8
 * locale.
 */
#include <langinfo.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "platform/host_terminal.h"

namespace {

volatile sig_atomic_t break_signalled = 0;

void NoteBreak(int) {
    break_signalled = 1;
}

}  // namespace

bool StandardStreamsAreTerminals() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

void InstallBreakHandler() {
    struct sigaction action {};
    action.sa_handler = NoteBreak;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART a blocked read returns with EINTR, so a waiting caller can notice the
    // break.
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
