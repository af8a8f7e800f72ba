#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr std::size_t kTypedLineLimit = 126;  // characters one typed line can hold
inline constexpr std::uint8_t kLightGreyOnBlack = 7;

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = kLightGreyOnBlack;
};

// Screen columns and rows from 1, inclusive.
struct TextWindow {
    int left = 1;
    int top = 1;
    int right = kScreenColumns;
    int bottom = kScreenRows;
};

struct FrontEnd;

// The 80 by 25 text screen that all dialogue is written against. Front ends only
// present it; the cursor is in screen coordinates from 1.
struct Console {
    std::array<Cell, kScreenColumns * kScreenRows> cells{};
    TextWindow window;
    int cursor_column = 1;
    int cursor_row = 1;
    std::uint8_t text_attribute = kLightGreyOnBlack;
    FrontEnd* front_end = nullptr;  // may be null: output then only reaches the model
};

Cell& CellAt(Console& console, int column, int row);
const Cell& CellAt(const Console& console, int column, int row);

void SetWindow(Console& console, int left, int top, int right, int bottom);
void ClearWindow(Console& console);
void WriteText(Console& console, std::string_view text);
void WriteLine(Console& console, std::string_view text = {});
void WriteNumber(Console& console, long long value, int width);
void FlushOutput(Console& console);

// One typed line, at most kTypedLineLimit characters, cut to capacity. Ends the
// program (throws ProgramEnd) on the break key or the end of the host's input.
std::string ReadLine(Console& console, std::size_t capacity);

// The first character of a typed line, or 13 when the line is empty.
std::uint8_t ReadChoiceChar(Console& console);

// The text of one screen row, trailing blanks kept.
std::string ScreenRowText(const Console& console, int row);
