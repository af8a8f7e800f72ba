/*
 * Pins down, word for word, the lines that tell the user what a save did and why a file operation
 * failed. Two table-driven tests fill SaveNotes and IoFailure records in memory, pass them to
 * SaveNoteLines and FailureNoteLine, and compare the returned text exactly. The paths are plain
 * strings, and the tests create no files. The constants at the top are shared by many rows, so
 * rewording one changes what all of those rows expect.
 */
#include "app/run_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<PlacedFile> kWrittenInKel = {
    {"C:\\KEL\\KEL.COM", "/u/dos/KEL/KEL.COM"},
    {"C:\\KEL\\KEL.CFG", "/u/dos/KEL/kel.cfg"},  // a file keeps its host name's case
    {"C:\\KEL\\MAIN.KEL", "/u/dos/KEL/MAIN.KEL"},
};

// The drive letter and the host folder both differ from the set above, so a line that mixed up old
// and new places would not match. KEL.CFG must stay second, because a row below picks it by index
// as the file that lost an attribute.
const std::vector<PlacedFile> kWrittenInNew = {
    {"D:\\NEW\\KEL.COM", "/u/d/NEW/KEL.COM"},
    {"D:\\NEW\\KEL.CFG", "/u/d/NEW/KEL.CFG"},
    {"D:\\NEW\\MAIN.KEL", "/u/d/NEW/MAIN.KEL"},
};

// Three files in one folder share a single line: the names are joined with a comma and a final
// "and", and the folder follows once. Its DOS form keeps the closing backslash, while its host
// form has no closing slash.
const std::string kSavedInKel =
    "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in C:\\KEL\\ (/u/dos/KEL)";
const std::string kSavedInNew =
    "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in D:\\NEW\\ (/u/d/NEW)";
const std::string kStartsFromNew =
    "kelconf: KEL now starts from D:\\NEW\\ (/u/d/NEW), which the DOS PATH (or the emulator's "
    "autoexec) must name";
// Expected in every row with moved set and in none without it. It follows any advice on PATH and
// directory changes, so that the user edits first and rescans afterwards.
const std::string kRescan =
    "kelconf: an emulator that caches folder listings must rescan them first (in DOSBox: RESCAN)";

}  // namespace

