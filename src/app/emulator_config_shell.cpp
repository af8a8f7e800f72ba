/*
 * Follows the lines of an autoexec as the emulator's shell would, keeping their effect on
 * variables, PATH, drives and directories in the ConfigRun that is passed along. RunShellLine
 * expands a line and RunCommand sorts it into a label, a change of drive, an internal command or a
 * file to be found along the PATH. A batch file found that way has its lines sent through
 * RunShellLine again, and the stopped flag then ends the lines that called it. Lines must run in
 * their written order, because each one sees the state that the earlier ones left. What cannot be
 * followed becomes a warning with the file and line it came from.
 */
#include "app/emulator_config_shell.h"

#include <algorithm>
#include <iterator>

#include "app/emulator_config_mount.h"
#include "platform/bounded_text.h"
#include "platform/cp437.h"
#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"

namespace {

constexpr std::size_t kBatchFileCapacity = std::size_t{1} << 20;

// The commands that the shell runs itself, never looking for a file of their name.
bool IsInternalCommand(std::string_view name) {
    // The names are matched exactly, so the caller passes upper case. RunCommand acts on only a
    // few of them; the others are listed so that no file is searched for them.
    static constexpr std::string_view kInternal[] = {
        "CALL",     "CD",    "CHDIR", "CHOICE", "CLS",   "COPY", "DATE", "DEL",
        "DIR",      "ECHO",  "ERASE", "EXIT",   "GOTO",  "HELP", "IF",   "LH",
        "LOADHIGH", "MD",    "MKDIR", "PATH",   "PAUSE", "RD",   "REM",  "REN",
        "RENAME",   "RMDIR", "SET",   "SHIFT",  "TIME",  "TYPE", "VER",  "VOL",
    };
    return std::find(std::begin(kInternal), std::end(kInternal), name) != std::end(kInternal);
}

// The programs on the emulator's own drive Z: that a configuration runs.
bool IsEmulatorProgram(std::string_view name) {
    // RunFoundCommand acts on MOUNT, IMGMOUNT and CONFIG; the others are recognized and leave the
    // state as it is.
    static constexpr std::string_view kPrograms[] = {
        "BOOT",    "CONFIG", "IMGMOUNT", "INTRO", "KEYB",   "LOADFIX",
        "LOADROM", "MEM",    "MIXER",    "MOUNT", "RESCAN", "SERIAL",
    };
    return std::find(std::begin(kPrograms), std::end(kPrograms), name) != std::end(kPrograms);
}

// The first count characters of UTF-8 text.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    // No text has more characters than bytes, so a short one needs no counting.
    if (text.size() <= count) {
        return text;
    }
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. The cut falls
        // before the first byte of character count + 1, so none is split: "aéb", four bytes, with
        // a count of 2 gives the three bytes of "aé".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == count) {
            return text.substr(0, i);
        }
    }
    return text;
}

// %NAME% from the variables set so far, %% as %, %0 to %9 from the batch file's command
// line; a % without its closing one stays.
std::string ExpandVariables(const ConfigRun& run, const LineSource& source, std::string_view text) {
    // One pass from left to right; text put in for a variable is not searched for further % signs.
    std::string expanded;
    expanded.reserve(text.size());
    while (!text.empty()) {
        const std::size_t start = text.find('%');
        expanded += text.substr(0, start);
        if (start == std::string_view::npos) {
            break;
        }
        text.remove_prefix(start + 1);
        // One digit is taken, so "%10" is parameter 1 followed by "0". A parameter that was not
        // given becomes nothing, as do all of them in the autoexec. This test comes before the
        // search for a closing %, which a parameter does not have.
        if (!text.empty() && IsDecimalDigit(text.front())) {
            const auto index = static_cast<std::size_t>(text.front() - '0');
            expanded += index < source.parameters.size() ? source.parameters[index] : "";
            text.remove_prefix(1);
            continue;
        }
        const std::size_t end = text.find('%');
        if (end == std::string_view::npos) {
            expanded += '%';
            expanded += text;
            break;
        }
        if (end == 0) {
            // Names are stored in upper case, hence the conversion. An unknown name is dropped
            // together with its % signs.
            expanded += '%';
        } else if (const auto found =
                       run.config.variables.find(UpperCaseAscii(text.substr(0, end)));
                   found != run.config.variables.end()) {
            expanded += found->second;
        }
        text.remove_prefix(end + 1);
    }
    return expanded;
}

