#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/dos_view_setup.h"
#include "app/host_options.h"
#include "app/program.h"
#include "app/run_notes.h"
#include "app/show_installation.h"
#include "platform/host/host_terminal.h"
#include "platform/screen/console.h"
#include "platform/screen/program_end.h"
#include "platform/screen/screen_dump.h"
#include "platform/screen/stream_front_end.h"

namespace {

// Warnings of the configuration files always; the notes on what was found unless quiet.
void WriteHostNotes(const HostOptions& options) {
    for (const std::string& warning : options.warnings) {
        std::fprintf(stderr, "kelconf: %s\n", warning.c_str());
    }
    for (const std::string& note : options.notes) {
        if (!options.run.quiet) {
            std::fprintf(stderr, "kelconf: %s\n", note.c_str());
        }
    }
}

// Chosen once, before anything is drawn. A terminal that cannot be drawn on gets the
// transcript, and its own echo has already shown each typed line.
std::unique_ptr<FrontEnd> MakeFrontEnd() {
    if (!StandardStreamsAreTerminals()) {
        return std::make_unique<StreamFrontEnd>(std::cin, std::cout, BreakRequested);
    }
    if (TerminalCanDrawFullScreen()) {
        return MakeFullScreenFrontEnd();
    }
    return std::make_unique<StreamFrontEnd>(std::cin, std::cout, BreakRequested,
                                            LineEcho::kShownByTerminal);
}

void WriteScreenDump(const std::string& file, const Console& console) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << ScreenDump(console);
    if (!out) {
        std::fprintf(stderr, "kelconf: cannot write the screen dump to %s\n", file.c_str());
    }
}

// What happened, in plain words, once the DOS screen is gone; nothing when quiet.
void WriteRunNotes(const HostOptions& options, const std::vector<std::string>& notes) {
    if (options.run.quiet) {
        return;
    }
    for (const std::string& line : notes) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

std::vector<std::string> NotesOf(const ProgramOutcome& outcome) {
    if (Failed(outcome.failure)) {
        return {FailureNoteLine(outcome.failure)};
    }
    if (outcome.saved) {
        return SaveNoteLines(outcome.save_notes);
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::error_code error;
    const std::filesystem::path working_directory = std::filesystem::current_path(error);
    const HostOptions options = ParseHostOptions(
        arguments, {std::getenv("KELCONF_DRIVES"), std::getenv("KELCONF_PATH"), std::getenv("HOME"),
                    std::getenv("XDG_CONFIG_HOME"), working_directory, ConventionsOfThisHost()});
    if (options.run.show_help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.run.show_version) {
        std::printf("kelconf %s\n", KELCONF_VERSION);
        return 0;
    }
    WriteHostNotes(options);  // the warnings also tell why a configuration mounted nothing
    if (!options.usage_error.empty()) {
        std::fprintf(stderr, "kelconf: %s\nTry 'kelconf --help' for more information.\n",
                     options.usage_error.c_str());
        return kUsageErrorStatus;
    }
    if (options.run.show != ShowMode::kNone) {
        return ShowInstallation(options, working_directory, std::cout, std::cerr);
    }

    DosView view = MakeDosView(options, working_directory);
    InstallBreakHandler();
    const std::unique_ptr<FrontEnd> front_end = MakeFrontEnd();
    Console console;
    console.front_end = front_end.get();

    int exit_status = 0;
    std::vector<std::string> notes;
    try {
        const ProgramOutcome outcome = RunProgram(console, view);
        if (Failed(outcome.failure)) {
            WriteLine(console, RuntimeErrorLine(outcome.failure));
        }
        exit_status = outcome.failure.error_number;  // 0 when nothing failed
        notes = NotesOf(outcome);
    } catch (const ProgramEnd& end) {
        exit_status = end.exit_status;
        if (end.end_of_input) {
            notes.push_back(EndOfInputNoteLine());
        }
    }
    front_end->Finish(console);
    if (!options.run.screen_dump_file.empty()) {
        WriteScreenDump(options.run.screen_dump_file, console);
    }
    WriteRunNotes(options, notes);
    return exit_status;
}
