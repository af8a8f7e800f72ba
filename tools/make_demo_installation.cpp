// Makes a demo KEL installation below a host folder that DOS sees as drive C:
// KEL\ holds the three installation files, TOOLS\ the programs that they name.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "demo_installation.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_installation FOLDER\n");
        return 64;
    }
    try {
        const std::filesystem::path drive = argv[1];
        WriteDemoInstallation(drive / "KEL", DemoOptions{});
        WriteDemoTools(drive / "TOOLS");
        std::filesystem::create_directories(drive / "WORK");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "make_demo_installation: %s\n", failure.what());
        return 1;
    }
    return 0;
}
