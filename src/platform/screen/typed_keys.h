#pragma once

// The console's key for a character typed at a terminal or a console window: the
// controls it knows (Ctrl-C, Backspace, Enter, Esc), else the code page 437 byte of the
// character, or kKeyIgnored for a character that the code page lacks.
int KeyOfTypedCharacter(char32_t character);
