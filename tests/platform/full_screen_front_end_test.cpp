/*
 * Runs the full-screen front end where curses cannot start and checks that prompts and input go
 * through the plain standard streams. UnknownTerminal must be made before the front end, since it
 * swaps TERM and the stream buffers.
 */
#include "platform/full_screen_front_end.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/console.h"

namespace {

// A terminal type that curses has no description of, with the standard streams taken
// over by strings, all given back when the test ends.
struct UnknownTerminal {
    UnknownTerminal(const std::string& typed) : input(typed) {
        // Copied before setenv, which may overwrite the text getenv points to. If TERM was unset,
        // old_term stays empty and the destructor unsets it again.
        if (const char* term = std::getenv("TERM")) {
            old_term = term;
        }
        ::setenv("TERM", "kelconf-unknown-terminal", 1);
        old_in = std::cin.rdbuf(input.rdbuf());
        old_out = std::cout.rdbuf(output.rdbuf());
    }
    ~UnknownTerminal() {
        // Must happen before the string streams are destroyed, or cin and cout would keep dangling
        // buffers.
        std::cin.rdbuf(old_in);
        std::cout.rdbuf(old_out);
        if (old_term) {
            ::setenv("TERM", old_term->c_str(), 1);
        } else {
            ::unsetenv("TERM");
        }
    }

    std::istringstream input;
    std::ostringstream output;
    std::streambuf* old_in = nullptr;
    std::streambuf* old_out = nullptr;
    std::optional<std::string> old_term;
};

}  // namespace

TEST(FullScreenFrontEnd, WithoutCursesTheTerminalsOwnEchoIsTheOnlyOne) {
    UnknownTerminal terminal("typed\n");
    FullScreenFrontEnd front_end;
    Console console;
    console.front_end = &front_end;
    front_end.Present(console);

    WriteText(console, "Name: ");
    EXPECT_EQ(ReadLine(console, 79), "typed");
    WriteLine(console, "done");
    front_end.Finish(console);
    // An echo by the program would give "Name: typeddone".
    EXPECT_EQ(terminal.output.str(), "Name: done\n");
}
