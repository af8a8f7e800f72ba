#include "dialogs/data_directory_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_drive.h"
#include "support/typed_console.h"

namespace {

// Drives C and D; C holds KEL and WORK, and C:\WORK is the current directory.
class DataDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        drive.AddDrive('D');
        drive.MakeFolder("C:\\KEL");
        drive.MakeFolder("C:\\WORK");
        ASSERT_EQ(ChangeDirectory(drive.view(), "C:\\WORK"), 0);
        state.data_directory = "C:\\KEL\\";
    }

    std::string Run(const std::string& typed) {
        TypedConsole typed_console(typed);
        DataDirectoryDialogue(typed_console.console, drive.view(), state);
        return typed_console.Transcript();
    }

    TempDrive drive{'C'};
    InstallationState state;
};

TEST_F(DataDirectory, AnEmptyAnswerKeepsTheDirectoryEntersItAndMarksRelocation) {
    EXPECT_EQ(Run("\n"), R"(Current dirctory of kel is: C:\KEL
Give new path of KEL [C:\KEL]

)");
    EXPECT_EQ(state.data_directory, "C:\\KEL\\");
    EXPECT_EQ(state.previous_data_directory, "C:\\KEL\\");
    EXPECT_EQ(CurrentDirectory(drive.view()), "C:\\KEL");
}

TEST_F(DataDirectory, ARootKeepsItsBackslash) {
    state.data_directory = "C:\\";
    EXPECT_EQ(Run("\n"), R"(Current dirctory of kel is: C:\
Give new path of KEL [C:\]

)");
    EXPECT_EQ(state.data_directory, "C:\\");
    EXPECT_EQ(CurrentDirectory(drive.view()), "C:\\");
}

TEST_F(DataDirectory, ALaterVisitStartsFromTheDirectoryTheEarlierOneStored) {
    drive.MakeFolder("D:\\NEW");
    Run("D:\\NEW\n");
    const std::string transcript = Run("\n");
    EXPECT_EQ(transcript, R"(Current dirctory of kel is: D:\NEW
Give new path of KEL [D:\NEW]

)");
    EXPECT_EQ(state.previous_data_directory, "D:\\NEW\\");
    EXPECT_EQ(state.data_directory, "D:\\NEW\\");
}

