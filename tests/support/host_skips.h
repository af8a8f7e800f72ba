#pragma once

#include <gtest/gtest.h>

// A test that cannot run on some host says so at its own start, so that renaming it never
// moves it to another host unseen.

#ifdef _WIN32
inline constexpr bool kTestsBuiltForWindows = true;
#else
inline constexpr bool kTestsBuiltForWindows = false;
#endif

// The whole-program tests built to start kelconf.exe through wine.
#ifdef KELCONF_PROGRAM_ON_WINDOWS
inline constexpr bool kProgramRunsOnWindows = true;
#else
inline constexpr bool kProgramRunsOnWindows = false;
#endif

// Skips the rest of the test, giving the reason, where the tests are built for Windows.
#define SKIP_ON_WINDOWS_HOST(reason)  \
    do {                              \
        if (kTestsBuiltForWindows) {  \
            GTEST_SKIP() << (reason); \
        }                             \
    } while (false)

// Skips the rest of a whole-program test, giving the reason, where the program it starts
// is kelconf.exe under wine.
#define SKIP_FOR_WINDOWS_PROGRAM(reason) \
    do {                                 \
        if (kProgramRunsOnWindows) {     \
            GTEST_SKIP() << (reason);    \
        }                                \
    } while (false)
