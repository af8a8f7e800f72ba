/*
 * Runs the DOS file layer against real Windows files. Tests make a TempDrive, act on it through
 * the DOS view with names such as C:\KEL\MAIN.KEL, and then look at the same file from the host
 * side with Win32 or std::filesystem calls, so that a result has to hold in both worlds. The
 * commit test goes below the view and drives a HostSave by hand: inspect, lock, stage, commit,
 * finish on success, unlock. DOS errors appear as plain numbers, 0 for success and 5 for a
 * refusal.
 */
#include <gtest/gtest.h>
#include <windows.h>
// windows.h names SetFileAttributes as a macro; the DOS view has its own.
#undef SetFileAttributes

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_file_images.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_view.h"
#include "platform/dos/folder_drive.h"
#include "platform/host/host_files.h"
#include "platform/host/host_replace.h"
#include "platform/host/host_win32.h"
#include "support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The names come in the order of the directory iterator, which is unspecified, so a caller that
// expects more than one has to sort them. They are narrowed by string(), which suits plain ASCII
// names; the tests with other characters compare whole paths instead.
std::vector<std::string> HostNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// A missing file gives INVALID_FILE_ATTRIBUTES, which has every bit set, so a check that some
// attribute is present proves little unless the file is known to exist.
DWORD AttributesOf(const fs::path& path) {
    return ::GetFileAttributesW(path.c_str());
}

// Holds a file open as another program would, sharing nothing.
class HeldFile {
  public:
    // Share mode 0 makes later opens for reading, writing or deleting fail with a sharing
    // violation until the handle is closed. OPEN_EXISTING keeps a mistyped path from creating a
    // file; held() then tells that nothing was opened.
    explicit HeldFile(const fs::path& path)
        : handle_(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldFile() {
        ::CloseHandle(handle_);
    }
    // A copy would close the same handle a second time.
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with a null handle.
        return handle_ != INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_;
};

}  // namespace

// Codes 2 to 15 that DOS shares with Windows pass through unchanged. The four device errors
// between 19 and 31 come out 131 higher: write protect 19 gives 150, not ready 21 gives 152, seek
// 25 gives 156 and general failure 31 gives 162. The rest are folded into a DOS code, as both
// disk-full errors are into 101.
TEST(DosErrorFromWindowsError, KeepsTheDosCodesAndMapsTheRest) {
    TempDrive drive('C');
    const fs::path in_folder = drive.Root('C') / "NAME";
    // The folder NONE is not created. That is why the mapping takes a path as well as a code:
    // "file not found" is 2 when the parent folder exists and becomes 3, path not found, when it
    // does not.
    const fs::path in_no_folder = drive.Root('C') / "NONE" / "NAME";
    struct Case {
        DWORD code;
        const fs::path* path;
        int dos_error;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, &in_folder, 2},       {ERROR_FILE_NOT_FOUND, &in_no_folder, 3},
        {ERROR_PATH_NOT_FOUND, &in_folder, 3},       {ERROR_TOO_MANY_OPEN_FILES, &in_folder, 4},
        {ERROR_ACCESS_DENIED, &in_folder, 5},        {ERROR_INVALID_HANDLE, &in_folder, 6},
        {ERROR_INVALID_DRIVE, &in_folder, 15},       {ERROR_WRITE_PROTECT, &in_folder, 150},
        {ERROR_NOT_READY, &in_folder, 152},          {ERROR_SEEK, &in_folder, 156},
        {ERROR_GEN_FAILURE, &in_folder, 162},        {ERROR_SHARING_VIOLATION, &in_folder, 5},
        {ERROR_ALREADY_EXISTS, &in_folder, 5},       {ERROR_HANDLE_DISK_FULL, &in_folder, 101},
        {ERROR_DISK_FULL, &in_folder, 101},          {ERROR_INVALID_NAME, &in_folder, 3},
        {ERROR_FILENAME_EXCED_RANGE, &in_folder, 3}, {ERROR_IO_DEVICE, &in_folder, 162},
    };
    for (const Case& c : cases) {
        // Names the Windows code in a failure message, since the loop reports the same source line
        // for every case.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DosErrorFromWindowsError(c.code, *c.path), c.dos_error);
    }
}

