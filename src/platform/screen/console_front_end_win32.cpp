#include "platform/screen/console_front_end_win32.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/cp437.h"
#include "platform/host/host_terminal.h"
#include "platform/screen/console.h"
#include "platform/screen/terminal_fit.h"
#include "platform/screen/transcript.h"
#include "platform/screen/typed_keys.h"

namespace {

constexpr DWORD kKeyWaitMilliseconds = 50;  // how often a wait for a key looks at the break flag
// What NextKey gives besides keys: nothing yet, or a window that changed its size.
constexpr int kNoKey = -100;
constexpr int kResized = -101;

// The front end whose console is taken, given back at exit() too.
ConsoleFrontEnd* taken_console = nullptr;

void RestoreAtExit() {
    if (taken_console != nullptr) {
        taken_console->Restore();
    }
}

struct WindowSize {
    int columns = 0;
    int rows = 0;
};

WindowSize SizeOf(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO information{};
    if (!::GetConsoleScreenBufferInfo(screen, &information)) {
        return {};
    }
    return {information.srWindow.Right - information.srWindow.Left + 1,
            information.srWindow.Bottom - information.srWindow.Top + 1};
}

// The buffer as large as the window, so that nothing scrolls, and blank.
void FitBufferToWindow(HANDLE screen) {
    const WindowSize size = SizeOf(screen);
    if (size.columns <= 0 || size.rows <= 0) {
        return;
    }
    const COORD buffer_size{static_cast<SHORT>(size.columns), static_cast<SHORT>(size.rows)};
    const SMALL_RECT window{0, 0, static_cast<SHORT>(size.columns - 1),
                            static_cast<SHORT>(size.rows - 1)};
    ::SetConsoleWindowInfo(screen, TRUE, &window);
    ::SetConsoleScreenBufferSize(screen, buffer_size);
    DWORD written = 0;
    const DWORD cells = static_cast<DWORD>(size.columns) * static_cast<DWORD>(size.rows);
    ::FillConsoleOutputCharacterW(screen, L' ', cells, {0, 0}, &written);
    ::FillConsoleOutputAttribute(screen, kLightGreyOnBlack, cells, {0, 0}, &written);
}

void ShowSizeNote(HANDLE screen, const WindowSize& size) {
    FitBufferToWindow(screen);
    SHORT row = 0;
    for (const std::string& line : SizeNoteLines(size.columns, size.rows)) {
        const std::wstring text(line.begin(), line.end());  // the note is ASCII
        DWORD written = 0;
        ::WriteConsoleOutputCharacterW(screen, text.c_str(), static_cast<DWORD>(text.size()),
                                       {0, row++}, &written);
    }
}

// A key pressed gives its character; a character typed as Alt and digits comes when Alt
// is let go. Keys without a character (the arrows, Shift alone) are no keys of the console.
bool GivesCharacter(const KEY_EVENT_RECORD& key) {
    if (key.uChar.UnicodeChar == 0) {
        return false;
    }
    return key.bKeyDown || key.wVirtualKeyCode == VK_MENU;
}

void WriteToConsole(HANDLE output, std::string_view utf8) {
    if (utf8.empty()) {
        return;
    }
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                          size);
    DWORD written = 0;
    if (!::WriteConsoleW(output, text.c_str(), static_cast<DWORD>(text.size()), &written,
                         nullptr)) {
        // Not a console after all: the bytes as they are.
        ::WriteFile(output, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    }
}

}  // namespace

ConsoleFrontEnd::ConsoleFrontEnd(bool (*break_pending)()) : break_pending_(break_pending) {}

ConsoleFrontEnd::~ConsoleFrontEnd() {
    Restore();
}

// Without the console the program goes on as at the end of input: it ends without
// writing anything.
bool ConsoleFrontEnd::TakeOverConsole() {
    if (started_ || unavailable_) {
        return started_;
    }
    input_ = ::GetStdHandle(STD_INPUT_HANDLE);
    shown_output_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    screen_ = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen_ == INVALID_HANDLE_VALUE || !::GetConsoleMode(input_, &saved_input_mode_) ||
        !::SetConsoleActiveScreenBuffer(screen_)) {
        if (screen_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(screen_);
        }
        screen_ = INVALID_HANDLE_VALUE;
        unavailable_ = true;
        std::fputs("kelconf: cannot take over the console\n", stderr);
        return false;
    }
    started_ = true;
    if (taken_console == nullptr) {
        std::atexit(RestoreAtExit);
    }
    taken_console = this;
    // Ctrl-C comes as a key, and the window's size changes as events.
    ::SetConsoleMode(input_, ENABLE_WINDOW_INPUT);
    FitBufferToWindow(screen_);
    const CONSOLE_CURSOR_INFO cursor{25, TRUE};
    ::SetConsoleCursorInfo(screen_, &cursor);
    return true;
}

