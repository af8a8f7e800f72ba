/*
 * Checks a DosView against real host folders: path expansion, current directories, file search,
 * name matching, and the making, erasing and locking of entries. The tests fill a TempDrive with
 * host files and folders, pass its view to the functions under test, then compare the DOS-side
 * answer with the host's state. The view carries state from call to call, since ChangeDirectory
 * alters both the current drive and that drive's directory, and later relative paths start there.
 * The order of calls within a test therefore matters.
 */
#include "platform/dos/dos_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos/dos_file_images.h"
#include "platform/dos/folder_drive.h"
#include "platform/host/host_files.h"
#include "support/host_file_checks.h"
#include "support/host_skips.h"
#include "support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// Gives the view's own record by reference, so a test can set a field in place. The letter must be
// upper case: 'D' gives index 3, while 'd' would give 35.
DosDrive& DriveRecord(DosView& view, char letter) {
    return view.drives[static_cast<std::size_t>(letter - 'A')];
}

void MakeReadOnly(const fs::path& path) {
    // The remove option takes away just the three write bits and leaves the rest of the mode.
    // Without it the call would replace the mode, leaving a file that could be written but not
    // read.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

}  // namespace

// None of the folders named in the cases exist on the host, so a passing case shows that expansion
// works on the text and the stored directories alone.
TEST(ExpandPath, ResolvesDotsDrivesAndCaseAsText) {
    struct Case {
        const char* typed;
        const char* expanded;
    };
    // From \KEL\WORK, "..\x" drops WORK and gives C:\KEL\X. With three ".." the first two use up
    // both levels and the third stays at the root, which gives C:\X.
    const Case cases[] = {
        {"c:\\games\\..\\bin", "C:\\BIN"},
        {"C:\\TOOLS\\.", "C:\\TOOLS"},
        {"C:\\..\\..", "C:\\"},  // never above the root
        {"C:\\KEL\\", "C:\\KEL"},
        {"C:\\a\\\\b", "C:\\A\\B"},
        {"main.kel", "C:\\KEL\\WORK\\MAIN.KEL"},
        {"..\\x", "C:\\KEL\\X"},
        {"..\\..\\..\\x", "C:\\X"},
        {"\\x", "C:\\X"},
        {"", "C:\\KEL\\WORK"},
        {".", "C:\\KEL\\WORK"},
        {"d:foo", "D:\\DATA\\FOO"},  // relative to D's own directory
        {"D:", "D:\\DATA"},
        {"d:..", "D:\\"},
        {"D:\\", "D:\\"},
        {"e:x\\y", "E:\\X\\Y"},                  // an unmapped drive still gives the text
        {"\\:..\\x", "\\:\\X"},                  // and so does a drive that is no letter
        {"c:\\caf\xe9.txt", "C:\\CAF\xe9.TXT"},  // ASCII letters only
        {"C:\\Long Name.text", "C:\\LONG NAME.TEXT"},
    };
    TempDrive drive('C');
    drive.AddDrive('D');
    // The directories are set in the records because ChangeDirectory would refuse folders that are
    // not there. The stored form has a leading backslash and no drive letter. C stays the current
    // drive, so names without a letter expand onto it.
    DriveRecord(drive.view(), 'C').current_directory = "\\KEL\\WORK";
    DriveRecord(drive.view(), 'D').current_directory = "\\DATA";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ExpandPath(drive.view(), c.typed), c.expanded);
    }
}

TEST(CurrentDirectory, HasNoTrailingBackslashExceptAtTheRoot) {
    TempDrive drive('C');
    EXPECT_EQ(CurrentDirectory(drive.view()), "C:\\");
    drive.MakeFolder("C:\\KEL\\WORK");
    // The typed path is in lower case and ends in a backslash; the directory kept from it has
    // neither.
    ASSERT_EQ(ChangeDirectory(drive.view(), "c:\\kel\\work\\"), 0);
    EXPECT_EQ(CurrentDirectory(drive.view()), "C:\\KEL\\WORK");
}