void RunSet(ConfigRun& run, const ShellLine& line, std::string_view rest) {
    rest = Trimmed(rest);
    const std::size_t equals = rest.find('=');
    // When an '=' was found the text is not empty, so front() may be called in the second test.
    if (equals == std::string_view::npos || rest.front() == '/') {
        return;  // shows variables, or a switch that the emulator's shell alone knows
    }
    // Blanks around the name go, but those after the '=' belong to the value: "SET KEL = X" sets
    // KEL to " X". Blanks at the end of the line were already trimmed above.
    const std::string name = UpperCaseAscii(Trimmed(rest.substr(0, equals)));
    if (!name.empty()) {
        SetVariable(run, line, name, rest.substr(equals + 1));
    }
}

void RunPath(ConfigRun& run, const ShellLine& line, std::string_view rest) {
    // The command word ends at '=', so "PATH=C:\KEL" arrives here as "=C:\KEL".
    if (!rest.empty() && rest.front() == '=') {
        rest.remove_prefix(1);
    }
    rest = Trimmed(rest);
    if (rest.empty()) {
        return;  // shows the PATH
    }
    // A lone ";" empties the PATH, which SetVariable keeps as set but empty.
    SetVariable(run, line, "PATH", rest == ";" ? std::string_view{} : rest);
}

// As DOS changes a drive's directory: to one that exists, else not at all; the current drive
// stays.
void RunChangeDirectory(ConfigRun& run, const ShellLine& line, std::string_view rest) {
    std::string argument(Trimmed(rest));
    std::erase(argument, '"');
    std::replace(argument.begin(), argument.end(), '/', '\\');
    DosView& view = run.config.view;
    char letter = view.current_drive;
    std::string_view path = argument;
    // A written drive letter selects whose directory changes: "cd d:\kel" on C: moves D: and
    // leaves C: current.
    if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
        letter = UpperCaseLetter(path[0]);
        path.remove_prefix(2);
    }
    DosDrive* drive = DriveOf(view, letter);
    // The pointer from DriveOf is used only after this test has shown that the drive is mounted.
    if (path.empty() || MappedDriveOf(view, letter) == nullptr) {
        return;  // shows the directory, or the drive is none of ours
    }
    // The change is tried on a copy, so a failing one leaves the run's view as it was; on success
    // only the directory is taken over.
    DosView probe = view;
    if (Failed(ChangeDirectory(probe, std::string{letter, ':'} + Utf8ToCp437(path)))) {
        return;
    }
    drive->current_directory = DriveOf(probe, letter)->current_directory;
    // Each successful change is recorded with its line as written and the directory that resulted,
    // drive letter included.
    run.config.directory_changes.push_back({{OriginOf(line), std::string(Trimmed(line.text))},
                                            std::string{letter, ':'} + drive->current_directory});
}

enum class CommandKind { kNotFound, kEmulatorProgram, kProgram, kBatchFile };

struct FoundCommand {
    CommandKind kind = CommandKind::kNotFound;
    std::string name;      // without its folder and extension: "MOUNT"
    std::string dos_path;  // of a file found on a mounted drive, in full
};

// The entries are converted to code page 437 because FindInFolder joins them with a command name
// already in that form.
std::vector<std::string> PathEntries(const ConfigRun& run) {
    std::vector<std::string> entries;
    const std::string configured = ConfiguredPath(run.config);
    for (const std::string_view entry : ListEntries(configured)) {
        entries.push_back(Utf8ToCp437(entry));
    }
    return entries;
}

