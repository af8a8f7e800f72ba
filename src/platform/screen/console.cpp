/*
 * Keeps the text screen as a model of cells and a cursor, and turns written text and typed keys
 * into changes to it. Written text goes to the front end's transcript first, then byte by byte
 * into the cells; the front end shows the model when asked to present it or to read a key. Break
 * and termination are looked for before text is written, output is flushed or a key is read, and
 * they leave as a thrown ProgramEnd.
 */
#include "platform/screen/console.h"

#include <algorithm>
#include <utility>

#include "platform/bounded_text.h"
#include "platform/host/host_terminal.h"
#include "platform/screen/front_end.h"
#include "platform/screen/program_end.h"

namespace {

constexpr char kBell = 7;
constexpr char kBackspace = 8;
constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;

// Positions off the screen are clamped to the nearest edge, so the index stays within the cell
// array. Column 80 of row 25 gives 24 * 80 + 79 = 1999, the last cell; column 0 of row 3 counts as
// column 1 and gives 160.
std::size_t CellIndex(int column, int row) {
    const int clamped_column = std::clamp(column, 1, kScreenColumns);
    const int clamped_row = std::clamp(row, 1, kScreenRows);
    return static_cast<std::size_t>((clamped_row - 1) * kScreenColumns + (clamped_column - 1));
}

// Touches only the window's columns, and the blanks take the current text attribute, so they show
// its background.
void BlankRow(Console& console, int row) {
    for (int column = console.window.left; column <= console.window.right; ++column) {
        CellAt(console, column, row) = Cell{' ', console.text_attribute};
    }
}

// Moves the window's rows up by one; the new bottom row is blank.
void ScrollWindowUp(Console& console) {
    const TextWindow& window = console.window;
    // Going from top to bottom, each row is read before it is overwritten. In a window of one row
    // the loop does nothing and the row is just blanked.
    for (int row = window.top; row < window.bottom; ++row) {
        for (int column = window.left; column <= window.right; ++column) {
            CellAt(console, column, row) = CellAt(console, column, row + 1);
        }
    }
    BlankRow(console, window.bottom);
}

// The column is kept, so a line feed alone does not return to the left edge.
void MoveToNextRow(Console& console) {
    ++console.cursor_row;
    if (console.cursor_row > console.window.bottom) {
        ScrollWindowUp(console);
        console.cursor_row = console.window.bottom;
    }
}

// One byte into the model at the cursor. A character in the window's last column
// moves the cursor on to the next row at once, as the DOS screen does.
void PutByte(Console& console, char byte) {
    switch (byte) {
        case kCarriageReturn:
            console.cursor_column = console.window.left;
            return;
        case kLineFeed:
            MoveToNextRow(console);
            return;
        // Moves the cursor without erasing, and stops at the window's left edge.
        case kBackspace:
            if (console.cursor_column > console.window.left) {
                --console.cursor_column;
            }
            return;
        case kBell:
            return;
        default:
            break;
    }
    CellAt(console, console.cursor_column, console.cursor_row) =
        Cell{static_cast<std::uint8_t>(byte), console.text_attribute};
    // In a full-width window, 80 characters from column 1 already wrap to the next row, so a
    // following "\r\n" leaves an empty row.
    ++console.cursor_column;
    if (console.cursor_column > console.window.right) {
        console.cursor_column = console.window.left;
        MoveToNextRow(console);
    }
}

void PutBytes(Console& console, std::string_view bytes) {
    for (const char byte : bytes) {
        PutByte(console, byte);
    }
}

// EndOnBreak needs this path: the break is still pending then, and WriteText would call EndOnBreak
// again without end.
void WriteWithoutBreakCheck(Console& console, std::string_view text) {
    if (console.front_end != nullptr) {
        console.front_end->Transcribe(text);
    }
    PutBytes(console, text);
}

[[noreturn]] void EndOnBreak(Console& console) {
    WriteWithoutBreakCheck(console, "^C");
    WriteWithoutBreakCheck(console, "\r\n");
    if (console.front_end != nullptr) {
        console.front_end->Present(console);
    }
    throw ProgramEnd{255};
}

// SIGTERM or SIGHUP: the program ends at once and shows nothing more.
void EndIfTerminated() {
    // The exit status follows the shell convention: SIGTERM, 15, gives 143.
    const int signal_number = TerminationSignal();
    if (signal_number != 0) {
        throw ProgramEnd{.exit_status = 128 + signal_number,
                         .end_of_input = false,
                         .terminated = true,
                         .output_error = 0};
    }
}

void EndIfBreakPending(Console& console) {
    EndIfTerminated();
    if (console.front_end != nullptr && console.front_end->BreakPending()) {
        EndOnBreak(console);
    }
}

// A read that a signal cut short ends as the break or as the end of the input; the signal
// that asked the program to end goes first.
int ReadKey(Console& console) {
    EndIfBreakPending(console);
    if (console.front_end == nullptr) {
        return kKeyEndOfInput;
    }
    const int key = console.front_end->ReadKey(console);
    if (key == kKeyBreak || key == kKeyEndOfInput) {
        EndIfTerminated();
    }
    return key;
}

// Takes back the echo of the last typed character, across a row the echo wrapped into.
void EraseEcho(Console& console) {
    // After a wrap the cursor stands at the left edge, so the character to blank is in the last
    // column of the row above. At the window's top left corner no cell precedes the cursor and the
    // screen stays as it is.
    if (console.cursor_column > console.window.left) {
        --console.cursor_column;
    } else if (console.cursor_row > console.window.top) {
        --console.cursor_row;
        console.cursor_column = console.window.right;
    } else {
        return;
    }
    CellAt(console, console.cursor_column, console.cursor_row) = Cell{' ', console.text_attribute};
}

void EraseLastTyped(Console& console, std::string& line) {
    if (!line.empty()) {
        line.pop_back();
        EraseEcho(console);
    }
}

void TypeCharacter(Console& console, std::string& line, int key) {
    // Beyond the limit a character is neither kept nor echoed, so the line and its echo stay in
    // step.
    if (line.size() < kTypedLineLimit) {
        const char byte = static_cast<char>(key);
        line += byte;
        PutByte(console, byte);
    }
}

// The echo goes into the model without being transcribed; the front end gets the finished line
// through EchoLine instead.
void EndTypedLine(Console& console, const std::string& line) {
    PutBytes(console, "\r\n");
    if (console.front_end != nullptr) {
        console.front_end->EchoLine(line);
    }
}

}  // namespace

