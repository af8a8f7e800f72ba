#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#endif

#include <chrono>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "install/launcher_image.h"
#include "install/main_image.h"
#include "support/host_skips.h"
#include "support/installation_fixture.h"
#include "support/kelconf_session.h"
#include "support/run_kelconf.h"

namespace {

struct SeenStamp {
    ino_t inode = 0;
    long long modified_ns = 0;
    bool operator==(const SeenStamp&) const = default;
};

void PrintTo(const SeenStamp& stamp, std::ostream* out) {
    *out << "{inode " << stamp.inode << ", modified " << stamp.modified_ns << " ns}";
}

SeenStamp StampOf(const std::filesystem::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return {status.st_ino, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec};
}

constexpr const char* kFiles[] = {"KEL.COM", "MAIN.KEL", "KEL.CFG"};

TEST(Quit, LeavesEveryFileUntouched) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");
    std::vector<SeenStamp> stamps;
    for (const char* file : kFiles) {
        stamps.push_back(StampOf(drive.Host(std::string("C:\\KEL\\") + file)));
    }

    const RunResult run = RunKelconf(drive, "C:\\KEL", "Q\n");

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript, std::string(kTitleTranscript) + std::string(kMenuTranscript) + "Q\n");
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
    for (std::size_t i = 0; i < std::size(kFiles); ++i) {
        EXPECT_EQ(StampOf(drive.Host(std::string("C:\\KEL\\") + kFiles[i])), stamps[i])
            << kFiles[i];
    }
}

TEST(SaveAndQuit, RewritesTheThreeFilesInPlaceWithTheirLengths) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");
    const SeenStamp launcher_stamp = StampOf(drive.Host("C:\\KEL\\KEL.COM"));

    const RunResult run = RunKelconf(drive, "C:\\KEL", "save\n");

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.transcript,
              std::string(kTitleTranscript) + std::string(kMenuTranscript) + "save\n");
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);  // nothing changed, so every byte stays
    EXPECT_NE(StampOf(drive.Host("C:\\KEL\\KEL.COM")), launcher_stamp);  // but it was written
}

TEST(SaveAndQuit, WritesIntoTheMainImagesDirectoryAndLeavesTheLauncherFoundThroughPath) {
    TempDrive drive('C');
    drive.AddDrive('D');
    WriteInstallation(drive, "C:\\KEL");
    drive.MakeFolder("C:\\BIN");
    std::filesystem::rename(drive.Host("C:\\KEL\\KEL.COM"), drive.Host("C:\\BIN\\KEL.COM"));
    drive.MakeFolder("D:\\WORK");
    std::filesystem::rename(drive.Host("C:\\KEL\\MAIN.KEL"), drive.Host("D:\\WORK\\MAIN.KEL"));
    std::filesystem::rename(drive.Host("C:\\KEL\\KEL.CFG"), drive.Host("D:\\WORK\\KEL.CFG"));
    const std::vector<std::uint8_t> launcher_before = drive.ReadFile("C:\\BIN\\KEL.COM");
    const RunResult run = RunKelconf(drive, "D:\\WORK", "s\n", {.path_variable = "C:\\BIN"});

    ASSERT_EQ(run.exit_status, 0) << run.transcript;
    EXPECT_EQ(drive.ReadFile("C:\\BIN\\KEL.COM"), launcher_before);
    const std::vector<std::uint8_t> launcher = drive.ReadFile("D:\\WORK\\KEL.COM");
    ASSERT_EQ(launcher.size(), launcher_before.size());
    EXPECT_EQ(TextAt(launcher, kDemoPathSlotPosition), "D:\\WORK\\MAIN.KEL");
    const std::vector<std::uint8_t> main_image = drive.ReadFile("D:\\WORK\\MAIN.KEL");
    EXPECT_EQ(TextAt(main_image, kDemoSettingsBlock + kDirectorySlotOffset), "D:\\WORK\\");
    const std::string command_file = MakeDemoCommandFile({});
    EXPECT_EQ(drive.ReadFile("D:\\WORK\\KEL.CFG"),
              std::vector<std::uint8_t>(command_file.begin(), command_file.end()));
}

