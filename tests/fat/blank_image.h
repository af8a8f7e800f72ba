#pragma once

#include <filesystem>

// A blank 1.44 MiB FAT12 floppy image, as DOS FORMAT leaves one, written by the test itself
// for hosts that have no mkfs.fat.
void WriteBlankFloppyImage(const std::filesystem::path& path);
