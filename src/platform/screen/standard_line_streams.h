#pragma once

#include "platform/screen/line_streams.h"

// Standard input and output through the C library's streams, as std::cin and std::cout
// would be: a run that reads and writes through them never starts the C++ streams and
// their locale.
class StandardLineStreams : public LineStreams {
  public:
    bool ReadLine(std::string& line) override;
    int Write(std::string_view bytes) override;
    int Flush() override;
};