// A value of 300 characters comes back as its first 255, whichever case the name is asked in.
// COMSPEC, which the test never sets, gives an empty string.
TEST(GetEnvironment, GivesPathInAnyCaseCutTo255) {
    TempDrive drive('C');
    drive.view().path_variable = std::string(300, 'x');
    EXPECT_EQ(GetEnvironment(drive.view(), "PATH"), std::string(255, 'x'));
    EXPECT_EQ(GetEnvironment(drive.view(), "path"), std::string(255, 'x'));
    EXPECT_EQ(GetEnvironment(drive.view(), "COMSPEC"), "");
}

TEST(ChangeDirectory, EachDriveKeepsItsOwnDirectory) {
    TempDrive drive('C');
    drive.AddDrive('D');
    drive.MakeFolder("C:\\kel\\work");  // host names in lower case
    drive.MakeFolder("D:\\DATA");
    DosView& view = drive.view();

    // A path without a letter starts from the current drive, here C at its root, and finds the
    // lower-case host folders.
    EXPECT_EQ(ChangeDirectory(view, "kel\\work"), 0);
    EXPECT_EQ(ChangeDirectory(view, "D:\\DATA"), 0);
    EXPECT_EQ(CurrentDirectory(view), "D:\\DATA");
    // A bare drive letter selects the drive and leaves its directory alone, so C comes back at
    // \KEL\WORK, where it was left before D was chosen.
    EXPECT_EQ(ChangeDirectory(view, "C:"), 0);
    EXPECT_EQ(CurrentDirectory(view), "C:\\KEL\\WORK");
    EXPECT_EQ(ChangeDirectory(view, "d:"), 0);
    EXPECT_EQ(CurrentDirectory(view), "D:\\DATA");
    EXPECT_EQ(ChangeDirectory(view, ".."), 0);
    EXPECT_EQ(CurrentDirectory(view), "D:\\");
    // Switches from D to C and climbs in one call. C stands two levels deep, so the third ".." has
    // nothing left to drop and the result is the root.
    EXPECT_EQ(ChangeDirectory(view, "C:..\\..\\.."), 0);
    EXPECT_EQ(CurrentDirectory(view), "C:\\");
}

TEST(ChangeDirectory, FailureKeepsTheDriveChange) {
    TempDrive drive('C');
    drive.AddDrive('D');
    drive.MakeFolder("C:\\KEL");
    drive.WriteFile("D:\\FILE.TXT", "x");
    DosView& view = drive.view();
    ASSERT_EQ(ChangeDirectory(view, "C:\\KEL"), 0);

    // The letter takes effect even though the folder is missing: the call gives 3, yet D is now
    // current, still at its root. Code that changes directory and fails must not assume that it is
    // on the old drive.
    EXPECT_EQ(ChangeDirectory(view, "D:\\NOWHERE"), 3);
    EXPECT_EQ(CurrentDirectory(view), "D:\\");
    // The same rule in the other direction: C becomes current again and keeps \KEL, because a
    // failed change leaves the drive's directory as it was.
    EXPECT_EQ(ChangeDirectory(view, "C:\\KEL\\MISSING"), 3);
    EXPECT_EQ(CurrentDirectory(view), "C:\\KEL");
    EXPECT_EQ(ChangeDirectory(view, "D:\\FILE.TXT"), 3);  // a file is no folder
    EXPECT_EQ(CurrentDirectory(view), "D:\\");
}

TEST(ChangeDirectory, UnmappedDriveGives15AndEmptyPathDoesNothing) {
    TempDrive drive('C');
    drive.MakeFolder("C:\\KEL");
    DosView& view = drive.view();
    ASSERT_EQ(ChangeDirectory(view, "C:\\KEL"), 0);
    // An unmapped letter is refused before the current drive changes, unlike a missing folder on a
    // mapped drive. The last check shows C:\KEL still current after both refusals.
    EXPECT_EQ(ChangeDirectory(view, "E:"), 15);
    EXPECT_EQ(ChangeDirectory(view, "e:\\KEL"), 15);
    EXPECT_EQ(ChangeDirectory(view, ""), 0);
    EXPECT_EQ(CurrentDirectory(view), "C:\\KEL");
}

