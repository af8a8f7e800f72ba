#include "platform/screen/stream_front_end.h"

#include <string>

#include "platform/cp437.h"
#include "platform/screen/program_end.h"
#include "platform/screen/transcript.h"

namespace {

bool IsAsciiControl(char byte) {
    return static_cast<unsigned char>(byte) < 32 || byte == 0x7F;
}

// A line as typed characters: what the code page lacks and every control
// character (a CR before the LF included) is dropped, as a keyboard could not type them.
// The controls go before decoding: "⌂" is byte 127 once decoded, and it can be typed.
std::string TypedBytesOf(std::string utf8_line) {
    std::erase_if(utf8_line, IsAsciiControl);
    std::string typed = Utf8ToCp437(utf8_line);
    std::erase_if(typed, [](char byte) { return static_cast<unsigned char>(byte) < 32; });
    return typed;
}

// A transcript that cannot be written is a console that fails: the run ends before it
// reads another answer, so that nothing is saved unseen.
void EndIfUnwritten(int output_error) {
    if (output_error != 0) {
        throw ProgramEnd{.exit_status = kOutputFailedStatus,
                         .end_of_input = false,
                         .terminated = false,
                         .output_error = output_error};
    }
}

}  // namespace

StreamFrontEnd::StreamFrontEnd(LineStreams& streams, bool (*break_pending)(), LineEcho echo)
    : streams_(streams), break_pending_(break_pending), echo_(echo) {}

void StreamFrontEnd::Transcribe(std::string_view bytes) {
    EndIfUnwritten(streams_.Write(TranscriptText(bytes)));
}

void StreamFrontEnd::EchoLine(std::string_view line) {
    if (echo_ == LineEcho::kTranscribed) {
        EndIfUnwritten(streams_.Write(Cp437ToUtf8(line) + '\n'));
    }
}

void StreamFrontEnd::Present(const Console&) {
    EndIfUnwritten(streams_.Flush());
}

int StreamFrontEnd::ReadKey(const Console&) {
    if (!line_open_) {
        std::string utf8_line;
        if (!streams_.ReadLine(utf8_line)) {
            return BreakPending() ? kKeyBreak : kKeyEndOfInput;
        }
        pending_keys_ = TypedBytesOf(utf8_line);
        next_key_ = 0;
        line_open_ = true;
    }
    if (next_key_ < pending_keys_.size()) {
        return static_cast<unsigned char>(pending_keys_[next_key_++]);
    }
    line_open_ = false;
    return kKeyEnter;
}

bool StreamFrontEnd::BreakPending() {
    return break_pending_ != nullptr && break_pending_();
}

// What could not be written is said when standard output is closed.
void StreamFrontEnd::Finish(const Console&) {
    static_cast<void>(streams_.Flush());
}
