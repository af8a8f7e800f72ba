#pragma once

#include <cstdint>
#include <string>

#include "app/show_report.h"

// A text attribute in words: "white on blue", or "white on blue, blinking" with bit 7.
std::string DescribeTextAttribute(std::uint8_t attribute);

// The report as lines of UTF-8 text, one section after another.
std::string ShowReportText(const ShowReport& report);