// Taken together, the rows fix the order of the lines: saved, kept, lost attributes, erased, the
// new starting folder, edits, rescan, and last the launcher that still holds old settings. That
// last line is absent when launcher_found is empty, or when its DOS path is among the written or
// erased files. For example, C:\BIN\KEL.COM gets the line after a save in place, but not after a
// move that erased it.
TEST(SaveNoteLines, TellWhatWasWrittenMovedAndLeftBehind) {
    struct Case {
        const char* name;
        SaveNotes notes;
        // The whole expected output, one element for each line and without a newline, so a line
        // too many fails a row just as a missing one does.
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {.name = "in place",
         .notes = {.directory_dos = "C:\\KEL\\",
                   .directory_host = "/u/dos/KEL",
                   .written = kWrittenInKel,
                   .erased = {},
                   .moved = false,
                   .launcher_found = kWrittenInKel[0],
                   .kept = {},
                   .attributes_lost = {}},
         .lines = {kSavedInKel}},
        {.name = "the launcher came from another folder, which keeps the old settings",
         .notes = {.directory_dos = "C:\\KEL\\",
                   .directory_host = "/u/dos/KEL",
                   .written = kWrittenInKel,
                   .erased = {},
                   .moved = false,
                   .launcher_found = {"C:\\BIN\\KEL.COM", "/u/dos/BIN/KEL.COM"},
                   .kept = {},
                   .attributes_lost = {}},
         .lines = {kSavedInKel,
                   "kelconf: KEL.COM was found in C:\\BIN\\ (/u/dos/BIN), and the copy "
                   "there still holds the old settings"}},
        {.name = "a move erases the old files",
         .notes = {.directory_dos = "D:\\NEW\\",
                   .directory_host = "/u/d/NEW",
                   .written = kWrittenInNew,
                   .erased = {{"C:\\KEL\\KEL.COM", "/u/dos/KEL/KEL.COM"},
                              {"C:\\KEL\\MAIN.KEL", "/u/dos/KEL/MAIN.KEL"},
                              {"C:\\KEL\\KEL.CFG", "/u/dos/KEL/KEL.CFG"}},
                   .moved = true,
                   .launcher_found = {"C:\\KEL\\KEL.COM", "/u/dos/KEL/KEL.COM"},
                   .kept = {},
                   .attributes_lost = {}},
         .lines = {kSavedInNew,
                   "kelconf: erased the old KEL.COM, MAIN.KEL and KEL.CFG in C:\\KEL\\ "
                   "(/u/dos/KEL)",
                   kStartsFromNew, kRescan}},
        {.name = "a move erases a launcher from another folder, named by its own folder",
         .notes = {.directory_dos = "D:\\NEW\\",
                   .directory_host = "/u/d/NEW",
                   .written = kWrittenInNew,
                   .erased = {{"C:\\BIN\\KEL.COM", "/u/dos/BIN/KEL.COM"},
                              {"C:\\KEL\\MAIN.KEL", "/u/dos/KEL/MAIN.KEL"},
                              {"C:\\KEL\\KEL.CFG", "/u/dos/KEL/KEL.CFG"}},
                   .moved = true,
                   .launcher_found = {"C:\\BIN\\KEL.COM", "/u/dos/BIN/KEL.COM"},
                   .kept = {},
                   .attributes_lost = {}},
         .lines = {kSavedInNew, "kelconf: erased the old KEL.COM in C:\\BIN\\ (/u/dos/BIN)",
                   "kelconf: erased the old MAIN.KEL and KEL.CFG in C:\\KEL\\ (/u/dos/KEL)",
                   kStartsFromNew, kRescan}},
        {.name = "a move names what still names the old folder, before the rescan",
         .notes = {.directory_dos = "D:\\NEW\\",
                   .directory_host = "/u/d/NEW",
                   .written = kWrittenInNew,
                   .erased = {},
                   .moved = true,
                   .launcher_found = {},
                   .old_directories = {"C:\\KEL\\"},
                   .old_launcher_directory = "C:\\KEL\\",
                   .edits = {{MoveEditKind::kPath, "dosbox-staging.conf:28", "C:\\UTILS;C:\\KEL",
                              "C:\\KEL"},
                             {MoveEditKind::kPath, "--path", "c:\\kel\\", "c:\\kel\\"},
                             {MoveEditKind::kDirectoryChange, "C:\\AUTOEXEC.BAT:5", "cd %1",
                              "C:\\KEL"}}},
         .lines = {kSavedInNew, kStartsFromNew,
                   "kelconf: dosbox-staging.conf:28 sets PATH to C:\\UTILS;C:\\KEL: change "
                   "C:\\KEL to D:\\NEW",
                   "kelconf: --path sets PATH to c:\\kel\\: change c:\\kel\\ to D:\\NEW",
                   "kelconf: C:\\AUTOEXEC.BAT:5 cd %1 leads to C:\\KEL: change it to lead to "
                   "D:\\NEW",
                   kRescan}},
        {.name = "a move to the root of a drive",
         .notes = {.directory_dos = "E:\\",
                   .directory_host = "/mnt/e",
                   .written = {{"E:\\KEL.COM", "/mnt/e/KEL.COM"}},
                   .erased = {},
                   .moved = true,
                   .launcher_found = {},
                   .old_directories = {"C:\\KEL\\"},
                   .old_launcher_directory = "C:\\KEL\\",
                   .edits = {{MoveEditKind::kDirectoryChange, "dosbox.conf:9", "cd \\kel",
                              "C:\\KEL"}}},
         .lines = {"kelconf: saved KEL.COM in E:\\ (/mnt/e)",
                   "kelconf: KEL now starts from E:\\ (/mnt/e), which the DOS PATH (or the "
                   "emulator's autoexec) must name",
                   "kelconf: dosbox.conf:9 cd \\kel leads to C:\\KEL: change it to lead to E:\\",
                   kRescan}},
        {.name = "a move that erased nothing, such as one onto the same host folder",
         .notes = {.directory_dos = "D:\\NEW\\",
                   .directory_host = "/u/d/NEW",
                   .written = kWrittenInNew,
                   .erased = {},
                   .moved = true,
                   .launcher_found = {"C:\\KEL\\KEL.COM", "/u/d/NEW/KEL.COM"},
                   .kept = {},
                   .attributes_lost = {}},
         .lines = {kSavedInNew, kStartsFromNew, kRescan,
                   "kelconf: KEL.COM was found in C:\\KEL\\ (/u/d/NEW), and the copy there "
                   "still holds the old settings"}},
        {.name = "a move keeps old copies it cannot tell apart, and a file lost an attribute",
         .notes = {.directory_dos = "D:\\NEW\\",
                   .directory_host = "/u/d/NEW",
                   .written = kWrittenInNew,
                   .erased = {{"C:\\KEL\\KEL.COM", "/u/dos/KEL/KEL.COM"}},
                   .moved = true,
                   .launcher_found = {"C:\\KEL\\KEL.COM", "/u/dos/KEL/KEL.COM"},
                   .kept = {{{"C:\\KEL\\MAIN.KEL", "/u/dos/KEL/MAIN.KEL"}, OldCopyFate::kChanged},
                            {{"C:\\KEL\\KEL.CFG", "/u/dos/KEL/KEL.CFG"}, OldCopyFate::kUndecided}},
                   .attributes_lost = {{kWrittenInNew[1],
                                        "the file flags: Operation not permitted"}}},
         .lines = {kSavedInNew,
                   "kelconf: kept the old MAIN.KEL in C:\\KEL\\ (/u/dos/KEL): it changed after "
                   "kelconf read it",
                   "kelconf: kept the old KEL.CFG in C:\\KEL\\ (/u/dos/KEL): it holds the same "
                   "bytes as the new copy, and kelconf cannot tell that it is another file",
                   "kelconf: the new KEL.CFG in D:\\NEW\\ (/u/d/NEW) lacks the file flags: "
                   "Operation not permitted",
                   "kelconf: erased the old KEL.COM in C:\\KEL\\ (/u/dos/KEL)", kStartsFromNew,
                   kRescan}},
        {.name = "a root folder, and DOS text shown through its code page",
         .notes = {.directory_dos = "E:\\",
                   .directory_host = "/mnt/e",
                   .written = {{"E:\\KEL.COM", "/mnt/e/KEL.COM"}, {"E:\\CAF\x82\\KEL.CFG", ""}},
                   .erased = {},
                   .moved = false,
                   .launcher_found = {"E:\\KEL.COM", "/mnt/e/KEL.COM"},
                   .kept = {},
                   .attributes_lost = {}},
         .lines = {"kelconf: saved KEL.COM in E:\\ (/mnt/e)",
                   "kelconf: saved KEL.CFG in E:\\CAFé\\"}},
    };
    for (const Case& c : cases) {
        // Every row fails at the same EXPECT_EQ, so the trace is what tells which row it was. The
        // check is not fatal, and the remaining rows still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaveNoteLines(c.notes), c.lines);
    }
}

