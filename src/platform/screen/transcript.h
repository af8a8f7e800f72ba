#pragma once

#include <string>
#include <string_view>

// Console output as plain UTF-8 text: a LF, alone or after a CR, is one "\n"; a CR,
// the bell and backspace leave nothing (a CR alone only moves the cursor, so CR LF
// split across two writes needs no memory); other bytes show as their code page 437
// glyphs. No line break is added where the screen would wrap.
std::string TranscriptText(std::string_view bytes);
