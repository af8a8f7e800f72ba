/*
 * Writes a ShowReport as indented lines of text. ShowReportText owns one string and passes it to
 * the Append functions in turn, each of which adds its section at the end, so the order of the
 * calls is the order of the report. A section has a heading line with indented lines below it,
 * while a single value stands on one line behind its label. DescribeTextAttribute puts a colour
 * byte into words for the colours section and can be called on its own.
 */
#include "app/show_report_text.h"

#include <string_view>

#include "app/quoted_text.h"
#include "install/installation_state.h"
#include "install/launcher_image.h"
#include "install/setting_words.h"
#include "platform/cp437.h"

namespace {

constexpr std::string_view kIndent = "  ";
// Only a first reservation: a longer report still fits, as the string grows when it must.
constexpr std::size_t kReportRoom = 2048;  // a report of a few archivers fits without growing

// The sixteen colours of the text screen; a background takes only the first eight.
constexpr std::string_view kColourNames[16] = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white",
};

void AppendLine(std::string& text, std::string_view line) {
    text.append(line);
    text += '\n';
}

void AppendField(std::string& text, std::string_view label, std::string_view value) {
    text.append(label).append(": ").append(value);
    text += '\n';
}

// "/u/hd.img, partition 0, FAT16"; a floppy image has no partition.
void AppendImage(std::string& text, const DriveMapping& drive) {
    text.append(QuotedText(drive.image));
    // Partition 0 is named like any other; only a negative number leaves the words out.
    if (drive.partition >= 0) {
        text.append(", partition ").append(std::to_string(drive.partition));
    }
    text.append(", ").append(drive.file_system);
}

void AppendDrives(std::string& text, const ShowReport& report) {
    AppendLine(text, "Drives");
    for (const DriveMapping& drive : report.drives) {
        // The braces form a list of three characters, giving for example "C: ".
        text.append(kIndent).append({drive.letter, ':', ' '});
        // An empty image name means that the drive is a host folder, so the folder is shown
        // instead.
        if (drive.image.empty()) {
            text.append(QuotedText(drive.folder));
        } else {
            AppendImage(text, drive);
        }
        if (drive.read_only) {
            text.append(", read-only");
        }
        text.append(" (from ").append(QuotedText(drive.from)).append(")\n");
    }
}

void AppendFiles(std::string& text, const ShowReport& report) {
    AppendLine(text, "Files");
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const PlacedFile& file = report.files[i];
        text.append(kIndent)
            .append(InstallationFileName(static_cast<InstallationFileKind>(i)))
            .append(": ");
        text.append(Cp437ToUtf8(file.dos_path));
        text.append(" (").append(QuotedText(file.host_text)).append(")\n");
    }
}

void AppendColours(std::string& text, const ShowReport& report) {
    AppendLine(text, "Colours");
    for (const ShownColour& colour : report.colours) {
        // to_string takes the byte as an integer, so 31 is written as the digits "31" and not as a
        // character. The whole line then ends in "31 (white on blue)".
        text.append(kIndent).append(colour.name).append(": ").append(std::to_string(colour.value));
        text.append(" (").append(DescribeTextAttribute(colour.value)).append(")\n");
    }
}

void AppendDisplayOptions(std::string& text, std::uint8_t display_options) {
    AppendField(text, "Display options", std::to_string(display_options));
    const DisplayOptionsChoice choice = DecodeDisplayOptions(display_options);
    // This test also has to come before CurrentSettingsLines, so that the odd order is read ahead
    // of the settings that do have a line.
    if (choice.sort_order >= kSortOrderCount) {  // the dialogue shows no line for it
        text.append(kIndent).append("sort order ").append(std::to_string(choice.sort_order));
        text.append(", which has no meaning\n");
    }
    for (const std::string_view line : CurrentSettingsLines(choice)) {
        text.append(kIndent).append(line);
        text += '\n';
    }
}

void AppendCommand(std::string& text, std::string_view label, const std::string& command) {
    text.append(kIndent).append(kIndent).append(label).append(": ").append(command);
    text += '\n';
}

// The second command has two meanings: in file-list mode it works on the list, otherwise it adds a
// file. The label follows the flag, and the third command is left out in file-list mode because it
// is empty there.
void AppendArchivers(std::string& text, const ShowReport& report) {
    AppendLine(text, "Archivers");
    for (const ShownArchiver& archiver : report.archivers) {
        text.append(kIndent).append(archiver.extension);
        text.append(archiver.file_list ? ", file-list mode\n" : "\n");
        AppendCommand(text, "extract", archiver.extract);
        if (archiver.file_list) {
            AppendCommand(text, "file list", archiver.second);
        } else {
            AppendCommand(text, "add file", archiver.second);
            AppendCommand(text, "add directory", archiver.third);
        }
    }
}

// Only a report with problems has the section.
void AppendProblems(std::string& text, const ShowReport& report) {
    if (report.problems.empty()) {
        return;
    }
    AppendLine(text, "Problems");
    for (const std::string& problem : report.problems) {
        text.append(kIndent).append(problem);
        text += '\n';
    }
}

}  // namespace

std::string DescribeTextAttribute(std::uint8_t attribute) {
    // The low four bits pick the foreground. For 0x1F they are 15, white, and the bits above give
    // 1, blue: "white on blue".
    std::string words(kColourNames[attribute & 0x0F]);
    // The mask keeps bits 4 to 6 and drops bit 7, which is the blink bit and no part of the
    // background. 0x9F shifted is 9, masked 1, so it is still "on blue", with ", blinking" added
    // below.
    words.append(" on ").append(kColourNames[(attribute >> 4) & 0x07]);
    if ((attribute & 0x80) != 0) {
        words.append(", blinking");
    }
    return words;
}

std::string ShowReportText(const ShowReport& report) {
    std::string text;
    text.reserve(kReportRoom);
    // ShowReportJson has the same sections in the same order, so a section moved or added here
    // needs the same change there.
    AppendDrives(text, report);
    AppendField(text, "PATH", report.path);
    AppendField(text, "Current directory", report.current_directory);
    AppendFiles(text, report);
    AppendField(text, "KEL directory", report.kel_directory);
    AppendField(text, "Editor", report.editor);
    AppendColours(text, report);
    AppendDisplayOptions(text, report.display_options);
    AppendArchivers(text, report);
    AppendProblems(text, report);
    return text;
}
