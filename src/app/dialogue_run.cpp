#include "app/dialogue_run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/checked_output.h"
#include "app/dos_view_setup.h"
#include "app/error_lines.h"
#include "app/program.h"
#include "app/run_notes.h"
#include "app/save_notes.h"
#include "platform/host/host_terminal.h"
#include "platform/screen/console.h"
#include "platform/screen/program_end.h"
#include "platform/screen/screen_dump.h"
#include "platform/screen/standard_line_streams.h"
#include "platform/screen/stream_front_end.h"

namespace {

struct ChosenFrontEnd {
    std::unique_ptr<FrontEnd> front_end;
    const char* output_name = "the transcript";  // what standard output carries
};

// Chosen once, before anything is drawn. A terminal that cannot be drawn on gets the
// transcript, and its own echo has already shown each typed line.
ChosenFrontEnd MakeFrontEnd(StandardLineStreams& streams) {
    if (!StandardStreamsAreTerminals()) {
        return {std::make_unique<StreamFrontEnd>(streams, BreakRequested)};
    }
    const TerminalType type = CheckTerminalType();
    if (type.can_draw) {
        return {MakeFullScreenFrontEnd(), "to the terminal"};
    }
    if (type.unknown) {
        WriteErrorLine("kelconf: the terminal type '" + std::string(std::getenv("TERM")) +
                       "' is unknown; using the line mode");
    }
    return {std::make_unique<StreamFrontEnd>(streams, BreakRequested, LineEcho::kShownByTerminal)};
}

// 0, or the host's reason why the dump could not be written.
int WriteScreenDump(const std::string& file, const Console& console) {
    errno = 0;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        return errno != 0 ? errno : EIO;
    }
    const std::string dump = ScreenDump(console);
    const bool written = std::fwrite(dump.data(), 1, dump.size(), out) == dump.size();
    const bool closed = std::fclose(out) == 0;
    return written && closed ? 0 : (errno != 0 ? errno : EIO);
}

// What happened, in plain words, once the DOS screen is gone; nothing when quiet.
void WriteRunNotes(const HostOptions& options, const std::vector<std::string>& notes) {
    if (options.run.quiet) {
        return;
    }
    for (const std::string& line : notes) {
        WriteErrorLine(line);
    }
}

// The emulator starts from the view as the run found it: a relative PATH entry is read there.
struct RunSources {
    const HostOptions& options;
    const DosView& view_at_start;
};

std::vector<std::string> NotesOf(ProgramOutcome outcome, const RunSources& sources) {
    if (Failed(outcome.failure)) {
        std::vector<std::string> lines = {FailureNoteLine(outcome.failure)};
        if (outcome.put_back || outcome.journal_kept) {
            lines.push_back(PutBackNoteLine(outcome.failure, outcome.journal_kept));
        }
        return lines;
    }
    if (outcome.saved) {
        AddMoveEdits(outcome.save_notes, sources.options, sources.view_at_start);
        return SaveNoteLines(outcome.save_notes);
    }
    return {};
}

// How the dialogue ended: its status and notes, or the ProgramEnd that cut it short.
struct RunEnd {
    int exit_status = 0;
    std::vector<std::string> notes;
    bool terminated = false;
    int output_error = 0;  // the transcript could not be written
};

RunEnd RunDialogue(Console& console, DosView& view, const RunSources& sources) {
    RunEnd run;
    try {
        const ProgramOutcome outcome = RunProgram(console, view);
        if (Failed(outcome.failure)) {
            WriteLine(console, RuntimeErrorLine(outcome.failure));
        }
        run.exit_status = outcome.failure.error_number;  // 0 when nothing failed
        run.notes = NotesOf(outcome, sources);
    } catch (const ProgramEnd& end) {
        run.exit_status = end.exit_status;
        run.terminated = end.terminated;
        run.output_error = end.output_error;
        if (end.end_of_input) {
            run.notes.push_back(EndOfInputNoteLine());
        }
    }
    return run;
}

void WriteCannotWrite(const std::string& what, int error_number) {
    WriteErrorLine(CannotWriteLine(what, error_number));
}

}  // namespace

int RunDialogueOnHost(const HostOptions& options, const std::filesystem::path& working_directory) {
    DosView view = MakeDosView(options, working_directory);
    InstallSignalHandlers();
    StandardLineStreams streams;
    const ChosenFrontEnd chosen = MakeFrontEnd(streams);
    Console console;
    console.front_end = chosen.front_end.get();

    const DosView view_at_start = view;
    RunEnd run = RunDialogue(console, view, {options, view_at_start});
    chosen.front_end->Finish(console);
    if (run.terminated) {
        return run.exit_status;
    }
    // What was put right of an earlier save is said even when quiet: that save is undone.
    for (const std::string& line : RepairNoteLines(view)) {
        WriteErrorLine(line);
    }
    const int dump_error = options.run.screen_dump_file.empty()
                               ? 0
                               : WriteScreenDump(options.run.screen_dump_file, console);
    WriteRunNotes(options, run.notes);
    const int close_error = CloseStandardOutput();
    if (run.output_error != 0 || close_error != 0) {
        WriteCannotWrite(chosen.output_name,
                         run.output_error != 0 ? run.output_error : close_error);
        run.exit_status = StatusWithOutputFailure(run.exit_status);
    }
    if (dump_error != 0) {
        WriteCannotWrite("the screen dump to " + options.run.screen_dump_file, dump_error);
        run.exit_status = StatusWithOutputFailure(run.exit_status);
    }
    // A signal that came while the files were saved let the save end first.
    if (TerminationSignal() != 0) {
        return 128 + TerminationSignal();
    }
    return run.exit_status;
}