// The step picks the verb, and for opening and closing the service adds the direction: kOpen gives
// "for writing" with kWriteByteImage but "for reading" with kReadByteImage, and kClose gives
// "after writing" or "after reading". For a rename the file named is the target, not the new file
// that replaces it.
TEST(FailureNoteLine, NamesTheFileInBothFormsTheStepAndTheReason) {
    struct Case {
        FileService service;
        HostStep step;
        // When this is empty, as in the last row, the line ends after "for writing", with no colon
        // left hanging.
        std::string reason;
        std::string line;
    };
    // Must agree with dos_path and host_path in the record built in the loop below, because every
    // expected line in the table contains this text.
    const std::string main_kel = "C:\\KEL\\MAIN.KEL (/u/dos/KEL/MAIN.KEL)";
    const Case cases[] = {
        {.service = FileService::kWriteByteImage,
         .step = HostStep::kOpen,
         .reason = "Permission denied",
         .line = "kelconf: cannot open " + main_kel + " for writing: Permission denied"},
        {.service = FileService::kReadByteImage,
         .step = HostStep::kOpen,
         .reason = "it is read-only",
         .line = "kelconf: cannot open " + main_kel + " for reading: it is read-only"},
        {.service = FileService::kReadTextLines,
         .step = HostStep::kRead,
         .reason = "Input/output error",
         .line = "kelconf: cannot read " + main_kel + ": Input/output error"},
        {.service = FileService::kWriteTextLines,
         .step = HostStep::kWrite,
         .reason = "No space left on device",
         .line = "kelconf: cannot write " + main_kel + ": No space left on device"},
        {.service = FileService::kWriteByteImage,
         .step = HostStep::kFlush,
         .reason = "Input/output error",
         .line = "kelconf: cannot flush " + main_kel + " to disk: Input/output error"},
        {.service = FileService::kWriteByteImage,
         .step = HostStep::kClose,
         .reason = "Input/output error",
         .line = "kelconf: cannot close " + main_kel + " after writing: Input/output error"},
        {.service = FileService::kReadByteImage,
         .step = HostStep::kClose,
         .reason = "Input/output error",
         .line = "kelconf: cannot close " + main_kel + " after reading: Input/output error"},
        {.service = FileService::kWriteByteImage,
         .step = HostStep::kRename,
         .reason = "Permission denied",
         .line = "kelconf: cannot rename the new file over " + main_kel + ": Permission denied"},
        {.service = FileService::kWriteByteImage,
         .step = HostStep::kOpen,
         .reason = "",
         .line = "kelconf: cannot open " + main_kel + " for writing"},
    };
    for (const Case& c : cases) {
        // The rows have no name of their own, so the expected line identifies the one that failed.
        SCOPED_TRACE(c.line);
        // Only the service, step and reason vary between rows. The error number stays 5 even
        // beside reasons such as a full device, and no expected line shows it: the wording comes
        // from the reason text, not from the number.
        const IoFailure failure{.error_number = 5,
                                .location = "",
                                .service = c.service,
                                .step = c.step,
                                .dos_path = "C:\\KEL\\MAIN.KEL",
                                .host_path = "/u/dos/KEL/MAIN.KEL",
                                .reason = c.reason};
        EXPECT_EQ(FailureNoteLine(failure), c.line);
    }
    // A file on an unmapped drive has no host path to show. The location is filled in here, unlike
    // in the table, to check that it stays out of the line. In the DOS path, the byte \x80 is
    // directly followed by an escaped backslash, which ends the hex escape; a hex digit placed
    // there would become part of it.
    const IoFailure no_host{.error_number = 3,
                            .location = "0004:0001",
                            .service = FileService::kWriteTextLines,
                            .step = HostStep::kOpen,
                            .dos_path = "E:\\\x80\\KEL.CFG",
                            .host_path = "",
                            .reason = "its drive is not mapped"};
    // With no host path the parentheses vanish altogether instead of standing empty, and the DOS
    // byte 0x80 comes out as the readable letter Ç.
    EXPECT_EQ(FailureNoteLine(no_host),
              "kelconf: cannot open E:\\Ç\\KEL.CFG for writing: its drive is not mapped");
}
