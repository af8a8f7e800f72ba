#include <ncurses.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/cp437.h"
#include "platform/host/host_terminal.h"
#include "platform/screen/console.h"
#include "platform/screen/front_end.h"
#include "platform/screen/terminal_fit.h"
#include "platform/screen/transcript.h"
#include "platform/screen/typed_keys.h"

// A terminal that can be drawn on: the model drawn with the DOS colours through ncurses,
// keys read one by one. The terminal is taken over only at the first Present or ReadKey,
// so a program that ends before any of them leaves the terminal as it was. A terminal of
// 80x24 shows 24 of the 25 rows; a smaller one shows a note until it is enlarged.
class FullScreenFrontEnd : public FrontEnd {
  public:
    // break_pending: the SIGINT flag, asked at every output and input; null for none.
    explicit FullScreenFrontEnd(bool (*break_pending)() = nullptr);
    ~FullScreenFrontEnd() override;
    FullScreenFrontEnd(const FullScreenFrontEnd&) = delete;
    FullScreenFrontEnd& operator=(const FullScreenFrontEnd&) = delete;

    void Transcribe(std::string_view bytes) override;
    void EchoLine(std::string_view line) override;
    void Present(const Console& console) override;
    int ReadKey(const Console& console) override;
    bool BreakPending() override;
    void Finish(const Console& console) override;

  private:
    void Start();
    bool TakeOverTerminal();
    void Draw(const Console& console);

    bool (*break_pending_)();
    bool started_ = false;
    bool unavailable_ = false;  // the terminal could not be taken over
    bool break_key_pressed_ = false;
    bool size_note_shown_ = false;
    bool has_colours_ = false;
    bool has_bright_colours_ = false;
    // Output written since the last key was asked for: what ended the program (the "^C",
    // a runtime error, a file not found), which is printed again once the terminal is restored.
    std::string unseen_output_;
};

namespace {

constexpr int kEscapeDelayMilliseconds = 25;

// The curses colour of each of the eight DOS colours, in DOS order.
constexpr short kCursesColours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int ForegroundCount(bool bright_colours) {
    return bright_colours ? 16 : 8;
}

// Light grey on black, the usual attribute, is pair 0, the one pair curses gives
// without init_pair; every other foreground and background has a pair of its own.
short PairNumber(int foreground, int background, bool bright_colours) {
    return static_cast<short>((background * ForegroundCount(bright_colours) + foreground) ^ 7);
}

short CursesColour(int dos_colour) {
    const short base = kCursesColours[dos_colour & 7];
    return dos_colour >= 8 ? static_cast<short>(base + 8) : base;
}

void InitialiseColourPairs(bool bright_colours) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < ForegroundCount(bright_colours); ++foreground) {
            const short pair = PairNumber(foreground, background, bright_colours);
            if (pair != 0) {
                init_pair(pair, CursesColour(foreground), CursesColour(background));
            }
        }
    }
}

struct CellLook {
    attr_t attributes = A_NORMAL;
    short pair = 0;
};

CellLook LookOf(std::uint8_t attribute, bool has_colours, bool bright_colours) {
    CellLook look;
    int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    if (attribute & 0x80) {
        look.attributes |= A_BLINK;
    }
    if (foreground >= 8 && !bright_colours) {
        look.attributes |= A_BOLD;
        foreground -= 8;
    }
    if (has_colours) {
        look.pair = PairNumber(foreground, background, bright_colours);
    } else if (background != 0) {
        look.attributes |= A_REVERSE;
    }
    return look;
}

bool TerminalTooSmall() {
    return !TerminalShowsScreen(COLS, LINES);
}

void ShowSizeNote() {
    erase();
    int row = 0;
    for (const std::string& line : SizeNoteLines(COLS, LINES)) {
        mvaddstr(row++, 0, line.c_str());
    }
    refresh();
}

int KeyOfFunctionKey(wint_t code) {
    switch (code) {
        case KEY_BACKSPACE:
            return kKeyBackspace;
        case KEY_ENTER:
            return kKeyEnter;
        default:
            return kKeyIgnored;
    }
}