void ConsoleFrontEnd::Restore() {
    if (!started_) {
        return;
    }
    started_ = false;
    ::SetConsoleMode(input_, saved_input_mode_);
    ::SetConsoleActiveScreenBuffer(shown_output_);
    ::CloseHandle(screen_);
    screen_ = INVALID_HANDLE_VALUE;
    if (taken_console == this) {
        taken_console = nullptr;
    }
}

void ConsoleFrontEnd::Draw(const Console& console) {
    const WindowSize size = SizeOf(screen_);
    if (!TerminalShowsScreen(size.columns, size.rows)) {
        ShowSizeNote(screen_, size);
        size_note_shown_ = true;
        return;
    }
    if (size_note_shown_) {
        FitBufferToWindow(screen_);
        size_note_shown_ = false;
    }
    const int first_row = FirstShownRow(size.rows, console.cursor_row);
    const int last_row = std::min(kScreenRows, first_row + size.rows - 1);
    const int shown_rows = last_row - first_row + 1;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(kScreenColumns * shown_rows));
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = CellAt(console, column, row);
            CHAR_INFO& drawn =
                cells[static_cast<std::size_t>((row - first_row) * kScreenColumns + column - 1)];
            drawn.Char.UnicodeChar = static_cast<WCHAR>(Cp437Glyph(cell.character));
            drawn.Attributes = cell.attribute;
        }
    }
    SMALL_RECT region{0, 0, kScreenColumns - 1, static_cast<SHORT>(shown_rows - 1)};
    ::WriteConsoleOutputW(screen_, cells.data(), {kScreenColumns, static_cast<SHORT>(shown_rows)},
                          {0, 0}, &region);
    ::SetConsoleCursorPosition(screen_, {static_cast<SHORT>(console.cursor_column - 1),
                                         static_cast<SHORT>(console.cursor_row - first_row)});
}

void ConsoleFrontEnd::Transcribe(std::string_view bytes) {
    unseen_output_.append(bytes);
    if (started_ && bytes.find('\a') != std::string_view::npos) {
        ::MessageBeep(MB_OK);
    }
}

// The console was told not to echo: the typed line is on the screen as the model has it.
void ConsoleFrontEnd::EchoLine(std::string_view) {}

void ConsoleFrontEnd::Present(const Console& console) {
    if (TakeOverConsole()) {
        Draw(console);
    }
}

// The next key of the input events; kNoKey when none came in a while, so that the break
// flag is looked at, and kResized when the window changed its size.
int ConsoleFrontEnd::NextKey() {
    if (pending_repeats_ > 0) {
        --pending_repeats_;
        return repeated_key_;
    }
    if (::WaitForSingleObject(input_, kKeyWaitMilliseconds) != WAIT_OBJECT_0) {
        return kNoKey;
    }
    INPUT_RECORD record{};
    DWORD count = 0;
    if (!::ReadConsoleInputW(input_, &record, 1, &count)) {
        return kKeyEndOfInput;
    }
    if (count == 1 && record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        return kResized;
    }
    if (count == 0 || record.EventType != KEY_EVENT || !GivesCharacter(record.Event.KeyEvent)) {
        return kNoKey;
    }
    const int key = KeyOfTypedCharacter(record.Event.KeyEvent.uChar.UnicodeChar);
    const int repeats = record.Event.KeyEvent.bKeyDown ? record.Event.KeyEvent.wRepeatCount : 1;
    if (repeats > 1 && key != kKeyBreak) {
        pending_repeats_ = repeats - 1;
        repeated_key_ = key;
    }
    return key;
}

int ConsoleFrontEnd::ReadKey(const Console& console) {
    if (!TakeOverConsole()) {
        return kKeyEndOfInput;
    }
    // Everything written before the prompt has been seen on the screen.
    unseen_output_.clear();
    Draw(console);
    for (;;) {
        if (BreakPending()) {
            return kKeyBreak;
        }
        const int key = NextKey();
        if (key == kNoKey) {
            continue;
        }
        if (key == kResized) {
            Draw(console);  // drawn again, and checked against the smallest size
            continue;
        }
        if (key == kKeyBreak) {
            break_key_pressed_ = true;
            return key;
        }
        const WindowSize size = SizeOf(screen_);
        if (key == kKeyEndOfInput || TerminalShowsScreen(size.columns, size.rows)) {
            return key;
        }
    }
}

bool ConsoleFrontEnd::BreakPending() {
    return break_key_pressed_ || (break_pending_ != nullptr && break_pending_());
}

// What ended the program was written after the last prompt; the console shows it again
// below what it showed before, since the program's own screen vanishes.
void ConsoleFrontEnd::Finish(const Console&) {
    const bool was_started = started_;
    Restore();
    const std::string text = TranscriptText(unseen_output_);
    if (was_started) {
        WriteToConsole(shown_output_, text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

std::unique_ptr<FrontEnd> MakeFullScreenFrontEnd() {
    return std::make_unique<ConsoleFrontEnd>(BreakRequested);
}