Cell& CellAt(Console& console, int column, int row) {
    return console.cells[CellIndex(column, row)];
}

const Cell& CellAt(const Console& console, int column, int row) {
    return console.cells[CellIndex(column, row)];
}

void SetWindow(Console& console, int left, int top, int right, int bottom) {
    const bool on_screen =
        left >= 1 && top >= 1 && right <= kScreenColumns && bottom <= kScreenRows;
    // A window that does not fit is refused whole, and the old window and cursor stay.
    if (!on_screen || left > right || top > bottom) {
        return;
    }
    console.window = TextWindow{left, top, right, bottom};
    console.cursor_column = left;
    console.cursor_row = top;
}

void ClearWindow(Console& console) {
    for (int row = console.window.top; row <= console.window.bottom; ++row) {
        BlankRow(console, row);
    }
    console.cursor_column = console.window.left;
    console.cursor_row = console.window.top;
}

void WriteText(Console& console, std::string_view text) {
    EndIfBreakPending(console);
    WriteWithoutBreakCheck(console, text);
}

void WriteLine(Console& console, std::string_view text) {
    WriteText(console, text);
    WriteText(console, "\r\n");
}

void WriteNumber(Console& console, long long value, int width) {
    std::string text = std::to_string(value);
    const std::size_t field = width > 0 ? static_cast<std::size_t>(width) : 0;
    // Pads on the left and never cuts: 42 in width 5 gets three blanks, 1234 in width 3 stays
    // whole. The test also keeps the unsigned subtraction from wrapping.
    if (text.size() < field) {
        text.insert(0, field - text.size(), ' ');
    }
    WriteText(console, text);
}

void FlushOutput(Console& console) {
    EndIfBreakPending(console);
    if (console.front_end != nullptr) {
        console.front_end->Present(console);
    }
}

std::string ReadLine(Console& console, std::size_t capacity) {
    FlushOutput(console);
    std::string line;
    for (;;) {
        const int key = ReadKey(console);
        if (key == kKeyBreak) {
            EndOnBreak(console);
        }
        if (key == kKeyEndOfInput) {
            // Unlike a break, the end of input writes no "^C".
            throw ProgramEnd{255, true};
        }
        if (key == kKeyEnter) {
            EndTypedLine(console, line);
            break;
        }
        if (key == kKeyBackspace) {
            EraseLastTyped(console, line);
        } else if (key == kKeyEscape) {
            // Erasing one character at a time also clears an echo that wrapped over several rows.
            while (!line.empty()) {
                EraseLastTyped(console, line);
            }
        } else if (key >= 32 && key <= 255) {
            TypeCharacter(console, line, key);
        }
    }
    // The limit while typing is kTypedLineLimit, not capacity, so the screen can show more than
    // the caller receives.
    return Bounded(std::move(line), capacity);
}

std::uint8_t ReadChoiceChar(Console& console) {
    const std::string line = ReadLine(console, kTypedLineLimit);
    // Only keys 32 to 255 enter a line, so 13 cannot be a typed character. Typing "yes" gives 'y'
    // and the rest is dropped.
    return line.empty() ? std::uint8_t{13} : static_cast<std::uint8_t>(line[0]);
}

// Covers the full screen width whatever the window is, with the bytes left in the screen's own
// code page.
std::string ScreenRowText(const Console& console, int row) {
    std::string text;
    text.reserve(kScreenColumns);
    for (int column = 1; column <= kScreenColumns; ++column) {
        text += static_cast<char>(CellAt(console, column, row).character);
    }
    return text;
}