// In one folder: NAME.COM, NAME.EXE, then NAME.BAT, or only the extension typed.
FoundCommand FindInFolder(const ConfigRun& run, const std::string& folder, const std::string& name,
                          const std::vector<std::string>& extensions) {
    const DosView& view = run.config.view;
    const char letter = folder.size() >= 2 && folder[1] == ':' ? folder[0] : view.current_drive;
    // A drive that is not mounted has no files to look through. On Z: the emulator's programs are
    // known by name, and only when .COM is the first extension allowed.
    if (MappedDriveOf(view, letter) == nullptr) {
        const bool own_program =
            letter == 'Z' && IsEmulatorProgram(name) && extensions.front() == ".COM";
        return {own_program ? CommandKind::kEmulatorProgram : CommandKind::kNotFound, name, {}};
    }
    // No separator goes after a ':', since "C:" with "KEL" must become "C:KEL", relative to that
    // drive's directory, while "C:\DOS" needs one.
    const bool separated = folder.empty() || folder.back() == '\\' || folder.back() == ':';
    for (const std::string& extension : extensions) {
        const std::string candidate = folder + (separated ? "" : "\\") + name + extension;
        if (!SearchFile(view, candidate, "").empty()) {
            const CommandKind kind =
                extension == ".BAT" ? CommandKind::kBatchFile : CommandKind::kProgram;
            // The full path is kept, so that the file can be read and named later without the
            // folder it was found through.
            return {kind, name, ExpandPath(view, candidate)};
        }
    }
    return {CommandKind::kNotFound, name, {}};
}

// As DOS finds the file that a command names: in the folder typed, else in the current
// directory and then along the PATH.
FoundCommand FindCommand(const ConfigRun& run, std::string_view word) {
    // The word is split into folder, name and extension: "c:\kel\run.bat" gives "C:\KEL\", "RUN"
    // and ".BAT". The folder keeps its last '\' or ':'.
    const std::string typed = UpperCaseAscii(Utf8ToCp437(word));
    const std::size_t folder_end = typed.find_last_of("\\:");
    const std::string folder =
        folder_end == std::string::npos ? std::string() : typed.substr(0, folder_end + 1);
    std::string name = typed.substr(folder.size());
    std::vector<std::string> extensions = {".COM", ".EXE", ".BAT"};
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
        const std::string extension = name.substr(dot);
        // Files with another extension cannot be started as commands, so "README.TXT" ends the
        // search at once.
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) {
            return {CommandKind::kNotFound, name, {}};
        }
        extensions = {extension};
        name.resize(dot);
    }
    // A typed folder is the only one searched. Without one, the empty first entry stands for the
    // current directory and the PATH follows it.
    std::vector<std::string> folders = {folder};
    if (folder.empty()) {
        const std::vector<std::string> entries = PathEntries(run);
        folders.insert(folders.end(), entries.begin(), entries.end());
    }
    for (const std::string& place : folders) {
        const FoundCommand found = FindInFolder(run, place, name, extensions);
        if (found.kind != CommandKind::kNotFound) {
            return found;
        }
    }
    // The emulator's programs are found even when the PATH does not name Z:. This comes after the
    // folders, so a MOUNT.COM in one of them is taken first.
    const bool own_program = IsEmulatorProgram(name) && (folder.empty() || folder[0] == 'Z');
    return {own_program ? CommandKind::kEmulatorProgram : CommandKind::kNotFound, name, {}};
}

void RunConfigCommand(ConfigRun& run, const ShellLine& line, std::string_view rest) {
    // Other arguments have no effect here, and a later -securemode replaces the origin noted by an
    // earlier one.
    for (const std::string& word : WordsOf(rest)) {
        if (LowerCaseAscii(word) == "-securemode") {
            run.secure_mode_origin = OriginOf(line);
        }
    }
}

// A batch file holds DOS text; its lines join the configuration's UTF-8 text with their
// blanks and line ends as they are.
std::string HostTextOfBatchFile(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const std::uint8_t byte : bytes) {
        // Bytes below 0x80 are copied unchanged, control characters included, so the line ends
        // survive for the splitting in RunBatchFile. The others become the UTF-8 form of their
        // code page 437 character.
        if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            AppendUtf8(text, Cp437Glyph(byte));
        }
    }
    return text;
}