TEST(TakeHostWorkingDirectory, TakesTheDeepestDriveHoldingIt) {
    TempDrive drive('C');
    const fs::path root = drive.Root('C');
    fs::create_directories(root / "Sub" / "Work");
    fs::create_directories(root / "Kel" / "Work");
    // D's root lies inside C's, so a folder below Sub can be named through either drive. The
    // letter is given in lower case and still maps D.
    MapDrive(drive.view(), FolderDrive('d', root / "Sub"));
    DosView& view = drive.view();

    // Both C:\SUB\WORK and D:\WORK would name this folder; D wins because its root is the deeper
    // one.
    EXPECT_TRUE(TakeHostWorkingDirectory(view, root / "Sub" / "Work"));
    EXPECT_EQ(CurrentDirectory(view), "D:\\WORK");
    TakeHostWorkingDirectory(view, root / "Kel" / "Work");
    EXPECT_EQ(CurrentDirectory(view), "C:\\KEL\\WORK");
    EXPECT_EQ(DriveRecord(view, 'D').current_directory, "\\WORK");  // D keeps its own
    // A drive's root counts as held by that drive, so D is chosen again and its kept \WORK gives
    // way to the root.
    TakeHostWorkingDirectory(view, root / "Sub");
    EXPECT_EQ(CurrentDirectory(view), "D:\\");
}

TEST(TakeHostWorkingDirectory, OutsideEveryDriveTakesTheLowestLetterAtItsRoot) {
    TempDrive drive('F');
    drive.AddDrive('D');
    const fs::path root = drive.Root('F');
    fs::create_directories(root / "My Work" / "Inner");
    fs::create_directories(root / "LONGFOLDER" / "X");
    fs::create_directories(root / "KelFiles" / "X");
    DosView& view = drive.view();
    // A directory other than the root is planted, so that the next check can tell a reset to the
    // root from a directory merely left alone.
    DriveRecord(view, 'D').current_directory = "\\OLD";

    // False reports that no drive holds the folder. The view still ends in a definite place, D
    // being lower than F.
    EXPECT_FALSE(TakeHostWorkingDirectory(view, fs::temp_directory_path()));
    EXPECT_EQ(CurrentDirectory(view), "D:\\");
    // The folder does lie below F's root, but the space in "My Work" leaves it without a DOS path,
    // so it is handled as if it were outside.
    TakeHostWorkingDirectory(view, root / "My Work" / "Inner");  // below no DOS name
    EXPECT_EQ(CurrentDirectory(view), "D:\\");
    TakeHostWorkingDirectory(view, root / "LONGFOLDER" / "X");  // ten letters are no DOS name
    EXPECT_EQ(CurrentDirectory(view), "D:\\");
    // "KelFiles" has exactly eight letters, the most a DOS name may have before the dot, so this
    // path can be taken on F.
    TakeHostWorkingDirectory(view, root / "KelFiles" / "X");
    EXPECT_EQ(CurrentDirectory(view), "F:\\KELFILES\\X");
}

TEST(TakeHostWorkingDirectory, DeeperDriveServesBelowAnInvalidName) {
    TempDrive drive('C');
    const fs::path root = drive.Root('C');
    fs::create_directories(root / "My Work" / "Inner");
    // C cannot name "My Work", but E starts at that folder, so just "Inner" has to be a DOS name.
    // A search that gave up on the unusable name would miss E.
    MapDrive(drive.view(), FolderDrive('E', root / "My Work"));
    TakeHostWorkingDirectory(drive.view(), root / "My Work" / "Inner");
    EXPECT_EQ(CurrentDirectory(drive.view()), "E:\\INNER");
}

