#pragma once

#include <string>
#include <string_view>

// Where a stream front end reads typed lines and writes its transcript: the standard
// streams for the program (standard_line_streams.h), text in memory for tests.
class LineStreams {
  public:
    virtual ~LineStreams() = default;

    // The next line without its line feed. False at the end of the input, or when it
    // cannot be read, with no character left of a last line.
    virtual bool ReadLine(std::string& line) = 0;
    // 0, or the host's reason why the bytes, or any written before them, could not be
    // written.
    virtual int Write(std::string_view bytes) = 0;
    virtual int Flush() = 0;
};