// A batch file started without CALL takes the place of the lines after it, as in DOS; its
// lines are read one level deep.
void RunBatchFile(ConfigRun& run, const ShellLine& line, const FoundCommand& found,
                  std::string_view rest) {
    // Set before anything can fail: even a batch file that is not read replaces the lines after
    // it, so the early returns below must leave the run stopped.
    run.stopped = true;
    const std::string shown = Cp437ToUtf8(found.dos_path);
    if (line.source.depth > 0) {
        Warn(run, line, "the batch file " + shown + kNotFollowed);
        return;
    }
    // One byte more than the limit is asked for, so that a file too large can be told from one
    // that just fits: 1048576 bytes pass, 1048577 do not.
    const ByteImageRead read =
        ReadByteImage(run.config.view, found.dos_path, kBatchFileCapacity + 1);
    if (Failed(read.failure) || read.bytes.size() > kBatchFileCapacity) {
        const std::string reason =
            Failed(read.failure) ? read.failure.reason : "it is larger than 1 MiB";
        Warn(run, line,
             "the batch file " + shown + " cannot be read (" + reason +
                 "): the lines after it are not read, and the result may differ from the "
                 "emulator's");
        return;
    }
    Note(run, line,
         "the batch file " + shown +
             " takes the place of the lines after it, as in DOS; "
             "its lines are read instead");
    // The folder stays that of the calling line, so MOUNT -pr inside the batch file still starts
    // from the configuration file's folder. Depth 1 makes a further batch file end in the warning
    // above.
    LineSource batch{shown, line.source.folder, WordsOf(rest), 1};
    // The file itself becomes %0, which moves the arguments up: after "kel a b", %1 is "a" and %2
    // is "b".
    batch.parameters.insert(batch.parameters.begin(), shown);
    const std::string text = HostTextOfBatchFile(read.bytes);
    std::string_view lines = text;
    // Cleared so that the batch file's own lines can run. If one of them starts another batch
    // file, the nested call sets the flag again and the loop ends there.
    run.stopped = false;
    for (int number = 1; !lines.empty() && !run.stopped; ++number) {
        const std::size_t end = lines.find('\n');
        // The line refers to batch instead of copying it, and its text is a view into text above,
        // so both must live until the loop is done.
        RunShellLine(run, {batch, number, lines.substr(0, end)});
        lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 1);
    }
    // The last line may have left the flag cleared, but the caller's remaining lines must still
    // not run.
    run.stopped = true;
}

void RunFoundCommand(ConfigRun& run, const ShellLine& line, std::string_view word,
                     std::string_view rest) {
    const FoundCommand found = FindCommand(run, word);
    switch (found.kind) {
        case CommandKind::kEmulatorProgram:
            if (found.name == "MOUNT") {
                RunMount(run, line, rest);
            } else if (found.name == "IMGMOUNT") {
                RunImageMount(run, line, rest);
            } else if (found.name == "CONFIG") {
                RunConfigCommand(run, line, rest);
            }
            return;
        case CommandKind::kBatchFile:
            RunBatchFile(run, line, found, rest);
            return;
        case CommandKind::kNotFound:
            // An unknown command normally passes in silence, as it may be any program. One on a
            // drive that is not mounted might have been a batch file with effects, so it gets a
            // warning; Z: is left out because it is the emulator's own.
            if (word.size() >= 2 && word[1] == ':' &&
                MappedDriveOf(run.config.view, word[0]) == nullptr &&
                UpperCaseLetter(word[0]) != 'Z') {
                Warn(run, line,
                     std::string(word) + " is on a drive that kelconf has not mounted, so it" +
                         kNotFollowed);
            }
            return;
        // A program found on a mounted drive is not run, and the state stays as it is.
        case CommandKind::kProgram:
            return;
    }
}

// The command word ends at a blank, a tab, '/', '=' or '"', and at '.' or '\' when the
// text before them is an internal command: "cd..", "cd\kel", but "mount.com".
std::size_t CommandWordEnd(std::string_view line) {
    // Without a delimiter the search gives npos, which min turns into the length of the line.
    const std::size_t end = std::min(line.find_first_of(" \t/=\""), line.size());
    // Starting at 1 keeps the text before the mark from being empty. In "cd.." the '.' at 2
    // follows "CD", so the word ends there; in "mount.com" the text before the '.' is no internal
    // command and the word runs on to the end.
    for (std::size_t i = 1; i < end; ++i) {
        if ((line[i] == '.' || line[i] == '\\') &&
            IsInternalCommand(UpperCaseAscii(line.substr(0, i)))) {
            return i;
        }
    }
    return end;
}

