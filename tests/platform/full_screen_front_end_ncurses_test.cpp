#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/screen/console.h"
#include "platform/screen/front_end.h"
#include "platform/screen/program_end.h"
#include "support/terminal_type.h"

// The program asks terminfo before it chooses the full screen, so this is rare: a terminal
// that still cannot be taken over ends the program as the end of input does, and what was
// written is printed where the screen would have been.
TEST(FullScreenFrontEnd, ATerminalThatCannotBeTakenOverEndsTheProgramAsTheInputsEnd) {
    ScopedTerminalType type("kelconf-unknown-terminal");
    const std::unique_ptr<FrontEnd> front_end = MakeFullScreenFrontEnd();
    Console console;
    console.front_end = front_end.get();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();

    WriteText(console, "Name: ");
    int exit_status = 0;
    try {
        ReadLine(console, 79);
    } catch (const ProgramEnd& end) {
        exit_status = end.exit_status;
    }
    front_end->Finish(console);

    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Name: ");
    EXPECT_EQ(exit_status, 255);
    EXPECT_NE(errors.find("kelconf: cannot take over the terminal"), std::string::npos) << errors;
}