TEST_F(DataDirectory, StoresAFullPathAsTypedAndAnyOtherAnswerAsTheFullPathItNames) {
    drive.MakeFolder("C:\\WORK\\NEW");
    drive.MakeFolder("C:\\WORK\\SUB");
    drive.MakeFolder("D:\\DATA\\KEL");
    struct Case {
        const char* typed;
        const char* stored;
        const char* current;  // the current directory the test leaves
    };
    const Case cases[] = {
        {"D:\\DATA\\KEL", "D:\\DATA\\KEL\\", "D:\\DATA\\KEL"},
        {"D:\\DATA\\KEL\\", "D:\\DATA\\KEL\\", "D:\\DATA\\KEL"},  // no second backslash
        {"d:\\data\\Kel", "d:\\data\\Kel\\", "D:\\DATA\\KEL"},    // case kept
        {"D:\\", "D:\\", "D:\\"},
        {"new", "C:\\WORK\\NEW\\", "C:\\WORK\\NEW"},
        {"..\\kel", "C:\\KEL\\", "C:\\KEL"},
        {"C:sub", "C:\\WORK\\SUB\\", "C:\\WORK\\SUB"},
        {"\\KEL", "C:\\KEL\\", "C:\\KEL"},
        {".", "C:\\WORK\\", "C:\\WORK"},
        {"d:data", "D:\\DATA\\", "D:\\DATA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(ChangeDirectory(drive.view(), "D:\\"), 0);
        ASSERT_EQ(ChangeDirectory(drive.view(), "C:\\WORK"), 0);
        state.data_directory = "C:\\KEL\\";
        const std::string transcript = Run(std::string(c.typed) + "\n");
        EXPECT_EQ(transcript,
                  "Current dirctory of kel is: C:\\KEL\nGive new path of KEL [C:\\KEL]\n" +
                      std::string(c.typed) + "\n");
        EXPECT_EQ(state.data_directory, c.stored);
        EXPECT_EQ(CurrentDirectory(drive.view()), c.current);
    }
}

TEST_F(DataDirectory, ADriveAloneIsItsRootAndChangesOnlyTheDrive) {
    drive.MakeFolder("D:\\SUB");
    ASSERT_EQ(ChangeDirectory(drive.view(), "D:\\SUB"), 0);
    ASSERT_EQ(ChangeDirectory(drive.view(), "C:\\WORK"), 0);

    Run("D:\n");

    EXPECT_EQ(state.data_directory, "D:\\");
    EXPECT_EQ(CurrentDirectory(drive.view()), "D:\\SUB");
}

TEST_F(DataDirectory, NoToTheCreateQuestionAsksForThePathAgain) {
    const std::string transcript = Run("C:\\MISSING\nx\n\nn\n\n");
    EXPECT_EQ(transcript, R"(Current dirctory of kel is: C:\KEL
Give new path of KEL [C:\KEL]
C:\MISSING
Directory doesn't exist, create (y/n)
x

n
Give new path of KEL [C:\KEL]

)");
    EXPECT_FALSE(drive.Exists("C:\\MISSING"));
    EXPECT_EQ(state.data_directory, "C:\\KEL\\");
    EXPECT_TRUE(state.made_directories.empty());
}

TEST_F(DataDirectory, CreatesTheDirectoryWithoutEnteringIt) {
    struct Case {
        const char* typed;
        const char* stored;
        const char* created;
        const char* current;
    };
    const Case cases[] = {
        {"C:\\MADE", "C:\\MADE\\", "C:\\MADE", "C:\\WORK"},
        {"fresh", "C:\\WORK\\FRESH\\", "C:\\WORK\\FRESH", "C:\\WORK"},
        // The failed test has already made D current; that change stays.
        {"D:\\NEW", "D:\\NEW\\", "D:\\NEW", "D:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(ChangeDirectory(drive.view(), "C:\\WORK"), 0);
        const std::string transcript = Run(std::string(c.typed) + "\nyes\n");
        EXPECT_EQ(transcript,
                  "Current dirctory of kel is: C:\\KEL\nGive new path of KEL [C:\\KEL]\n" +
                      std::string(c.typed) + "\nDirectory doesn't exist, create (y/n)\nyes\n");
        EXPECT_EQ(state.data_directory, c.stored);
        EXPECT_TRUE(drive.Exists(c.created));
        EXPECT_EQ(state.made_directories, std::vector<std::string>{c.created});  // in full
        EXPECT_EQ(CurrentDirectory(drive.view()), c.current);
        state.data_directory = "C:\\KEL\\";
        state.made_directories.clear();
    }
}

TEST_F(DataDirectory, AFailedCreationNamesTheAnswerAsTypedAndAsksAgain) {
    const std::string transcript = Run("c:\\no\\such\nY\n\n");
    EXPECT_EQ(transcript, R"(Current dirctory of kel is: C:\KEL
Give new path of KEL [C:\KEL]
c:\no\such
Directory doesn't exist, create (y/n)
Y
Can't create c:\no\such please try again
Give new path of KEL [C:\KEL]

)");
    EXPECT_FALSE(drive.Exists("C:\\NO"));
    EXPECT_EQ(state.data_directory, "C:\\KEL\\");
}

TEST_F(DataDirectory, RefusesADirectoryWithNoRoomInThePathSlotBeforeTestingIt) {
    const std::string deep = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG";
    // Stored with its backslash, the first has 71 characters and fits; the second has 72.
    const std::string fits = "C:\\" + deep + "\\HHHH";
    const std::string too_long = "C:\\" + deep + "\\HHHHH";
    // A relative answer is judged by the full path it names: C:\WORK\, 63 more and \.
    const std::string relative = deep.substr(0, 60) + "G.A";
    ASSERT_EQ(fits.size() + 1, 71u);
    ASSERT_EQ(too_long.size() + 1, 72u);
    ASSERT_EQ(relative.size(), 63u);
    drive.MakeFolder("C:\\" + deep);
    drive.MakeFolder(too_long);
    drive.MakeFolder("C:\\WORK\\" + relative);
    const std::string refusal =
        "The directory of KEL can have at most 71 characters, its last \\ included\n";
    const std::string prompt = "Give new path of KEL [C:\\KEL]\n";

    const std::string transcript = Run(too_long + "\n" + relative + "\n" + fits + "\ny\n");

    EXPECT_EQ(transcript, "Current dirctory of kel is: C:\\KEL\n" + prompt + too_long + "\n" +
                              refusal + prompt + relative + "\n" + refusal + prompt + fits +
                              "\nDirectory doesn't exist, create (y/n)\ny\n");
    EXPECT_EQ(state.data_directory, fits + "\\");
    EXPECT_TRUE(drive.Exists(fits));
    EXPECT_EQ(CurrentDirectory(drive.view()), "C:\\WORK");
}

}  // namespace
