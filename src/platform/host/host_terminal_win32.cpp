#include <windows.h>
// After windows.h: the C runtime's descriptors.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>

#include "platform/host/host_terminal.h"
#include "platform/host/host_terminal_descriptor.h"

namespace {

volatile LONG break_signalled = 0;
HANDLE main_thread = nullptr;  // the thread that reads the keyboard, to wake from a read
int empty_input = -1;          // NUL, opened before the handler is installed

// The standard streams carry bytes as they are, as on other hosts: no CR is added
// before a line feed, and a Ctrl-Z in the input is no end of file.
bool MakeStandardStreamsBinary() {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    return true;
}
[[maybe_unused]] const bool standard_streams_binary = MakeStandardStreamsBinary();

bool IsConsole(DWORD which) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

// Runs on a thread of its own. A read of standard input that the break interrupts, or
// one begun just after it, ends at once: the empty input takes the place of standard
// input, and the flag then ends the program.
BOOL WINAPI NoteBreak(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    ::InterlockedExchange(&break_signalled, 1);
    if (empty_input >= 0) {
        ::_dup2(empty_input, 0);
    }
    if (main_thread != nullptr) {
        ::CancelSynchronousIo(main_thread);
    }
    return TRUE;
}

}  // namespace

bool StandardStreamsAreTerminals() {
    return IsConsole(STD_INPUT_HANDLE) && IsConsole(STD_OUTPUT_HANDLE);
}

// Every Windows console can be drawn on, cell by cell.
TerminalType CheckTerminalType() {
    return {.can_draw = true, .unknown = false};
}

void InstallSignalHandlers() {
    empty_input = ::_open("NUL", _O_RDONLY | _O_BINARY);
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                      &main_thread, 0, FALSE, DUPLICATE_SAME_ACCESS);
    ::SetConsoleCtrlHandler(NoteBreak, TRUE);
}

bool BreakRequested() {
    return ::InterlockedCompareExchange(&break_signalled, 0, 0) != 0;
}

// A console window that closes ends the program without a signal to catch.
int TerminationSignal() {
    return 0;
}

// The Win32 console takes UTF-16 characters; there is no locale to choose.
void UseUtf8Locale() {}

int WriteStandardOutputDescriptor(const char* bytes, std::size_t size) {
    while (size > 0) {
        const unsigned int chunk =
            size > 0x40000000 ? 0x40000000U : static_cast<unsigned int>(size);
        const int written = ::_write(1, bytes, chunk);
        if (written < 0) {
            return errno != 0 ? errno : EIO;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int CloseStandardOutputDescriptor() {
    errno = 0;
    return ::_close(1) == 0 ? 0 : errno;
}
