/*
 * Carries out what maps and unmaps drives: the MOUNT and IMGMOUNT lines and the emulator's
 * automount folders, all on the view in the run's configuration. ParseMountArguments sorts a line
 * into places and switches; RunMount and RunImageMount then test it step by step, and the first
 * test that fails ends the line, mostly with a warning. Both commands hand an image file to
 * MountImageFile. A letter that is mapped keeps its mapping until it is unmounted, so the order of
 * calls decides which of two mounts wins.
 */
#include "app/emulator_config_mount.h"

#include <algorithm>
#include <system_error>

#include "app/home_folder.h"
#include "app/image_drives.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_text.h"
#include "platform/host/host_files.h"
#include "platform/host/host_text_file.h"
#include "platform/plain_text.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDriveSettingsCapacity = std::size_t{64} << 10;

// Blanks split the arguments; a double quote toggles quoting and is dropped.
std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> arguments;
    std::string argument;
    bool quoted = false;
    // Tells an empty quoted argument from no argument at all: c "" gives two arguments, the second
    // empty, while a run of blanks gives none.
    bool started = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            started = true;
        } else if (IsBlank(c) && !quoted) {
            if (started) {
                arguments.push_back(argument);
            }
            argument.clear();
            started = false;
        } else {
            argument += c;
            started = true;
        }
    }
    // The last argument has no blank after it to end it. A quote left open runs to the end of the
    // text and still counts.
    if (started) {
        arguments.push_back(argument);
    }
    return arguments;
}

