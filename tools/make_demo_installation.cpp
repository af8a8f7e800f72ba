// Makes a demo KEL installation below a host folder that DOS sees as drive C:
// KEL\ holds the three installation files, TOOLS\ the programs that they name.
// A second argument gives the length of MAIN.KEL (the benchmarks take a large one).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "demo_installation.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_demo_installation FOLDER [MAIN_KEL_LENGTH]\n");
        return 64;
    }
    try {
        const std::filesystem::path drive = argv[1];
        DemoOptions options;
        if (argc == 3) {
            options.main_image_length = std::strtoull(argv[2], nullptr, 10);
        }
        WriteDemoInstallation(drive / "KEL", options);
        WriteDemoTools(drive / "TOOLS");
        std::filesystem::create_directories(drive / "WORK");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "make_demo_installation: %s\n", failure.what());
        return 1;
    }
    return 0;
}
