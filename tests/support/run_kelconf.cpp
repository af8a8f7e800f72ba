/*
 * Runs the program once from start to exit on top of KelconfSession, and converts host paths and
 * screen dumps between the program's form and the tests' form. RunKelconf works out the arguments
 * and host folder from the drive, then goes through RunKelconfWith.
 */
#include "support/run_kelconf.h"

#include <algorithm>
#include <fstream>

#include "support/kelconf_session.h"

std::string ProgramHostPath(const std::filesystem::path& path) {
#ifdef KELCONF_PROGRAM_ON_WINDOWS
    std::string text = "Z:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
#else
    return path.string();
#endif
}

RunResult RunKelconfWith(const std::vector<std::string>& arguments, const std::string& host_folder,
                         std::string_view typed, const std::vector<std::string>& environment) {
    KelconfSession session(arguments, host_folder, environment);
    session.Type(typed);
    // A program that reads past the typed text now meets the end of input instead of waiting until
    // the deadline.
    session.CloseInput();
    const int exit_status = session.WaitForExit();
    return {exit_status, session.transcript(), session.errors()};
}

RunResult RunKelconf(const TempDrive& drive, std::string_view working_directory,
                     std::string_view typed, const RunOptions& options) {
    return RunKelconfWith(KelconfArguments(drive, options), drive.Host(working_directory).string(),
                          typed, options.environment);
}

ScreenDumpLines ReadScreenDump(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    ScreenDumpLines dump;
    std::string line;
    // The first 25 lines go to text and the rest to attributes; a file that cannot be opened
    // leaves both empty.
    while (std::getline(in, line)) {
        (dump.text.size() < 25 ? dump.text : dump.attributes).push_back(line);
    }
    return dump;
}
