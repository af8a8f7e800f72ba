/*
 * Opens the disk images behind drives and sorts each outcome into a verdict, and parses the
 * L=VALUE forms that name drives and partitions. ParsePartitionChoices fills a map keyed by
 * upper-case letter; PartitionFor picks the partition to open from it, and VerdictOf consults it
 * again to tell whether a missing partition was the user's own choice.
 */
#include "app/image_drives.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "platform/dos/dos_text.h"
#include "platform/dos/fat_image_drive.h"

namespace {

constexpr int kMostPartition = 255;

std::string DriveName(char letter) {
    return std::string("drive ") + letter + ":";
}

}  // namespace

ImageDriveOpening OpenDriveImage(DriveMapping& mapping, int partition) {
    const FatOpenResult result = OpenImageDrive(mapping, partition);
    ImageDriveOpening opening;
    opening.note = result.note;
    if (Failed(result)) {
        // A refusal of another kind leaves both flags false, which VerdictOf turns into kRefused
        // and so into the end of the run.
        opening.not_usable = result.refusal == FatRefusal::kNotAnImage ||
                             result.refusal == FatRefusal::kNoSuchPartition;
        opening.partition_refused = result.refusal == FatRefusal::kNoSuchPartition;
        opening.message = DriveName(mapping.letter) + " " + result.message;
        return opening;
    }
    opening.mapped = true;
    if (IsImageHeldElsewhere(mapping)) {
        opening.warning = DriveName(mapping.letter) + " is " + mapping.image +
                          ", which another program holds (the emulator may still have it "
                          "mounted): saving into it will be refused";
    }
    return opening;
}

ImageVerdict VerdictOf(const ImageDriveOpening& opening, const std::map<char, int>& partitions,
                       char letter) {
    // This test comes first because a refused partition also sets not_usable. The letter is looked
    // up as it stands, so it has to be in upper case like the keys.
    if (opening.partition_refused && partitions.contains(letter)) {
        return ImageVerdict::kPartitionOptionWrong;
    }
    if (opening.not_usable) {
        return ImageVerdict::kNotUsable;
    }
    return opening.mapped ? ImageVerdict::kMapped : ImageVerdict::kRefused;
}

DriveAssignment SplitDriveAssignment(std::string_view text) {
    // "C=X" has its equals sign at 1 and "C:=X" at 2. The size test then refuses "C=" and "C:=",
    // whose value would be empty. The value is a view into text and must not outlive it.
    const std::size_t equals = text.size() > 2 && text[1] == ':' ? 2 : 1;
    if (text.size() <= equals + 1 || text[equals] != '=' || !IsAsciiLetter(text[0])) {
        return {};
    }
    return {UpperCaseLetter(text[0]), text.substr(equals + 1)};
}

std::string ParsePartitionChoices(const std::vector<std::string>& written,
                                  std::map<char, int>& partitions) {
    for (const std::string& choice : written) {
        const DriveAssignment assignment = SplitDriveAssignment(choice);
        const std::string_view number_text = assignment.value;
        int number = -1;
        const char* end = number_text.data() + number_text.size();
        // from_chars stops at the x of "4x", short of end. A number too large for an int is read
        // to the end but leaves number at -1, so the range test refuses it.
        const bool well_formed = assignment.letter != 0 &&
                                 std::from_chars(number_text.data(), end, number).ptr == end &&
                                 number >= 0 && number <= kMostPartition;
        if (!well_formed) {
            return "--partition: a partition is chosen as L=N or L:=N, with a letter A to Z and "
                   "N from 0 to 255: '" +
                   choice + "'";
        }
        // "c=1" and "C:=2" share the key C, so the second is refused.
        if (!partitions.emplace(assignment.letter, number).second) {
            return "--partition: " + DriveName(assignment.letter) + " is given twice";
        }
    }
    return {};
}

int PartitionFor(const std::map<char, int>& partitions, char letter, int asked) {
    // Presence decides, not the value, since 0 is a partition number that can be chosen.
    const auto chosen = partitions.find(UpperCaseLetter(letter));
    return chosen != partitions.end() ? chosen->second : asked;
}
