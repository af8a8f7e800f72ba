#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the 80 by 25 screen is shown on a terminal of another size. A terminal of 24 rows,
// the usual window (and an 80x25 window less its status bar), shows all but one row.
inline constexpr int kSmallestTerminalColumns = 80;
inline constexpr int kSmallestTerminalRows = 24;

bool TerminalShowsScreen(int columns, int rows);

// The screen row drawn on the terminal's top row. On fewer than 25 rows, row 1 is left
// out once the cursor is below it, since it stays blank above the title; before that
// the last row is left out.
int FirstShownRow(int terminal_rows, int cursor_row);

// What a terminal too small for the screen shows instead, and that text wrapped to its
// columns.
std::string SizeNoteText(int columns, int rows);
std::vector<std::string> SizeNoteLines(int columns, int rows);

// The text in lines of at most width characters, broken at blanks; a word longer than
// a line is cut.
std::vector<std::string> WrapAtWords(std::string_view text, int width);
