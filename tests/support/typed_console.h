#pragma once

#include <sstream>
#include <string>

#include "platform/screen/console.h"
#include "platform/screen/stream_front_end.h"

// A console whose keyboard types the given UTF-8 lines and whose transcript is
// kept, as the program's stream mode shows it.
struct TypedConsole {
    explicit TypedConsole(const std::string& typed) : input(typed), front_end(input, output) {
        console.front_end = &front_end;
    }
    std::string Transcript() const {
        return output.str();
    }

    std::istringstream input;
    std::ostringstream output;
    StreamFrontEnd front_end;
    Console console;
};
