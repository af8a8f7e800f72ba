#pragma once

#include <string>

#include "platform/screen/console.h"

// The screen as text, for a dump file: the 25 rows as UTF-8 through code page 437 with
// trailing blanks removed, then 25 rows of 160 lower-case hex digits, the attribute of
// every cell. Every line ends with "\n".
std::string ScreenDump(const Console& console);