// The command must not be empty, which RunShellLine ensures before it calls.
void RunCommand(ConfigRun& run, const ShellLine& line, std::string_view command) {
    if (command.front() == ':') {
        if (!command.starts_with("::")) {  // "::" is the batch files' comment
            Warn(run, line, "the label " + std::string(command) + kNotFollowed);
        }
        return;
    }
    // "c:" and "c:\" change the drive. DriveLetterOf also takes a bare "c", so the length test is
    // what leaves a one-letter command to the file search.
    const bool drive_line = command.size() == 2 || (command.size() == 3 && command[2] == '\\');
    if (const char letter = DriveLetterOf(command.substr(0, 2)); letter != 0 && drive_line) {
        // Changing to a drive that is not mounted leaves the current one in place, without a
        // warning.
        if (MappedDriveOf(run.config.view, letter) != nullptr) {
            run.config.view.current_drive = letter;
        }
        return;
    }
    const std::size_t word_end = CommandWordEnd(command);
    const std::string_view word = command.substr(0, word_end);
    const std::string_view rest = command.substr(word_end);
    const std::string name = UpperCaseAscii(word);
    // Internal names are tested first, so a file such as SET.COM on the PATH cannot take the place
    // of the command.
    if (!IsInternalCommand(name)) {
        RunFoundCommand(run, line, word, rest);
    } else if (name == "SET") {
        RunSet(run, line, rest);
    } else if (name == "PATH") {
        RunPath(run, line, rest);
    } else if (name == "CD" || name == "CHDIR") {
        // These could change which lines run, so they are reported; the internal commands not
        // named here pass in silence.
        RunChangeDirectory(run, line, rest);
    } else if (name == "IF" || name == "GOTO" || name == "CALL") {
        Warn(run, line, name + kNotFollowed);
    }
}

}  // namespace

// The result is a view into the text passed in and is valid only as long as that text is.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Only A to Z change, so the bytes of other UTF-8 characters stay intact.
std::string LowerCaseAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string OriginOf(const ShellLine& line) {
    return line.source.name + ":" + std::to_string(line.number);
}

void Warn(ConfigRun& run, const ShellLine& line, const std::string& text) {
    run.config.warnings.push_back(OriginOf(line) + ": " + text);
}

void Note(ConfigRun& run, const ShellLine& line, const std::string& text) {
    run.config.notes.push_back(OriginOf(line) + ": " + text);
}

void SetVariable(ConfigRun& run, const ShellLine& line, const std::string& name,
                 std::string_view value) {
    // The name is used as given, so callers pass it in upper case for ExpandVariables to find it.
    EmulatorConfig& config = run.config;
    value = FirstCharacters(value, kLineCapacity);
    // An empty value removes the variable. PATH is the exception: it stays with an empty value, so
    // that a PATH emptied on purpose differs from one that was never set.
    if (value.empty() && name != "PATH") {
        config.variables.erase(name);
    } else {
        config.variables[name].assign(value);
    }
    if (name == "PATH") {
        config.path_set = true;
        // A later line that sets the PATH replaces this, so it names the line whose value is in
        // force.
        config.path_line = {OriginOf(line), std::string(Trimmed(line.text))};
    }
}

void RunShellLine(ConfigRun& run, const ShellLine& line) {
    std::string_view text = Trimmed(line.text);
    // A single leading '@', which only turns off the echo of a line, is dropped.
    if (!text.empty() && text.front() == '@') {
        text = Trimmed(text.substr(1));
    }
    if (text.empty()) {
        return;
    }
    // Variables are expanded before the command word is cut off, so a variable may hold the
    // command itself. The string must outlive command, which is a view into it.
    const std::string expanded = ExpandVariables(run, line.source, text);
    const std::string_view command = Trimmed(expanded);
    // A line made only of unknown variables expands to nothing, and RunCommand needs at least one
    // character.
    if (!command.empty()) {
        RunCommand(run, line, command);
    }
}