// The overload with an error code does not throw on a file system error, so a path that cannot be
// examined counts as no folder.
bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// "drives/.." ends in a separator, which the folder does not keep.
fs::path NormalFolder(const fs::path& path) {
    // "/e/drives/.." becomes "/e/", which has no file name, and so "/e". The root itself also has
    // no file name but must stay as it is.
    fs::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

void NoteRelativeFolders(ConfigRun& run, const ShellLine& line, const fs::path& base,
                         bool relative_to_file) {
    // The note is given once for each pair of file name and base folder, however many relative
    // mounts follow; insert reports false for a pair seen before.
    if (!run.noted_bases.insert(line.source.name + '\n' + HostPathText(base)).second) {
        return;
    }
    const std::string folder = HostPathText(base);
    if (relative_to_file) {
        Note(run, line,
             "a relative MOUNT -pr folder is taken from the folder of the "
             "configuration file, " +
                 folder);
    } else if (run.host.emulator_folder_given) {
        Note(run, line, "a relative MOUNT folder is taken from " + folder + ", the --emulator-dir");
    } else {
        Note(run, line,
             "a relative MOUNT folder is taken from the working directory, " + folder +
                 ", as the emulator takes it from the folder it starts in; --emulator-dir DIR "
                 "names that folder");
    }
}

void Mount(ConfigRun& run, const DriveMapping& mapping) {
    MapDrive(run.config.view, mapping);
}

// Clears the letter's whole entry, so that a later MOUNT can take it again. A letter without an
// entry is no error and gives no warning.
void Unmount(ConfigRun& run, char letter) {
    DosView& view = run.config.view;
    if (DosDrive* drive = DriveOf(view, letter); drive != nullptr) {
        *drive = DosDrive{};
    }
    if (view.current_drive == letter) {
        view.current_drive = 'Z';  // as the emulators do
    }
}

// Why a written folder mounts nothing; empty when it may be mounted.
std::string WrongFolder(const std::string& written) {
    // The texts are the end of a sentence that the caller begins with "the folder of drive C:" or
    // "the image of drive C:".
    if (written.empty()) {
        return "is empty";
    }
    if (written.find('\0') != std::string::npos) {
        return "holds a NUL byte";
    }
    return {};
}

void SkipMissingFolder(ConfigRun& run, const ShellLine& line, const MountArguments& mount,
                       const std::string& written, const std::string& drive,
                       const std::string& folder) {
    std::string text =
        "MOUNT is skipped: the folder of drive " + drive + " is no folder: " + folder;
    const fs::path typed =
        HostPathOfText(ExpandHomeFolder(written, run.host.home, run.host.home_of_user));
    // Only a hint is sought here and nothing is mounted. A folder typed in full, or one already
    // taken from the file's folder by -pr, has no second place to look in.
    if (typed.is_relative() && !mount.relative_to_file) {
        const fs::path beside_file = NormalFolder(line.source.folder / typed);
        if (IsFolder(beside_file) && HostPathText(beside_file) != folder) {
            text += "; from the folder of the configuration file it is " +
                    HostPathText(beside_file) +
                    ": if the emulator starts there, give --emulator-dir " +
                    HostPathText(line.source.folder);
        }
    }
    Warn(run, line, text);
}

// True means that the warning is already given and the caller has only to return. A filled
// secure_mode_origin is itself the sign that secure mode is on.
bool RefusedInSecureMode(ConfigRun& run, const ShellLine& line, const std::string& command) {
    if (run.secure_mode_origin.empty()) {
        return false;
    }
    Warn(run, line,
         command + " is refused, as the emulator refuses it after CONFIG -securemode (" +
             run.secure_mode_origin + ")");
    return true;
}

// The [drive] settings of drives/L.conf: read-only, the type, and another letter.
struct DriveSettings {
    bool read_only = false;
    std::string type = "dir";
    char letter = 0;  // 0: the folder's own
};

DriveSettings ReadDriveSettings(ConfigRun& run, const fs::path& file) {
    DriveSettings settings;
    const HostTextRead read = ReadHostTextFile(file, kDriveSettingsCapacity);
    // A file that cannot be read, which includes a missing one, leaves the defaults: a writable
    // "dir" drive under the folder's own letter.
    if (!read.done) {
        return settings;
    }
    const LineSource source{HostPathText(file), file.parent_path(), {}, 0};
    std::string_view text = read.text;
    // The count goes up in the loop header, so that comments, headers and blank lines passed over
    // by continue still count and warnings name the right line.
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || line.front() == '[' || equals == line.npos) {
            continue;
        }
        const std::string key = LowerCaseAscii(std::string(Trimmed(line.substr(0, equals))));
        const std::string value = LowerCaseAscii(std::string(Trimmed(line.substr(equals + 1))));
        if (key == "readonly") {
            // Each setting overwrites the one before, so the last line wins; a value not listed
            // here turns read-only off again.
            settings.read_only = value == "true" || value == "on" || value == "yes" || value == "1";
        } else if (key == "type") {
            settings.type = value;
        } else if (key == "override_drive") {
            // Text that is no drive letter gives 0, which keeps the folder's own letter.
            settings.letter = DriveLetterOf(value);
        } else if (key != "label" && key != "verbose" && !value.empty()) {
            Warn(run, {source, number, line}, key + kNotFollowed);
        }
    }
    return settings;
}

// drives/c, else drives/C.
fs::path AutomountFolder(const fs::path& drives, char letter) {
    const fs::path lower = drives / std::string(1, letter);
    // When neither spelling exists, the upper-case path comes back all the same, so the caller
    // must test it.
    return IsFolder(lower) ? lower : drives / std::string(1, UpperCaseLetter(letter));
}

bool IsRegularFile(const std::string& file) {
    std::error_code error;
    return fs::is_regular_file(HostPathOfText(file), error);
}

// CD images hold ISO 9660, never a FAT file system.
bool IsCdImage(const std::string& written) {
    // Goes by the last extension alone, in any case, without opening the file: "GAME.CUE" is a CD
    // image.
    const std::string extension = LowerCaseAscii(HostPathText(HostPathOfText(written).extension()));
    for (const char* cd : {".iso", ".cue", ".ccd", ".chd", ".mds", ".mdf", ".nrg", ".toc"}) {
        if (extension == cd) {
            return true;
        }
    }
    return false;
}

// The value of a switch taken with its value ("-fs fat"), in lower case; empty without it.
std::string SwitchValue(const MountArguments& mount, std::string_view name) {
    for (const std::string& given : mount.switches) {
        // ParseMountArguments stores such a switch as "-fs fat". The length test keeps the index
        // in range, and the blank keeps "-o" from matching a longer switch. The first match is the
        // one used.
        if (given.size() > name.size() && given.starts_with(name) && given[name.size()] == ' ') {
            return LowerCaseAscii(given.substr(name.size() + 1));
        }
    }
    return {};
}

