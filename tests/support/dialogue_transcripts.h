#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// What the display options dialogue writes for the demo byte 0x25, up to its first prompt.
inline constexpr std::string_view kDemoDisplaySettingsTranscript =
    "\n"
    "Choose display options to start up with\n"
    "\n"
    "Current settings are:\n"
    "\n"
    "sort by: size\n"
    "4-column display\n"
    "Display hidden files\n"
    "Show attributes when in 2-column mode\n"
    "Directory on start-up is preserved\n"
    "\n"
    "\n"
    "Choose sorting order on start up\n"
    "\n"
    "0: sort by name\n"
    "1: sort by extension\n"
    "2: sort by size\n"
    "3: sort by time\n"
    "4: don't sort\n"
    "\n";

inline constexpr int kChartRows = 8;
inline constexpr int kChartWidth = 48;  // sixteen fields of three

// Row 0 to 7 of the colour chart: the numbers 16 * row to 16 * row + 15.
inline std::string ColourChartRow(int row) {
    std::string text;
    for (int column = 0; column < 16; ++column) {
        char field[8];
        std::snprintf(field, sizeof field, "%3d", 16 * row + column);
        text += field;
    }
    return text;
}

// The colour chart as the stream transcript shows it.
inline std::string ColourChartTranscript() {
    std::string chart;
    for (int row = 0; row < kChartRows; ++row) {
        chart += ColourChartRow(row) + "\n";
    }
    return chart;
}