TEST(SaveAndQuit, KeepsBytesBeyondTheOldCapacities) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL", {.launcher_length = 5000, .main_image_length = 70000});
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");

    const RunResult run = RunKelconf(drive, "C:\\KEL", "s\n");

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
}

TEST(SaveAndQuit, RefusesAPathSlotThatWouldPassTheEndOfTheLauncher) {
    TempDrive drive('C');
    drive.AddDrive('D');
    drive.MakeFolder("D:\\WORK");
    WriteInstallation(drive, "C:\\KEL");
    std::filesystem::rename(drive.Host("C:\\KEL\\MAIN.KEL"), drive.Host("D:\\WORK\\MAIN.KEL"));
    std::filesystem::rename(drive.Host("C:\\KEL\\KEL.CFG"), drive.Host("D:\\WORK\\KEL.CFG"));
    // The launcher ends right after its path, so the longer D:\WORK\MAIN.KEL has no room.
    std::vector<std::uint8_t> launcher = MakeDemoLauncher({.launcher_length = 200});
    std::fill(launcher.begin() + kDemoPathSlotPosition, launcher.begin() + kDisplayOptionsOffset,
              '.');
    const std::string slot = "C:\\KEL\\MAIN.KEL";
    std::copy(slot.begin(), slot.end(), launcher.end() - 1 - static_cast<long>(slot.size()));
    launcher.back() = 0;
    drive.WriteFile("C:\\KEL\\KEL.COM", launcher);

    const RunResult run = RunKelconf(drive, "D:\\WORK", "s\nq\n", {.path_variable = "C:\\KEL"});

    EXPECT_EQ(run.exit_status, 0);
    const std::string menu(kMenuTranscript);
    const std::string refused_menu =
        menu.substr(0, menu.size() - kMenuPrompt.size()) +
        "Not saved: the path of MAIN.KEL in D:\\WORK\\ does not fit in "
        "KEL.COM\nMake your choice\n";
    EXPECT_EQ(run.transcript, std::string(kTitleTranscript) + menu + "s\n" + refused_menu + "q\n");
    EXPECT_EQ(drive.ReadFile("C:\\KEL\\KEL.COM"), launcher);
    EXPECT_FALSE(drive.Exists("D:\\WORK\\KEL.COM"));
}

TEST(SaveAndQuit, KeepsEveryCommandOfAFileEditedWithHostLineEnds) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    std::string host_lines = MakeDemoCommandFile({});
    std::erase(host_lines, '\r');
    drive.WriteFile("C:\\KEL\\KEL.CFG", host_lines);

    const RunResult run = RunKelconf(drive, "C:\\KEL", "s\n");

    EXPECT_EQ(run.exit_status, 0);
    const std::string dos_lines = MakeDemoCommandFile({});
    EXPECT_EQ(drive.ReadFile("C:\\KEL\\KEL.CFG"),
              std::vector<std::uint8_t>(dos_lines.begin(), dos_lines.end()));
}

TEST(SaveAndQuit, AWriteThatFailsEndsTheProgramAndLeavesTheOldFileWhole) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");
    ::chmod(drive.Host("C:\\KEL\\KEL.CFG").c_str(), 0444);

    const RunResult run = RunKelconf(drive, "C:\\KEL", "s\n");

    EXPECT_EQ(run.exit_status, 5);
    const std::string tail = run.transcript.substr(run.transcript.rfind("s\n") + 2);
    EXPECT_EQ(tail.rfind("Runtime error 005 at 0004:", 0), 0u) << tail;
    EXPECT_EQ(tail.size(), std::string("Runtime error 005 at 0004:0001.\n").size());
    EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
}

