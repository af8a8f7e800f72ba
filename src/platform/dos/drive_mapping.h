#pragma once

#include <memory>
#include <string>

struct FatVolume;

// One DOS drive as the user's DOS has it: a letter, the host folder or the disk image that
// holds its files, and where the mapping came from. Options, emulator configurations and the DOS
// view all keep a drive in this one record.
struct DriveMapping {
    char letter = 'C';       // upper case
    std::string folder;      // the host folder, as the host names it
    bool read_only = false;  // a CD-ROM or a read-only mount: writes fail with 5
    std::string from;  // "--drive", "KELCONF_DRIVES", "FILE:LINE" of a MOUNT, or the folder found
    // A drive kept in a disk image names the image file, as the host names it, in place of
    // a folder, and keeps its volume, opened once for the run (fat_image_drive.h).
    std::string image = {};
    int partition = -1;            // the partition taken; -1: a floppy or superfloppy image
    std::string file_system = {};  // "FAT12", "FAT16" or "FAT32"
    std::shared_ptr<FatVolume> volume = nullptr;
};