// -o partidx=N; the first FAT partition without it.
int PartitionIndexOf(const MountArguments& mount) {
    const std::string options = SwitchValue(mount, "-o");
    const std::size_t at = options.find("partidx=");
    if (at == std::string::npos) {
        return kFirstFatPartition;
    }
    // For "partidx=2,x" at is 0 and the comma stands at 9, so 9 - 0 - 8 = 1 digit is taken.
    // Without a comma the count is huge and substr stops at the end of the text.
    const std::string digits = options.substr(at + 8, options.find(',', at) - at - 8);
    // Three digits at most keep std::stoi within range; anything else falls back to the first FAT
    // partition, without a warning.
    return IsDecimalNumber(digits) && digits.size() <= 3 ? std::stoi(digits) : kFirstFatPartition;
}

// Why an IMGMOUNT maps no drive that kelconf reads; empty when it may.
std::string ImageMountSkipped(ConfigRun& run, const MountArguments& mount, char letter) {
    const std::string drive = std::string{letter, ':'};
    if (mount.type == "iso" || mount.type == "cdrom") {
        return "IMGMOUNT -t " + mount.type + " is skipped: drive " + drive +
               " is a CD-ROM, which holds no FAT file system";
    }
    const std::string file_system = SwitchValue(mount, "-fs");
    if (!file_system.empty() && file_system != "fat") {
        return "IMGMOUNT -fs " + file_system + " is skipped: drive " + drive +
               " then holds no FAT file system that DOS reads";
    }
    if (MappedDriveOf(run.config.view, letter) != nullptr) {
        return "IMGMOUNT is skipped: drive " + drive + " is mounted already";
    }
    // The caller must have made sure of a second place, since it is read here without a test.
    if (const std::string wrong = WrongFolder(mount.places[1]); !wrong.empty()) {
        return "IMGMOUNT is skipped: the image of drive " + drive + " " + wrong;
    }
    if (IsCdImage(mount.places[1])) {
        return "IMGMOUNT is skipped: drive " + drive + " is a CD image, " + mount.places[1];
    }
    return {};
}

// A --partition that the image lacks is the options' fault; an image that is none is
// skipped, as the emulator skips it; one that cannot be used now stops the run.
void MountImageFile(ConfigRun& run, const ShellLine& line, const char* command, char letter,
                    const std::string& file, bool read_only, int partition) {
    DriveMapping mapping{letter, {}, read_only, OriginOf(line)};
    mapping.image = file;
    const ImageDriveOpening opening =
        OpenDriveImage(mapping, PartitionFor(run.host.partitions, letter, partition));
    // Both texts are shown whatever the verdict is, so they can stand before the line that says
    // the image is skipped.
    for (const std::string* said : {&opening.note, &opening.warning}) {
        if (!said->empty()) {
            Warn(run, line, *said);
        }
    }
    switch (VerdictOf(opening, run.host.partitions, letter)) {
        case ImageVerdict::kPartitionOptionWrong:
            run.config.usage_error = "--partition: " + opening.message;
            break;
        case ImageVerdict::kNotUsable:
            Warn(run, line, std::string(command) + " is skipped: " + opening.message);
            break;
        case ImageVerdict::kRefused:
            // The first refusal is kept, with the line that caused it; later ones do not replace
            // it.
            if (run.config.image_refusal.empty()) {
                run.config.image_refusal = OriginOf(line) + ": " + opening.message;
            }
            break;
        case ImageVerdict::kMapped:
            // This verdict alone maps the drive; after the other three the letter stays as it was.
            Mount(run, mapping);
            break;
    }
}

}  // namespace