TEST(SaveAndQuit, ClearsTheReadOnlyAttributeOfATargetMainImageFirst) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    drive.WriteFile("C:\\NEW\\MAIN.KEL", "an old main image");
    ::chmod(drive.Host("C:\\NEW\\MAIN.KEL").c_str(), 0444);

    const RunResult run = RunKelconf(drive, "C:\\KEL", "k\nC:\\NEW\ns\n");

    EXPECT_EQ(run.exit_status, 0) << run.transcript;
    struct stat status {};
    ::stat(drive.Host("C:\\NEW\\MAIN.KEL").c_str(), &status);
    EXPECT_NE(status.st_mode & S_IWUSR, 0u);
    EXPECT_EQ(drive.ReadFile("C:\\NEW\\MAIN.KEL").size(), 2400u);
}

TEST(Discovery, AReadOnlyMainImageCannotBeOpenedForWriting) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    ::chmod(drive.Host("C:\\KEL\\MAIN.KEL").c_str(), 0444);

    const RunResult run = RunKelconf(drive, "C:\\KEL", "s\n");

    EXPECT_EQ(run.exit_status, 5);
    EXPECT_EQ(run.transcript, "Runtime error 005 at 0001:0001.\n");
}

}  // namespace

// KEL takes the first "config" in MAIN.KEL for its settings marker, so settings that
// spell it before the marker would move the settings on the next start.
TEST(SaveAndQuit, RefusesSettingsThatSpellTheConfigMarkerBeforeIt) {
    const struct {
        const char* name;
        const char* typed;
    } cases[] = {
        {"editor", "e\nC:\\TOOLS\\Q.COM -config\ns\nq\n"},
        {"colours", "c\n99\n111\n110\n102\n105\n103\n\n\ns\nq\n"},
        {"directory", "k\nc:\\config\ny\ns\nq\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        WriteDemoTools(drive.Host("C:\\TOOLS"));
        const FolderBytes before = ReadFolderBytes(drive, "C:\\KEL");

        const RunResult run = RunKelconf(drive, "C:\\KEL", row.typed);

        EXPECT_EQ(run.exit_status, 0);
        EXPECT_NE(run.transcript.find("\nNot saved: config in the editor, directory or colours "
                                      "would hide the settings\nMake your choice\nq\n"),
                  std::string::npos)
            << run.transcript;
        EXPECT_EQ(ReadFolderBytes(drive, "C:\\KEL"), before);
    }
}

// A refused save changes nothing in memory either: once the cause is taken back, the same
// run saves, and the slot that held the refused text holds no trace of it.
TEST(SaveAndQuit, ARefusalGoesAwayWhenItsCauseIsTakenBack) {
    const struct {
        const char* name;
        const char* typed;
        std::size_t slot;
        const char* saved_text;
    } cases[] = {
        {"editor", "e\nq c:\\config.sys\ns\ne\nq\ns\n", 1000, "C:\\TOOLS\\Q.COM "},
        {"directory", "k\nC:\\UTILS\\config\ny\ns\nk\nC:\\KEL\ns\n", 1080, "C:\\KEL\\"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        WriteDemoTools(drive.Host("C:\\TOOLS"));
        drive.MakeFolder("C:\\UTILS");
        const std::vector<std::uint8_t> launcher = drive.ReadFile("C:\\KEL\\KEL.COM");

        const RunResult run =
            RunKelconf(drive, "C:\\KEL", row.typed, {.path_variable = "C:\\TOOLS"});

        EXPECT_EQ(run.exit_status, 0);
        const std::string refusal =
            "\nNot saved: config in the editor, directory or colours would hide the settings\n";
        const std::size_t refused = run.transcript.find(refusal);
        EXPECT_NE(refused, std::string::npos) << run.transcript;
        EXPECT_EQ(run.transcript.find(refusal, refused + 1), std::string::npos) << run.transcript;
        // The refused directory never reached the path slot, not even behind its NUL.
        EXPECT_EQ(drive.ReadFile("C:\\KEL\\KEL.COM"), launcher);
        const std::vector<std::uint8_t> main_image = drive.ReadFile("C:\\KEL\\MAIN.KEL");
        const std::string text = row.saved_text;
        std::vector<std::uint8_t> slot(text.begin(), text.end());
        slot.resize(80, 0);
        EXPECT_EQ(std::vector<std::uint8_t>(main_image.begin() + static_cast<long>(row.slot),
                                            main_image.begin() + static_cast<long>(row.slot) + 80),
                  slot);
    }
}

// What another program does to one installation file while kelconf shows its menu.
enum class Meddling { kRewrite, kRewriteKeepingTheTime, kRemove, kTouch, kCopyBack, kAppendLine };

void Meddle(const std::filesystem::path& file, Meddling meddling) {
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct stat old_status {};
    ::stat(file.c_str(), &old_status);
    const std::filesystem::path copy = file.string() + ".new";
    const auto write = [&](const std::filesystem::path& to) {
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    };
    switch (meddling) {
        case Meddling::kRewrite:
            bytes[1] ^= 0x01;
            write(file);
            break;
        case Meddling::kRewriteKeepingTheTime: {
            bytes[1] ^= 0x01;
            write(file);
            const struct timespec times[2] = {old_status.st_atim, old_status.st_mtim};
            ::utimensat(AT_FDCWD, file.c_str(), times, 0);
            break;
        }
        case Meddling::kRemove:
            std::filesystem::remove(file);
            break;
        case Meddling::kTouch:
            std::filesystem::last_write_time(
                file, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
            break;
        case Meddling::kCopyBack:
            write(copy);
            std::filesystem::rename(copy, file);
            break;
        case Meddling::kAppendLine: {
            std::ofstream out(file, std::ios::binary | std::ios::app);
            out << "REM added by another program\r\n";
            break;
        }
    }
}

// kelconf replaces no file that it read once its stamp moved: another program wrote it,
// even where the bytes are the same again under a new time or a new inode.
TEST(SaveAndQuit, RefusesToReplaceAFileChangedSinceItWasRead) {
    const struct {
        const char* file;
        Meddling meddling;
    } cases[] = {
        {"KEL.CFG", Meddling::kRewrite},
        {"MAIN.KEL", Meddling::kRewrite},
        {"KEL.COM", Meddling::kRewriteKeepingTheTime},
        {"KEL.CFG", Meddling::kRemove},
        {"MAIN.KEL", Meddling::kTouch},
        {"KEL.COM", Meddling::kCopyBack},
        {"KEL.CFG", Meddling::kCopyBack},
        // lines past those that kelconf reads, which saving would drop
        {"KEL.CFG", Meddling::kAppendLine},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.file) + " " + std::to_string(static_cast<int>(row.meddling)));
        TempDrive drive('C');
        WriteInstallation(drive, "C:\\KEL");
        const std::string name = std::string("C:\\KEL\\") + row.file;
        KelconfSession session(drive, "C:\\KEL");
        ASSERT_TRUE(session.WaitFor("Make your choice\n"));
        Meddle(drive.Host(name), row.meddling);
        const HostTree meddled = ReadHostTree(drive, "C");

        session.Type("s\n");
        EXPECT_TRUE(session.WaitFor("Quit\n\nNot saved: " + name +
                                    " was changed by another program since kelconf read it\n"
                                    "Make your choice\n"))
            << session.transcript();
        session.Type("q\n");

        EXPECT_EQ(session.WaitForExit(), 0);
        EXPECT_EQ(ReadHostTree(drive, "C"), meddled);  // nothing is written
    }
}

// A move erases the old copies, so it checks them as it checks the files it replaces: one
// that another program (or a second kelconf) saved into since is neither erased nor
// overwritten, and nothing is written.
TEST(SaveAndQuit, AMoveRefusesWhenAnOldCopyChangedSinceItWasRead) {
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    drive.MakeFolder("C:\\NEW");
    KelconfSession session(drive, "C:\\KEL");
    session.Type("k\nC:\\NEW\n");
    ASSERT_TRUE(session.WaitFor("Quit\n\nMake your choice\n"));
    Meddle(drive.Host("C:\\KEL\\KEL.CFG"), Meddling::kRewrite);
    const HostTree meddled = ReadHostTree(drive, "C");

    session.Type("s\n");
    EXPECT_TRUE(
        session.WaitFor("Not saved: C:\\KEL\\KEL.CFG was changed by another program "
                        "since kelconf read it\nMake your choice\n"))
        << session.transcript();
    session.Type("q\n");

    EXPECT_EQ(session.WaitForExit(), 0);
    EXPECT_EQ(ReadHostTree(drive, "C"), meddled);
}

namespace {

#ifdef __linux__
// An extended attribute's value, or nothing.
std::string AttributeOf(const std::filesystem::path& file, const char* name) {
    char value[256];
    const ssize_t size = ::getxattr(file.c_str(), name, value, sizeof value);
    return size < 0 ? std::string() : std::string(value, static_cast<std::size_t>(size));
}

// An access ACL as the host keeps it: owner rw, user 65534 r, group none, mask r, other none.
std::string NamedUserAcl() {
    const std::uint32_t version = 2;
    const std::uint16_t entries[][2] = {{0x01, 6}, {0x02, 4}, {0x04, 0}, {0x10, 4}, {0x20, 0}};
    const std::uint32_t ids[] = {~0u, 65534, ~0u, ~0u, ~0u};
    std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        acl.append(reinterpret_cast<const char*>(entries[i]), sizeof entries[i]);
        acl.append(reinterpret_cast<const char*>(&ids[i]), sizeof ids[i]);
    }
    return acl;
}

int FileFlagsOf(const std::filesystem::path& file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    int flags = 0;
    if (descriptor < 0 || ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0) {
        flags = -1;
    }
    ::close(descriptor);
    return flags;
}

bool SetNoAccessTime(const std::filesystem::path& file) {
    int flags = FileFlagsOf(file);
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    flags |= FS_NOATIME_FL;
    const bool set = flags >= 0 && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(descriptor);
    return set;
}
#endif

}  // namespace