// Read-only is the file's own attribute, which DOS shows; hidden and system stay as they are.
TEST(Win32HostFiles, ReadOnlyIsTheAttributeOfTheFile) {
    TempDrive drive('C');
    drive.WriteFile("C:\\KEL\\MAIN.KEL", "old");
    const fs::path host = drive.Host("C:\\KEL\\MAIN.KEL");
    DosView& view = drive.view();

    // Both bits are asked for, but the check below expects just the read-only one to reach the
    // host file. The lower-case spelling must find the same file.
    SetFileAttributes(view, "c:\\kel\\main.kel", kAttributeReadOnly | kAttributeHidden);
    EXPECT_EQ(AttributesOf(host) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // A byte image is refused even for reading while the file is read-only, whereas ReadTextLines
    // below still reads it. Its result also proves that the refused write and erase left the
    // contents alone.
    EXPECT_EQ(ReadByteImage(view, "C:\\KEL\\MAIN.KEL", 10).failure.location, "0001:0001");
    EXPECT_EQ(WriteByteImage(view, "C:\\KEL\\MAIN.KEL", Bytes("new")).error_number, 5);
    EXPECT_EQ(EraseFile(view, "C:\\KEL\\MAIN.KEL"), 5);
    EXPECT_EQ(ReadTextLines(view, "C:\\KEL\\MAIN.KEL", 1, 10).lines,
              std::vector<std::string>{"old"});

    // Setting attributes replaces the read-only state: a value without that bit clears it, after
    // which the byte image can be read and the file erased.
    SetFileAttributes(view, "C:\\KEL\\MAIN.KEL", kAttributeArchive);
    EXPECT_EQ(AttributesOf(host) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(ReadByteImage(view, "C:\\KEL\\MAIN.KEL", 10).bytes, Bytes("old"));
    EXPECT_EQ(EraseFile(view, "C:\\KEL\\MAIN.KEL"), 0);
    EXPECT_FALSE(drive.Exists("C:\\KEL\\MAIN.KEL"));
}

TEST(Win32HostFiles, ReplacingKeepsTheHostNameAndAttributesAndLeavesNoTemporary) {
    TempDrive drive('C');
    // The mixed case matters: the file is later written as C:\KEL\MAIN.KEL, and the host must
    // still show Main.Kel afterwards.
    drive.WriteFile("C:\\Kel\\Main.Kel", "old contents");
    const fs::path host = drive.Host("C:\\Kel\\Main.Kel");
    ::SetFileAttributesW(host.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);

    EXPECT_FALSE(Failed(WriteByteImage(drive.view(), "C:\\KEL\\MAIN.KEL", Bytes("new"))));
    // One exact entry proves two things at once: the old spelling survived the replacement, and no
    // temporary file remained beside it.
    EXPECT_EQ(HostNames(host.parent_path()), std::vector<std::string>{"Main.Kel"});
    EXPECT_EQ(drive.ReadFile("C:\\Kel\\Main.Kel"), Bytes("new"));
    EXPECT_NE(AttributesOf(host) & FILE_ATTRIBUTE_HIDDEN, 0u);

    // Here the target does not exist yet, and its folder is spelled Kel on the host. The one line
    // "a" is stored as three bytes, since each line is ended with CR LF.
    EXPECT_FALSE(Failed(WriteTextLines(drive.view(), "C:\\KEL\\KEL.CFG", {"a"})));
    EXPECT_EQ(drive.ReadFile("C:\\KEL\\KEL.CFG"), Bytes("a\r\n"));
}

// A file that another program holds open is refused as DOS refuses a shared file,
// and the file it holds is left whole.
TEST(Win32HostFiles, AFileHeldByAnotherProgramIsRefusedAndKept) {
    TempDrive drive('C');
    drive.WriteFile("C:\\KEL.COM", "old");
    // Declared after the drive, so it is destroyed first and the file is released before the drive
    // goes away.
    const HeldFile held(drive.Host("C:\\KEL.COM"));
    ASSERT_TRUE(held.held());

    // The sharing violation arrives as DOS error 5, the mapping that the first test lists. Reading
    // and writing have to be refused alike.
    const ByteImageRead read = ReadByteImage(drive.view(), "C:\\KEL.COM", 10);
    EXPECT_EQ(read.failure.error_number, 5);
    EXPECT_EQ(read.failure.location, "0001:0001");
    const IoFailure written = WriteByteImage(drive.view(), "C:\\KEL.COM", Bytes("new"));
    EXPECT_EQ(written.error_number, 5);
    // The refused write must also clear up after itself: a leftover temporary file would show here
    // as a second name.
    EXPECT_EQ(HostNames(drive.Root('C')), std::vector<std::string>{"KEL.COM"});
}

// Staged files committed together: a rename failing midway puts back every file already
// replaced, a read-only one with its attribute, and takes away a new one; nothing else
// stays behind. Without the failure every file is replaced, none read-only.
TEST(Win32HostFiles, CommittingTogetherPutsEveryOldFileBackAfterAFailure) {
    for (const bool fail : {true, false}) {
        SCOPED_TRACE(fail ? "failing" : "succeeding");
        // Both rounds start from a fresh drive, so nothing left by the failing round can help or
        // hurt the succeeding one.
        TempDrive drive('C');
        drive.WriteFile("C:\\KEL.COM", "old com");
        drive.WriteFile("C:\\KEL.CFG", "old cfg");
        const fs::path com = drive.Host("C:\\KEL.COM");
        const fs::path cfg = drive.Host("C:\\KEL.CFG");
        const fs::path main = drive.Root('C') / "MAIN.KEL";
        ::SetFileAttributesW(com.c_str(), FILE_ATTRIBUTE_READONLY);

        HostSave save;
        save.files.resize(3);
        // The save keeps a pointer to these bytes, not a copy, so the vector has to outlive the
        // staging. All three files share it.
        const std::vector<std::uint8_t> bytes = Bytes("new");
        // The order is what the test rests on. Files are committed by index, so the failure at
        // index 2 comes after a read-only file was replaced and a new one was created, and both
        // kinds of undoing are needed.
        const fs::path paths[] = {com, main, cfg};
        for (std::size_t i = 0; i < save.files.size(); ++i) {
            ASSERT_FALSE(Failed(InspectHostTarget(paths[i], true, save.files[i].target)));
            save.files[i].bytes = &bytes;
            // Lets the read-only KEL.COM be replaced, and is why it ends without that attribute
            // when the commit succeeds.
            save.files[i].make_writable = true;
        }
        // The folders are locked before any temporary file is staged in them, and stay locked
        // until the commit has been finished or undone.
        ASSERT_EQ(LockHostFolders(save, {drive.Root('C')}), HostLocking::kLocked);
        ASSERT_FALSE(Failed(StageHostSave(save).result));
        if (fail) {
            // Without its temporary file the third rename has nothing to move, so the commit fails
            // at that point.
            fs::remove(save.files[2].temporary);
        }
        const HostCommit commit = CommitHostSave(save);
        if (!Failed(commit.result)) {
            // Finishing belongs to a successful commit alone; after a failure CommitHostSave has
            // already put the old files back. Unlocking follows in both cases.
            FinishHostSave(save);
        }
        UnlockHostFolders(save);

        EXPECT_EQ(Failed(commit.result), fail);
        // An index into save.files. It is 0 on success too, so it means something only once the
        // result is known to have failed.
        EXPECT_EQ(commit.failed_file, fail ? 2u : 0u);
        EXPECT_EQ(drive.ReadFile("C:\\KEL.COM"), Bytes(fail ? "old com" : "new"));
        EXPECT_EQ(AttributesOf(com) & FILE_ATTRIBUTE_READONLY, fail ? FILE_ATTRIBUTE_READONLY : 0u);
        EXPECT_EQ(fs::exists(main), !fail);
        EXPECT_EQ(drive.ReadFile("C:\\KEL.CFG"), Bytes(fail ? "old cfg" : "new"));
        std::vector<std::string> names = HostNames(drive.Root('C'));
        // Sorted because the directory order is unspecified. An exact list also catches leftover
        // temporary files, backups or lock files.
        std::sort(names.begin(), names.end());
        const std::vector<std::string> left =
            fail ? std::vector<std::string>{"KEL.CFG", "KEL.COM"}
                 : std::vector<std::string>{"KEL.CFG", "KEL.COM", "MAIN.KEL"};
        EXPECT_EQ(names, left);
        ::SetFileAttributesW(com.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// The stamp names the file by its volume and index, and changes when the file is written.
TEST(Win32HostFiles, TheStampOfAFileChangesWithItsBytes) {
    TempDrive drive('C');
    drive.WriteFile("C:\\KEL.CFG", "old");
    const fs::path host = drive.Host("C:\\KEL.CFG");
    const FileStamp before = StatHostEntry(host).stamp;
    EXPECT_EQ(before.size, 3u);
    EXPECT_NE(before.inode, 0u);
    // Asking twice without a write in between must give equal stamps, or an untouched file would
    // look changed.
    EXPECT_EQ(StatHostEntry(host).stamp, before);

    ASSERT_FALSE(Failed(WriteByteImage(drive.view(), "C:\\KEL.CFG", Bytes("newer"))));
    const FileStamp after = StatHostEntry(host).stamp;
    EXPECT_EQ(after.size, 5u);
    EXPECT_EQ(after.device, before.device);
    // The write puts a different file under the old name, so the index changes while the volume
    // stays the same. The size alone, here 3 and then 5, would miss a change that keeps the
    // length.
    EXPECT_NE(after.inode, before.inode);
}

// The wide-character calls reach any host folder, whatever its name.
TEST(Win32HostFiles, AHostFolderNamedOutsideTheCodePageWorks) {
    TempDrive drive('C');
    // The name mixes an accented Latin letter with Chinese characters. It lies above the root of
    // the mapped drive, so it does not appear in any DOS path below, only in the host calls.
    const fs::path root = drive.Root('C') / fs::path(L"Donn\u00e9es \u4e2d\u6587");
    fs::create_directories(root / "KEL");
    // A view of its own, since the one in the TempDrive maps C to the parent of this folder.
    DosView view;
    MapDrive(view, FolderDrive('C', root));
    view.current_drive = 'C';

    EXPECT_FALSE(Failed(WriteByteImage(view, "C:\\KEL\\KEL.COM", Bytes("com"))));
    EXPECT_EQ(ReadByteImage(view, "c:\\kel\\kel.com", 10).bytes, Bytes("com"));
    EXPECT_EQ(MakeDirectory(view, "C:\\KEL\\WORK"), 0);
    EXPECT_EQ(ChangeDirectory(view, "C:\\KEL\\WORK"), 0);
    EXPECT_EQ(CurrentDirectory(view), "C:\\KEL\\WORK");
    EXPECT_TRUE(fs::is_directory(root / "KEL" / "WORK"));
    // Goes the other way: a host folder is turned back into a DOS path and becomes the current
    // directory, here one level up from WORK.
    EXPECT_TRUE(TakeHostWorkingDirectory(view, root / "KEL"));
    EXPECT_EQ(CurrentDirectory(view), "C:\\KEL");
}

// A Windows name is Unicode: its DOS name is the code page 437 byte of each character's
// glyph, and a name with a character that the code page lacks is none.
TEST(Win32HostFiles, HostNamesAreTheGlyphsOfTheirDosBytes) {
    TempDrive drive('C');
    const fs::path root = drive.Root('C');
    const fs::path cafe = root / fs::path(L"caf\u00e9");
    fs::create_directories(cafe);
    fs::create_directories(root / fs::path(L"AB\u20ac"));  // the euro sign: not in the code page
    DosView& view = drive.view();

    // In code page 437 byte 0x82 is the small e with an acute accent. The two spellings differ
    // just in their ASCII letters, and both must reach the one host folder.
    for (const char* typed : {"C:\\CAF\x82", "c:\\caf\x82"}) {
        SCOPED_TRACE(typed);
        const DosLocation found = LocateDosPath(view, typed, DosEntryKind::kFolder);
        EXPECT_EQ(found.lookup, DosLookup::kFound);
        EXPECT_EQ(found.drive->backend->HostText(found.place), HostPathText(cafe));
    }
    // The folder with the euro sign must not answer to a shortened name such as AB either.
    EXPECT_EQ(LocateDosPath(view, "C:\\AB").lookup, DosLookup::kMissing);
    // DEL shares its byte with the glyph of that byte, so only the glyph names a DOS name.
    fs::create_directories(root / fs::path(L"DEL\x7f"));
    // Byte 0x7F stands for the house glyph, U+2302. The folder named with the raw control
    // character is therefore not found; the next one, named with the glyph, is.
    EXPECT_EQ(LocateDosPath(view, "C:\\DEL\x7f").lookup, DosLookup::kMissing);
    fs::create_directories(root / fs::path(L"DEL\u2302"));
    EXPECT_EQ(LocateDosPath(view, "C:\\DEL\x7f").lookup, DosLookup::kFound);

    // New names are translated as well: byte 0x8B becomes U+00EF on the host, and 0x9B in the file
    // name further down becomes U+00A2.
    EXPECT_EQ(MakeDirectory(view, "C:\\CAF\x82\\NA\x8BVE"), 0);
    const fs::path naive = cafe / fs::path(L"NA\u00efVE");
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(cafe), {}),
              std::vector<fs::path>{naive});
    EXPECT_FALSE(Failed(WriteByteImage(view, "C:\\CAF\x82\\NA\x8BVE\\\x9B.CFG", Bytes("cfg"))));
    EXPECT_TRUE(fs::is_regular_file(naive / fs::path(L"\u00a2.CFG")));

    EXPECT_TRUE(TakeHostWorkingDirectory(view, naive));
    EXPECT_EQ(CurrentDirectory(view), "C:\\CAF\x82\\NA\x8BVE");
    // A folder without a DOS name cannot be the current directory, so the call declines it.
    EXPECT_FALSE(TakeHostWorkingDirectory(view, root / fs::path(L"AB\u20ac")));
}