// The switches that take a value must be given in lower case, as each argument is lowered before
// it is compared. The line c ~/Kel -t cdrom gives the places "c" and "~/Kel" and the type "cdrom".
MountArguments ParseMountArguments(std::string_view rest,
                                   std::initializer_list<std::string_view> switches_with_value) {
    const std::vector<std::string> arguments = SplitArguments(rest);
    MountArguments mount;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string argument = LowerCaseAscii(arguments[i]);
        if (argument.empty() || argument.front() != '-') {
            // A place keeps its case, since host names may depend on it. An empty argument is kept
            // as a place too, so that the caller can refuse it by name.
            mount.places.push_back(arguments[i]);
            continue;
        }
        // A switch that stands last has no value to take; it then counts as given without one.
        const bool has_value = std::find(switches_with_value.begin(), switches_with_value.end(),
                                         argument) != switches_with_value.end() &&
                               i + 1 < arguments.size();
        const std::string value = has_value ? arguments[++i] : std::string();
        if (argument == "-t") {
            mount.type = LowerCaseAscii(value);
        } else if (argument == "-u") {
            mount.unmount = true;
        } else if (argument == "-ro") {
            mount.read_only = true;
        } else if (argument == "-pr") {
            mount.relative_to_file = true;
        } else {
            mount.switches.push_back(has_value ? argument + " " + value : argument);
        }
    }
    return mount;
}

// Takes "c" and "C:" alike and gives 'C'; longer text such as "C:\" gives 0, which callers read as
// no drive letter.
char DriveLetterOf(std::string_view text) {
    if ((text.size() == 1 || (text.size() == 2 && text[1] == ':')) && IsAsciiLetter(text[0])) {
        return UpperCaseLetter(text[0]);
    }
    return 0;
}

std::string HostFolderOf(ConfigRun& run, const ShellLine& line, const MountArguments& mount,
                         const std::string& written) {
    // The home folder is put in before the test for a relative path, as "~/kel" would otherwise be
    // taken from the base folder. The result is worked out from the text, so callers must still
    // test that it exists.
    fs::path path = HostPathOfText(ExpandHomeFolder(written, run.host.home, run.host.home_of_user));
    if (path.is_relative()) {
        const fs::path& base =
            mount.relative_to_file ? line.source.folder : run.host.emulator_folder;
        NoteRelativeFolders(run, line, base, mount.relative_to_file);
        path = base / path;
    }
    return HostPathText(NormalFolder(path));
}

void RunMount(ConfigRun& run, const ShellLine& line, std::string_view rest) {
    // A switch missing from this list would leave its value among the places, where it could be
    // taken for the drive or the folder.
    const MountArguments mount =
        ParseMountArguments(rest, {"-t", "-label", "-size", "-freesize", "-usecd"});
    if (mount.places.empty() || RefusedInSecureMode(run, line, "MOUNT")) {
        return;  // without arguments, MOUNT lists the drives
    }
    const char letter = DriveLetterOf(mount.places[0]);
    if (letter == 0) {
        Warn(run, line, "MOUNT is skipped: '" + mount.places[0] + "' is no drive letter");
        return;
    }
    // Comes before the count of places, because -u needs the letter alone.
    if (mount.unmount) {
        Unmount(run, letter);
        return;
    }
    if (mount.places.size() < 2) {
        return;  // shows the usage
    }
    const std::string drive = std::string(1, letter) + ":";
    if (mount.type == "overlay") {
        Warn(run, line,
             "MOUNT -t overlay is skipped: an overlay lies over drive " + drive +
                 " and maps no drive of its own");
        return;
    }
    // Tested before the folder is looked at, so a second mount of a letter gives this one warning
    // and no note about relative folders.
    if (MappedDriveOf(run.config.view, letter) != nullptr) {
        Warn(run, line, "MOUNT is skipped: drive " + drive + " is mounted already");
        return;
    }
    const std::string& written = mount.places[1];
    if (const std::string wrong = WrongFolder(written); !wrong.empty()) {
        Warn(run, line, "MOUNT is skipped: the folder of drive " + drive + " " + wrong);
        return;
    }
    const std::string folder = HostFolderOf(run, line, mount, written);
    // MOUNT of a file is a mount of a disk image. The line has no partidx here, so the first FAT
    // partition is asked for unless --partition chooses another.
    if (IsRegularFile(folder)) {
        MountImageFile(run, line, "MOUNT", letter, folder, mount.read_only, kFirstFatPartition);
        return;
    }
    if (!IsFolder(HostPathOfText(folder))) {
        SkipMissingFolder(run, line, mount, written, drive, folder);
        return;
    }
    const bool read_only = mount.read_only || mount.type == "cdrom";
    Mount(run, {letter, folder, read_only, OriginOf(line)});
}

