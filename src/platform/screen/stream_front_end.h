#pragma once

#include <string>

#include "platform/screen/front_end.h"
#include "platform/screen/line_streams.h"

// Who shows a typed line: the transcript, or a terminal that echoes what is typed on it.
enum class LineEcho { kTranscribed, kShownByTerminal };

// Pipes, scripts, tests and terminals that cannot be drawn on: the output is a transcript
// of what WriteText writes, as UTF-8 through code page 437, and lines are read from the input.
// A transcript that cannot be written ends the program (ProgramEnd, kOutputFailedStatus).
class StreamFrontEnd : public FrontEnd {
  public:
    // break_pending: asked at every output and input; null for none.
    StreamFrontEnd(LineStreams& streams, bool (*break_pending)() = nullptr,
                   LineEcho echo = LineEcho::kTranscribed);

    void Transcribe(std::string_view bytes) override;
    void EchoLine(std::string_view line) override;
    void Present(const Console& console) override;
    int ReadKey(const Console& console) override;
    bool BreakPending() override;
    void Finish(const Console& console) override;

  private:
    LineStreams& streams_;
    bool (*break_pending_)();
    LineEcho echo_;
    std::string pending_keys_;  // the rest of the line being typed, in code page 437
    std::size_t next_key_ = 0;
    bool line_open_ = false;  // keys of a line remain, Enter included
};
