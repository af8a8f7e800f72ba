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

const std::vector<PlacedFile> kWrittenInNew = {
    {"D:\\NEW\\KEL.COM", "/u/d/NEW/KEL.COM"},
    {"D:\\NEW\\KEL.CFG", "/u/d/NEW/KEL.CFG"},
    {"D:\\NEW\\MAIN.KEL", "/u/d/NEW/MAIN.KEL"},
};

const std::string kSavedInKel =
    "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in C:\\KEL\\ (/u/dos/KEL)";
const std::string kSavedInNew =
    "kelconf: saved KEL.COM, KEL.CFG and MAIN.KEL in D:\\NEW\\ (/u/d/NEW)";
const std::string kStartsFromNew =
    "kelconf: KEL now starts from D:\\NEW\\ (/u/d/NEW), which the DOS PATH (or the emulator's "
    "autoexec) must name";
const std::string kRescan =
    "kelconf: an emulator that caches folder listings must rescan them first (in DOSBox: RESCAN)";

}  // namespace

TEST(SaveNoteLines, TellWhatWasWrittenMovedAndLeftBehind) {
    struct Case {
        const char* name;
        SaveNotes notes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"in place",
         {"C:\\KEL\\", "/u/dos/KEL", kWrittenInKel, {}, false, kWrittenInKel[0]},
         {kSavedInKel}},
        {"the launcher came from another folder, which keeps the old settings",
         {"C:\\KEL\\",
          "/u/dos/KEL",
          kWrittenInKel,
          {},
          false,
          {"C:\\BIN\\KEL.COM", "/u/dos/BIN/KEL.COM"}},
         {kSavedInKel,
          "kelconf: KEL.COM was found in C:\\BIN\\ (/u/dos/BIN), and the copy "
          "there still holds the old settings"}},
        {"a move erases the old files",
         {"D:\\NEW\\",
          "/u/d/NEW",
          kWrittenInNew,
          {{"C:\\KEL\\KEL.COM", "/u/dos/KEL/KEL.COM"},
           {"C:\\KEL\\MAIN.KEL", "/u/dos/KEL/MAIN.KEL"},
           {"C:\\KEL\\KEL.CFG", "/u/dos/KEL/KEL.CFG"}},
          true,
          {"C:\\KEL\\KEL.COM", "/u/dos/KEL/KEL.COM"}},
         {kSavedInNew,
          "kelconf: erased the old KEL.COM, MAIN.KEL and KEL.CFG in C:\\KEL\\ (/u/dos/KEL)",
          kStartsFromNew, kRescan}},
        {"a move erases a launcher from another folder, named by its own folder",
         {"D:\\NEW\\",
          "/u/d/NEW",
          kWrittenInNew,
          {{"C:\\BIN\\KEL.COM", "/u/dos/BIN/KEL.COM"},
           {"C:\\KEL\\MAIN.KEL", "/u/dos/KEL/MAIN.KEL"},
           {"C:\\KEL\\KEL.CFG", "/u/dos/KEL/KEL.CFG"}},
          true,
          {"C:\\BIN\\KEL.COM", "/u/dos/BIN/KEL.COM"}},
         {kSavedInNew, "kelconf: erased the old KEL.COM in C:\\BIN\\ (/u/dos/BIN)",
          "kelconf: erased the old MAIN.KEL and KEL.CFG in C:\\KEL\\ (/u/dos/KEL)", kStartsFromNew,
          kRescan}},
        {"a move that erased nothing, such as one onto the same host folder",
         {"D:\\NEW\\",
          "/u/d/NEW",
          kWrittenInNew,
          {},
          true,
          {"C:\\KEL\\KEL.COM", "/u/d/NEW/KEL.COM"}},
         {kSavedInNew, kStartsFromNew, kRescan,
          "kelconf: KEL.COM was found in C:\\KEL\\ (/u/d/NEW), and the copy there still holds "
          "the old settings"}},
        {"a root folder, and DOS text shown through its code page",
         {"E:\\",
          "/mnt/e",
          {{"E:\\KEL.COM", "/mnt/e/KEL.COM"}, {"E:\\CAF\x82\\KEL.CFG", ""}},
          {},
          false,
          {"E:\\KEL.COM", "/mnt/e/KEL.COM"}},
         {"kelconf: saved KEL.COM in E:\\ (/mnt/e)", "kelconf: saved KEL.CFG in E:\\CAFé\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaveNoteLines(c.notes), c.lines);
    }
}

TEST(FailureNoteLine, NamesTheFileInBothFormsTheStepAndTheReason) {
    struct Case {
        FileService service;
        HostStep step;
        std::string reason;
        std::string line;
    };
    const std::string main_kel = "C:\\KEL\\MAIN.KEL (/u/dos/KEL/MAIN.KEL)";
    const Case cases[] = {
        {FileService::kWriteByteImage, HostStep::kOpen, "Permission denied",
         "kelconf: cannot open " + main_kel + " for writing: Permission denied"},
        {FileService::kReadByteImage, HostStep::kOpen, "it is read-only",
         "kelconf: cannot open " + main_kel + " for reading: it is read-only"},
        {FileService::kReadTextLines, HostStep::kRead, "Input/output error",
         "kelconf: cannot read " + main_kel + ": Input/output error"},
        {FileService::kWriteTextLines, HostStep::kWrite, "No space left on device",
         "kelconf: cannot write " + main_kel + ": No space left on device"},
        {FileService::kWriteByteImage, HostStep::kFlush, "Input/output error",
         "kelconf: cannot flush " + main_kel + " to disk: Input/output error"},
        {FileService::kWriteByteImage, HostStep::kClose, "Input/output error",
         "kelconf: cannot close " + main_kel + " after writing: Input/output error"},
        {FileService::kReadByteImage, HostStep::kClose, "Input/output error",
         "kelconf: cannot close " + main_kel + " after reading: Input/output error"},
        {FileService::kWriteByteImage, HostStep::kRename, "Permission denied",
         "kelconf: cannot rename the new file over " + main_kel + ": Permission denied"},
        {FileService::kWriteByteImage, HostStep::kOpen, "",
         "kelconf: cannot open " + main_kel + " for writing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        IoFailure failure{
            5, "", c.service, c.step, "C:\\KEL\\MAIN.KEL", "/u/dos/KEL/MAIN.KEL", c.reason};
        EXPECT_EQ(FailureNoteLine(failure), c.line);
    }
    const IoFailure no_host{3,
                            "0004:0001",
                            FileService::kWriteTextLines,
                            HostStep::kOpen,
                            "E:\\\x80\\KEL.CFG",
                            "",
                            "its drive is not mapped"};
    EXPECT_EQ(FailureNoteLine(no_host),
              "kelconf: cannot open E:\\Ç\\KEL.CFG for writing: its drive is not mapped");
}