void RunImageMount(ConfigRun& run, const ShellLine& line, std::string_view rest) {
    // -fs and -o are not read by the parser itself; they stay in the switches, where SwitchValue
    // finds them.
    const MountArguments mount =
        ParseMountArguments(rest, {"-t", "-fs", "-size", "-o", "-ide", "-label"});
    if (mount.places.empty() || RefusedInSecureMode(run, line, "IMGMOUNT")) {
        return;  // without arguments, IMGMOUNT shows its usage
    }
    // "2": the BIOS number of a hard disk or floppy that the emulator boots from.
    if (IsDecimalNumber(mount.places[0])) {
        Warn(run, line,
             "IMGMOUNT " + mount.places[0] +
                 " is skipped: a drive number mounts a disk to boot from, not a DOS drive");
        return;
    }
    const char letter = DriveLetterOf(mount.places[0]);
    if (letter == 0) {
        Warn(run, line, "IMGMOUNT is skipped: '" + mount.places[0] + "' is no drive letter");
        return;
    }
    // Unmounting skips the image tests below, which would refuse a letter that is already mounted.
    if (mount.unmount) {
        Unmount(run, letter);
        return;
    }
    if (mount.places.size() < 2) {
        return;
    }
    const std::string skipped = ImageMountSkipped(run, mount, letter);
    if (!skipped.empty()) {
        Warn(run, line, skipped);
        return;
    }
    // The first place is the letter, so four places mean three images.
    if (mount.places.size() > 2) {
        Warn(run, line,
             "IMGMOUNT gives drive " + std::string{letter, ':'} + " " +
                 std::to_string(mount.places.size() - 1) +
                 " images to swap: kelconf reads only the first, " + mount.places[1]);
    }
    const std::string file = HostFolderOf(run, line, mount, mount.places[1]);
    if (!IsRegularFile(file)) {
        Warn(run, line,
             "IMGMOUNT is skipped: the image of drive " + std::string{letter, ':'} +
                 " is no file: " + file);
        return;
    }
    MountImageFile(run, line, "IMGMOUNT", letter, file, mount.read_only, PartitionIndexOf(mount));
}

void MountAutomountFolders(ConfigRun& run) {
    const fs::path drives = run.host.emulator_folder / "drives";
    if (!IsFolder(drives)) {
        return;
    }
    // Stops at 'y', because Z is the emulator's own drive.
    for (char letter = 'a'; letter < 'z'; ++letter) {
        const fs::path folder = AutomountFolder(drives, letter);
        if (!IsFolder(folder)) {
            continue;
        }
        fs::path settings_file = folder;
        // Adds to the name instead of going down a level: the settings of drives/c are in
        // drives/c.conf, beside the folder.
        settings_file += ".conf";
        const DriveSettings settings = ReadDriveSettings(run, settings_file);
        // With override_drive = e in drives/c.conf, the folder drives/c becomes drive E:.
        const char target = settings.letter != 0 ? settings.letter : UpperCaseLetter(letter);
        const std::string shown = HostPathText(NormalFolder(folder));
        const std::string drive = std::string{target, ':'};
        if (settings.type == "overlay") {
            run.config.warnings.push_back(shown + ": the automount of drive " + drive +
                                          " is skipped: an overlay maps no drive of its own");
            continue;
        }
        // Folders are taken in the order of their own letters, so drives/c moved to E: comes
        // before drives/e, which is then skipped.
        if (MappedDriveOf(run.config.view, target) != nullptr) {
            run.config.warnings.push_back(shown + ": the automount of drive " + drive +
                                          " is skipped: the drive is mounted already");
            continue;
        }
        Mount(run, {target, shown, settings.read_only || settings.type == "cdrom", "automount"});
        run.config.notes.push_back("drive " + drive + " is " + shown +
                                   ", as the emulator's automount mounts it ([dosbox] "
                                   "automount = false turns it off)");
    }
}