TEST(SearchFile, TriesTheNameThenEachEntryInOrder) {
    TempDrive drive('C');
    drive.AddDrive('D');
    drive.WriteFile("C:\\BIN\\KEL.COM", "bin");
    drive.WriteFile("C:\\TOOLS\\KEL.COM", "tools");
    drive.WriteFile("D:\\KEL.COM", "d");
    drive.WriteFile("C:\\WORK\\NOTE.TXT", "note");
    DosView& view = drive.view();
    // The name by itself is tried from here. WORK holds NOTE.TXT but no KEL.COM, so the KEL.COM
    // cases have to go through the list, and "..\BIN\KEL.COM" resolves without it.
    ASSERT_EQ(ChangeDirectory(view, "C:\\WORK"), 0);

    struct Case {
        const char* name;
        const char* list;
        const char* found;
    };
    // In "C:\NONE;;C:\TOOLS\;" the missing folder and the empty entries give nothing, and TOOLS
    // gets no second backslash. An entry ending in a colon gets none either: "D:" gives
    // "D:KEL.COM", which is relative to D's own directory.
    const Case cases[] = {
        {"KEL.COM", "C:\\BIN;C:\\TOOLS", "C:\\BIN\\KEL.COM"},
        {"KEL.COM", "C:\\TOOLS;C:\\BIN", "C:\\TOOLS\\KEL.COM"},
        {"KEL.COM", "C:\\NONE;;C:\\TOOLS\\;", "C:\\TOOLS\\KEL.COM"},
        {"KEL.COM", "D:", "D:KEL.COM"},              // D's current directory, its root
        {"KEL.COM", "E:\\;D:\\", "D:\\KEL.COM"},     // an unmapped drive holds nothing
        {"kel.com", "c:\\bin", "c:\\bin\\kel.com"},  // as built, not expanded
        {"NOTE.TXT", "C:\\BIN", "NOTE.TXT"},         // the current directory first
        {"..\\BIN\\KEL.COM", "C:\\TOOLS", "..\\BIN\\KEL.COM"},
        {"D:\\KEL.COM", "C:\\BIN", "D:\\KEL.COM"},
        {"MISSING.COM", "C:\\BIN;C:\\TOOLS", ""},
        {"", "C:\\BIN", ""},
        {"KEL.COM", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.list);
        EXPECT_EQ(SearchFile(view, c.name, c.list), c.found);
    }
}

// Two folders carry the wanted name, one in the current directory and one in the first entry. Both
// must be passed over before the read-only file in B is found.
TEST(SearchFile, SkipsFoldersAndFindsReadOnlyFiles) {
    TempDrive drive('C');
    drive.MakeFolder("C:\\A\\KEL.COM");
    drive.MakeFolder("C:\\KEL.COM");
    drive.WriteFile("C:\\B\\KEL.COM", "x");
    MakeReadOnly(drive.Host("C:\\B\\KEL.COM"));
    EXPECT_EQ(SearchFile(drive.view(), "KEL.COM", "C:\\A;C:\\B"), "C:\\B\\KEL.COM");
}

TEST(SearchFile, HostNamesThatAreNoDosNamesAreUnseen) {
    TempDrive drive('C');
    drive.WriteFile("C:\\TOOLS.BACKUP\\KEL.COM", "x");
    drive.WriteFile("C:\\My Tools\\KEL.COM", "x");
    drive.WriteFile("C:\\BIN\\KELCONFIG.COM", "x");
    drive.WriteFile("C:\\BIN\\kel.com", "x");
    DosView& view = drive.view();
    // The extension BACKUP has more than three letters and "My Tools" has a space, so neither
    // folder can be reached by a DOS path.
    EXPECT_EQ(SearchFile(view, "KEL.COM", "C:\\TOOLS.BACKUP;C:\\My Tools"), "");
    // KELCONFIG has nine letters before the dot. The next check finds the host's kel.com and gives
    // it back in the case asked for.
    EXPECT_EQ(SearchFile(view, "KELCONFIG.COM", "C:\\BIN"), "");
    EXPECT_EQ(SearchFile(view, "KEL.COM", "C:\\BIN"), "C:\\BIN\\KEL.COM");
}

// Length is judged on the text as built, before any ".." is resolved. A path that would expand to
// a short one is refused all the same.
TEST(SearchFile, NamesLongerThanAPathHoldNoFile) {
    TempDrive drive('C');
    const std::string folder = "C:\\" + std::string(8, 'A') + "\\" + std::string(8, 'B') + "\\" +
                               std::string(8, 'C') + "\\" + std::string(8, 'D') + "\\" +
                               std::string(8, 'E') + "\\" + std::string(8, 'F');  // 56 characters
    drive.WriteFile(folder + "\\KEL.COM", "x");
    DosView& view = drive.view();
    std::string relative;  // resolves to the file, but is longer than a path can be
    // Each turn adds five characters that cancel out. The six turns give 30, the folder without
    // its drive 53 and the file name with its backslash 8, so the path has 91 characters but
    // expands to 64.
    for (int i = 0; i < 6; ++i) {
        relative += "X\\..\\";
    }
    relative += folder.substr(3) + "\\KEL.COM";
    ASSERT_GT(relative.size(), 79u);
    ASSERT_EQ(ExpandPath(view, relative), folder + "\\KEL.COM");
    EXPECT_EQ(SearchFile(view, relative, ""), "");
    EXPECT_EQ(SearchFile(view, "KEL.COM", folder), folder + "\\KEL.COM");
    // The six ".." climb from the deepest folder to the root and the rest goes down again. The
    // candidate has 56 + 19 + 53 + 8 = 136 characters, so it finds nothing, although it leads to
    // the file just found.
    EXPECT_EQ(SearchFile(view, "KEL.COM", folder + "\\..\\..\\..\\..\\..\\..\\" + folder.substr(3)),
              "");  // the candidate passes 79 characters
}

