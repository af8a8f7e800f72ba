/*
 * Replaces line-based input and output with strings in memory: reads step through a fixed text,
 * and writes collect in a string for the test to inspect.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/screen/line_streams.h"

// Typed lines from a text, and a transcript kept as text.
class StringLineStreams : public LineStreams {
  public:
    explicit StringLineStreams(std::string typed) : typed_(std::move(typed)) {}

    bool ReadLine(std::string& line) override {
        if (next_ >= typed_.size()) {
            return false;
        }
        // A last line needs no newline: "A\nB" gives A, then B, then false. Empty lines are
        // returned as lines.
        const std::size_t end = std::min(typed_.find('\n', next_), typed_.size());
        line = typed_.substr(next_, end - next_);
        next_ = end + 1;
        return true;
    }
    int Write(std::string_view bytes) override {
        written_ += bytes;
        return 0;
    }
    int Flush() override {
        return 0;
    }
    const std::string& Written() const {
        return written_;
    }

  private:
    std::string typed_;
    std::size_t next_ = 0;
    std::string written_;
};
