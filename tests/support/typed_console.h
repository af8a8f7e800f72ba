#pragma once

#include <string>

#include "platform/screen/console.h"
#include "platform/screen/stream_front_end.h"
#include "support/string_line_streams.h"

// A console whose keyboard types the given UTF-8 lines and whose transcript is
// kept, as the program's stream mode shows it.
struct TypedConsole {
    explicit TypedConsole(const std::string& typed) : streams(typed), front_end(streams) {
        console.front_end = &front_end;
    }
    std::string Transcript() const {
        return streams.Written();
    }

    StringLineStreams streams;
    StreamFrontEnd front_end;
    Console console;
};
