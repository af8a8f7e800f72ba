#pragma once

// MAIN.KEL's extension table has ten slots, indices 0 to 9, and KEL.CFG holds one
// archiver entry for each of them.
inline constexpr int kMaximumExtensions = 10;
