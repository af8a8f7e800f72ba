/*
 * Checks, by setting TERM to one value after another, which terminal types the program may draw on
 * and which it reports as unknown.
 */
#include "platform/host/host_terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/terminal_type.h"

TEST(HostTerminal, OnlyATerminalThatAddressesTheCursorAndClearsIsDrawnOn) {
    struct Case {
        std::optional<std::string> term;
        bool full_screen;
        // Set for a name that is given but not recognised. The type "dumb" is recognised, so it
        // cannot be drawn on and yet is not unknown.
        bool unknown;
    };
    const Case cases[] = {
        {"xterm-256color", true, false},
        {"vt100", true, false},
        {"linux", true, false},
        {"dumb", false, false},  // an editor's shell buffer: no cursor addressing
        {"kelconf-unknown-terminal", false, true},
        {"", false, false},
        {std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term.value_or("(no TERM)"));
        ScopedTerminalType type(c.term);
        const TerminalType checked = CheckTerminalType();
        EXPECT_EQ(checked.can_draw, c.full_screen);
        EXPECT_EQ(checked.unknown, c.unknown);
    }
}