TEST(DosNames, MatchInAnyCaseAndAnExactMatchWins) {
    TempDrive drive('C');
    drive.WriteFile("C:\\Kel\\kel.cfg", "lower");
    // Where the host tells case apart, this makes a second file, and the exact match must be the
    // one read. Where it does not, the write lands in the first file, so "upper" is right on both.
    drive.WriteFile("C:\\Kel\\KEL.CFG", "upper");
    drive.WriteFile("C:\\Kel\\Main.Kel", "main");
    DosView& view = drive.view();
    EXPECT_EQ(ReadTextLines(view, "c:\\kel\\kel.cfg", 1, 10).lines[0], "upper");
    EXPECT_EQ(ReadTextLines(view, "C:\\KEL\\MAIN.KEL", 1, 10).lines[0], "main");
    EXPECT_TRUE(IsSameHostFile(view, "C:\\KEL\\MAIN.KEL", "c:\\kel\\main.kel"));
}

// A host file KEL beside a folder kel: each use finds the entry of the kind it needs,
// on the way to a file, at the end of a path and when changing directory.
TEST(DosNames, AnEntryOfTheKindNeededWinsOverAnotherCase) {
    SKIP_ON_WINDOWS_HOST(
        "names that differ only in case stand apart in one folder on a POSIX host only");
    TempDrive drive('C');
    drive.WriteFile("C:\\KEL", "a file");
    drive.MakeFolder("C:\\kel");
    drive.WriteFile("C:\\kel\\KEL.CFG", "inside");
    drive.MakeFolder("C:\\kel\\MAIN.KEL");
    drive.WriteFile("C:\\kel\\main.kel", "main");
    DosView& view = drive.view();
    // KEL matches exactly but is a file, and a path needs a folder at this point, so kel is taken.
    // The kind needed outranks the exact match.
    EXPECT_EQ(ReadTextLines(view, "C:\\KEL\\KEL.CFG", 1, 10).lines[0], "inside");
    EXPECT_EQ(ReadTextLines(view, "C:\\KEL\\MAIN.KEL", 1, 10).lines[0], "main");
    EXPECT_EQ(SearchFile(view, "MAIN.KEL", "C:\\KEL"), "C:\\KEL\\MAIN.KEL");
    EXPECT_EQ(ReadTextLines(view, "C:\\KEL", 1, 10).lines[0], "a file");
    EXPECT_EQ(ChangeDirectory(view, "C:\\KEL"), 0);
    EXPECT_EQ(CurrentDirectory(view), "C:\\KEL");
}

TEST(MakeDirectory, NeedsTheParentAndRefusesExistingNames) {
    TempDrive drive('C');
    drive.WriteFile("C:\\KEL\\MAIN.KEL", "x");
    DosView& view = drive.view();
    EXPECT_EQ(MakeDirectory(view, "c:\\kel\\new"), 0);
    EXPECT_TRUE(fs::is_directory(drive.Host("C:\\KEL\\NEW")));  // the name as DOS gives it
    // Result 5 means that the name is taken, whether by a folder in any case, a file or the root.
    EXPECT_EQ(MakeDirectory(view, "C:\\KEL\\NEW"), 5);
    EXPECT_EQ(MakeDirectory(view, "C:\\kel"), 5);
    EXPECT_EQ(MakeDirectory(view, "C:\\KEL\\MAIN.KEL"), 5);
    EXPECT_EQ(MakeDirectory(view, "C:\\"), 5);
    // Result 3 means that the new name has no place to go: the parent is missing, the drive is
    // unmapped or the name is invalid. The unmapped drive gives 3 here, where ChangeDirectory
    // gives 15.
    EXPECT_EQ(MakeDirectory(view, "C:\\NONE\\NEW"), 3);
    EXPECT_EQ(MakeDirectory(view, "E:\\NEW"), 3);
    EXPECT_EQ(MakeDirectory(view, "C:\\BAD?NAME"), 3);
}

