#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drive_mapping.h"
#include "platform/dos/fat/fat_volume.h"

// Drives kept in disk images, as the options and the emulator configurations name them.

// What opening the image of a drive tells the run.
struct ImageDriveOpening {
    bool mapped = false;
    // No image that kelconf can read, or no such partition: the option that named it is
    // wrong, and a configuration's mount is skipped.
    bool not_usable = false;
    bool partition_refused = false;  // of those: the image has no such FAT partition
    std::string message;             // why it was not mapped, naming the drive and the file
    std::string note;                // the image was rolled back from its journal
    std::string warning;  // another program holds the image, so saving into it is refused
};

// Opens the image that mapping.image names, as partition (kFirstFatPartition: the first
// FAT one), into the mapping.
ImageDriveOpening OpenDriveImage(DriveMapping& mapping, int partition);

// What an opened image comes to: mapped; a partition that --partition chose and the image
// lacks, the option's fault; no image that kelconf can read; or one that cannot be used now,
// which stops the run.
enum class ImageVerdict { kMapped, kPartitionOptionWrong, kNotUsable, kRefused };
ImageVerdict VerdictOf(const ImageDriveOpening& opening, const std::map<char, int>& partitions,
                       char letter);

// "L=VALUE" or "L:=VALUE", with a letter of either case: the letter in upper case and the
// value, which is not empty; a letter of 0 for anything else.
struct DriveAssignment {
    char letter = 0;
    std::string_view value;
};
DriveAssignment SplitDriveAssignment(std::string_view text);

// The --partition values by drive letter: "L=N" or "L:=N". Empty, with the error, when one
// is wrong.
std::string ParsePartitionChoices(const std::vector<std::string>& written,
                                  std::map<char, int>& partitions);

// The partition of the drive that the options ask for, else asked (a configuration's own).
int PartitionFor(const std::map<char, int>& partitions, char letter, int asked);

// The status of a run stopped by an image that cannot be used now (a form kelconf cannot
// read, another sector size, a repair that cannot be made, a host failure).
inline constexpr int kImageRefusedStatus = 66;