void PrintAsText(std::string_view bytes) {
    const std::string text = TranscriptText(bytes);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

FullScreenFrontEnd::FullScreenFrontEnd(bool (*break_pending)()) : break_pending_(break_pending) {}

FullScreenFrontEnd::~FullScreenFrontEnd() {
    if (started_) {
        endwin();
    }
}

// Without the terminal the program goes on as at the end of input: it ends without
// writing anything.
void FullScreenFrontEnd::Start() {
    UseUtf8Locale();
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        unavailable_ = true;
        std::fputs("kelconf: cannot take over the terminal\n", stderr);
        return;
    }
    started_ = true;
    raw();
    noecho();
    keypad(stdscr, TRUE);
    set_escdelay(kEscapeDelayMilliseconds);
    if (has_colors() && start_color() == OK) {
        has_bright_colours_ = COLORS >= 16 && COLOR_PAIRS >= 8 * ForegroundCount(true);
        has_colours_ = COLOR_PAIRS >= 8 * ForegroundCount(false);
    }
    if (has_colours_) {
        InitialiseColourPairs(has_bright_colours_);
    }
    curs_set(1);
}

bool FullScreenFrontEnd::TakeOverTerminal() {
    if (!started_ && !unavailable_) {
        Start();
    }
    return started_;
}

void FullScreenFrontEnd::Draw(const Console& console) {
    if (TerminalTooSmall()) {
        ShowSizeNote();
        size_note_shown_ = true;
        return;
    }
    if (size_note_shown_) {
        erase();
        size_note_shown_ = false;
    }
    const int first_row = FirstShownRow(LINES, console.cursor_row);
    const int last_row = std::min(kScreenRows, first_row + LINES - 1);
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = CellAt(console, column, row);
            const CellLook look = LookOf(cell.attribute, has_colours_, has_bright_colours_);
            const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437Glyph(cell.character)), L'\0'};
            cchar_t drawn{};
            setcchar(&drawn, glyph, look.attributes, look.pair, nullptr);
            mvadd_wch(row - first_row, column - 1, &drawn);
        }
    }
    move(console.cursor_row - first_row, console.cursor_column - 1);
    refresh();
}

void FullScreenFrontEnd::Transcribe(std::string_view bytes) {
    unseen_output_.append(bytes);
    if (started_ && bytes.find('\a') != std::string_view::npos) {
        beep();
    }
}

// The terminal was never told to echo: the typed line is on the screen as the model has it.
void FullScreenFrontEnd::EchoLine(std::string_view) {}

void FullScreenFrontEnd::Present(const Console& console) {
    if (TakeOverTerminal()) {
        Draw(console);
    }
}

int FullScreenFrontEnd::ReadKey(const Console& console) {
    if (!TakeOverTerminal()) {
        return kKeyEndOfInput;
    }
    // Everything written before the prompt has been seen on the screen.
    unseen_output_.clear();
    for (;;) {
        Draw(console);
        wint_t code = 0;
        errno = 0;
        const int result = get_wch(&code);
        if (result == ERR) {
            if (BreakPending()) {
                return kKeyBreak;
            }
            if (errno == EINTR) {
                continue;
            }
            return kKeyEndOfInput;
        }
        // A resize is drawn again, and checked against the smallest size, at the loop's top.
        if (result == KEY_CODE_YES && code == KEY_RESIZE) {
            continue;
        }
        const int key = result == KEY_CODE_YES ? KeyOfFunctionKey(code)
                                               : KeyOfTypedCharacter(static_cast<char32_t>(code));
        if (key == kKeyBreak) {
            break_key_pressed_ = true;
            return key;
        }
        if (!TerminalTooSmall()) {
            return key;
        }
    }
}

bool FullScreenFrontEnd::BreakPending() {
    return break_key_pressed_ || (break_pending_ != nullptr && break_pending_());
}

// What ended the program was written after the last prompt; the restored terminal
// shows it again, since the full screen vanishes.
void FullScreenFrontEnd::Finish(const Console&) {
    if (started_) {
        endwin();
        started_ = false;
    }
    PrintAsText(unseen_output_);
}

std::unique_ptr<FrontEnd> MakeFullScreenFrontEnd() {
    return std::make_unique<FullScreenFrontEnd>(BreakRequested);
}