TEST(EraseFile, RemovesFilesOnly) {
    TempDrive drive('C');
    drive.WriteFile("C:\\KEL\\old.com", "x");
    drive.WriteFile("C:\\KEL\\LOCKED.COM", "x");
    // A POSIX host lets a file be unlinked by the mode of its folder, not its own, so the refusal
    // expected below has to come from a look at the file itself.
    MakeReadOnly(drive.Host("C:\\KEL\\LOCKED.COM"));
    DosView& view = drive.view();
    EXPECT_EQ(EraseFile(view, "C:\\KEL\\OLD.COM"), 0);
    EXPECT_FALSE(drive.Exists("C:\\KEL\\old.com"));
    // The folder exists and the file is gone, which gives 2; a missing folder gives 3, as the last
    // check shows.
    EXPECT_EQ(EraseFile(view, "C:\\KEL\\OLD.COM"), 2);
    EXPECT_EQ(EraseFile(view, "C:\\KEL"), 5);
    EXPECT_EQ(EraseFile(view, "C:\\KEL\\LOCKED.COM"), 5);
    EXPECT_TRUE(drive.Exists("C:\\KEL\\LOCKED.COM"));
    EXPECT_EQ(EraseFile(view, "C:\\NONE\\OLD.COM"), 3);
}

TEST(RemoveEmptyDirectory, RemovesOnlyAnEmptyFolderBelowTheRoot) {
    TempDrive drive('C');
    drive.MakeFolder("C:\\KEL\\new");
    drive.WriteFile("C:\\KEL\\MAIN.KEL", "x");
    DosView& view = drive.view();
    // A folder with entries gives 5, as the root does. A path that leads to no folder gives 3,
    // even when a file of that name exists.
    EXPECT_EQ(RemoveEmptyDirectory(view, "C:\\KEL"), 5);
    EXPECT_EQ(RemoveEmptyDirectory(view, "C:\\KEL\\MAIN.KEL"), 3);
    EXPECT_EQ(RemoveEmptyDirectory(view, "C:\\KEL\\NONE"), 3);
    EXPECT_EQ(RemoveEmptyDirectory(view, "C:\\"), 5);
    EXPECT_EQ(RemoveEmptyDirectory(view, "c:\\kel\\NEW"), 0);
    EXPECT_FALSE(drive.Exists("C:\\KEL\\new"));
    EXPECT_TRUE(drive.Exists("C:\\KEL\\MAIN.KEL"));
}

TEST(SetFileAttributes, OnlyReadOnlyReachesTheHostMode) {
    SKIP_ON_WINDOWS_HOST("checks POSIX file modes");
    TempDrive drive('C');
    drive.WriteFile("C:\\MAIN.KEL", "x");
    const fs::path host = drive.Host("C:\\MAIN.KEL");
    fs::permissions(host, fs::perms(0640));
    DosView& view = drive.view();

    // Read-only takes the write bits away, 0640 to 0440, and hidden leaves no trace in the mode.
    SetFileAttributes(view, "C:\\main.kel", kAttributeReadOnly | kAttributeHidden);
    EXPECT_EQ(fs::status(host).permissions(), fs::perms(0440));
    // The host mode still lets the owner read the file, but reading it as a byte image gives 5
    // while it is read-only.
    EXPECT_EQ(ReadByteImage(view, "C:\\MAIN.KEL", 10).failure.error_number, 5);

    // A set without the read-only bit makes the file writable again. The mode returns to 0640, so
    // the group does not gain a write bit it never had.
    SetFileAttributes(view, "C:\\MAIN.KEL", kAttributeArchive);
    EXPECT_EQ(fs::status(host).permissions(), fs::perms(0640));
    EXPECT_EQ(ReadByteImage(view, "C:\\MAIN.KEL", 10).failure.error_number, 0);

    SetFileAttributes(view, "C:\\MISSING.KEL", kAttributeArchive);  // ignored
    EXPECT_FALSE(drive.Exists("C:\\MISSING.KEL"));
}