// The new file takes the old one's extended attributes, its ACL among them, and its file
// flags, as cp --preserve=all keeps them; where the host takes none, nothing is said.
TEST(SaveAndQuit, KeepsTheExtendedAttributesAclAndFlagsOfAFileReplaced) {
    SKIP_FOR_WINDOWS_PROGRAM("extended attributes and ACLs are those of the POSIX host");
#ifdef __linux__
    TempDrive drive('C');
    WriteInstallation(drive, "C:\\KEL");
    const std::filesystem::path file = drive.Host("C:\\KEL\\KEL.CFG");
    ::chmod(file.c_str(), 0640);
    const std::string acl = NamedUserAcl();
    if (::setxattr(file.c_str(), "user.note", "kept", 4, 0) != 0 ||
        ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
        GTEST_SKIP() << "the file system of the temporary folder takes no user attributes or ACLs";
    }
    const std::string acl_before = AttributeOf(file, "system.posix_acl_access");
    const bool flags_set = SetNoAccessTime(file);

    const RunResult run = RunKelconf(drive, "C:\\KEL", "a\nd\nzip\nm\ns\n");

    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("lacks"), std::string::npos) << run.errors;
    EXPECT_EQ(AttributeOf(file, "user.note"), "kept");
    EXPECT_EQ(AttributeOf(file, "system.posix_acl_access"), acl_before);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);  // the mask's bits stand for the group's
    if (flags_set) {
        EXPECT_NE(FileFlagsOf(file) & FS_NOATIME_FL, 0);
    }
#else
    GTEST_SKIP() << "extended attributes are read the Linux way here";
#endif
}
