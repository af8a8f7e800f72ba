/*
 * Keeps one drive C for the whole process, hands out views of it by value, and traps when an
 * invariant fails.
 */
#include "fuzz_drive.h"

#include <string>

TempDrive& FuzzDrive() {
    static TempDrive drive('C');
    return drive;
}

DosView FuzzDriveView(std::string_view current_directory) {
    FuzzDrive().MakeFolder(std::string("C:") + std::string(current_directory));
    DosView view = FuzzDrive().view();
    view.drives[2].current_directory = std::string(current_directory);
    return view;
}

void Require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}
