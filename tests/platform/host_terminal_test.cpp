#include "platform/host/host_terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/terminal_type.h"

TEST(HostTerminal, OnlyATerminalThatAddressesTheCursorAndClearsIsDrawnOn) {
    struct Case {
        std::optional<std::string> term;
        bool full_screen;
    };
    const Case cases[] = {
        {"xterm-256color", true},
        {"vt100", true},
        {"linux", true},
        {"dumb", false},  // an editor's shell buffer: no cursor addressing
        {"kelconf-unknown-terminal", false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term.value_or("(no TERM)"));
        ScopedTerminalType type(c.term);
        EXPECT_EQ(TerminalCanDrawFullScreen(), c.full_screen);
    }
}