// A CD-ROM: everything that would change the drive is refused, reading is not.
TEST(ReadOnlyDrive, RefusesEveryChangeWith5AndStillReads) {
    SKIP_ON_WINDOWS_HOST("checks POSIX file modes");
    TempDrive drive('C');
    drive.AddDrive('D');
    drive.WriteFile("D:\\KEL\\KEL.COM", "old");
    drive.WriteFile("D:\\KEL\\KEL.CFG", "old");
    const fs::path host = drive.Host("D:\\KEL\\KEL.COM");
    fs::permissions(host, fs::perms(0640));
    DosView& view = drive.view();
    // Maps D a second time over the same root, now read-only. The files keep their writable modes,
    // so the refusals below come from the drive and not from the files.
    MapDrive(view, FolderDrive('d', drive.Root('D'), DriveAccess::kReadOnly));
    ASSERT_EQ(ChangeDirectory(view, "D:\\KEL"), 0);

    // The name is relative, yet the failure carries the full DOS path and the host path, so a
    // message can tell the user which file was meant.
    const IoFailure refused = WriteByteImage(view, "KEL.COM", {'n', 'e', 'w'});
    EXPECT_EQ(refused.location, "0002:0001");
    EXPECT_EQ(refused.dos_path, "D:\\KEL\\KEL.COM");
    EXPECT_EQ(refused.host_path, host.string());
    EXPECT_EQ(refused.reason, "its drive is read-only");
    EXPECT_EQ(WriteByteImage(view, "D:\\KEL\\NEW.COM", {'n'}).error_number, 5);
    EXPECT_EQ(WriteTextLines(view, "D:\\KEL\\KEL.CFG", {"new"}).location, "0004:0001");
    EXPECT_EQ(MakeDirectory(view, "D:\\KEL\\NEW"), 5);
    EXPECT_EQ(EraseFile(view, "d:\\kel\\kel.com"), 5);
    EXPECT_EQ(RemoveEmptyDirectory(view, "D:\\KEL"), 5);
    SetFileAttributes(view, "D:\\KEL\\KEL.COM", kAttributeReadOnly);
    // The call's result is not looked at, so the mode has to show the refusal: it would be 0440 if
    // the attribute had been set.
    EXPECT_EQ(fs::status(host).permissions(), fs::perms(0640));
    EXPECT_EQ(drive.ReadFile("D:\\KEL\\KEL.COM"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_FALSE(drive.Exists("D:\\KEL\\NEW.COM"));
    EXPECT_FALSE(drive.Exists("D:\\KEL\\NEW"));
    EXPECT_EQ(ReadByteImage(view, "D:\\KEL\\KEL.COM", 10).bytes.size(), 3u);

    // The writable drive beside it is untouched by the flag.
    EXPECT_EQ(MakeDirectory(view, "C:\\NEW"), 0);
    EXPECT_EQ(WriteByteImage(view, "C:\\NEW\\KEL.COM", {'n'}).error_number, 0);
}

TEST(IsSameHostFile, ComparesTheHostFileNotTheNames) {
    TempDrive drive('C');
    // E and C share one root, so a single host file has two DOS paths.
    MapDrive(drive.view(), FolderDrive('E', drive.Root('C')));
    drive.WriteFile("C:\\KEL\\KEL.COM", "x");
    drive.WriteFile("C:\\KEL\\OTHER.COM", "x");
    DosView& view = drive.view();
    EXPECT_TRUE(IsSameHostFile(view, "C:\\KEL\\KEL.COM", "e:\\kel\\kel.com"));
    EXPECT_FALSE(IsSameHostFile(view, "C:\\KEL\\KEL.COM", "E:\\KEL\\OTHER.COM"));
    // Both paths lead to the same place, but there is no file there, and a missing file is not the
    // same as itself.
    EXPECT_FALSE(IsSameHostFile(view, "C:\\KEL\\NONE.COM", "E:\\KEL\\NONE.COM"));
}
