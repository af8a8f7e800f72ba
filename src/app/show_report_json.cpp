/*
 * Turns a ShowReport into JSON text, either whole or, for an installation that could not be used,
 * as the places searched and the error. Small builders each make the value of one key, and the two
 * public functions put these together and hand the result to Dumped. The ordered JSON type keeps
 * keys as they were inserted, so the order of the assignments is the order of the output.
 */
#include "app/show_report_json.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "install/installation_state.h"
#include "install/launcher_image.h"
#include "install/setting_words.h"
#include "platform/cp437.h"

namespace {

using Json = nlohmann::ordered_json;

// A floppy or superfloppy image has no partition.
Json PartitionJson(int partition) {
    // Partition 0 is a real partition and stays the number 0; a negative value becomes null. Both
    // arms are wrapped in Json because the conditional needs one common type.
    return partition < 0 ? Json(nullptr) : Json(partition);
}

Json DrivesJson(const ShowReport& report) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json drives = Json::array();
    for (const DriveMapping& drive : report.drives) {
        // A filled image name is what tells an image drive from a folder drive. The two kinds have
        // different keys, so a reader can tell them apart by "image" or "folder".
        if (!drive.image.empty()) {
            // The letter is made a string because a plain char would be stored as a number, 67 for
            // C.
            drives.push_back({{"letter", std::string(1, drive.letter)},
                              {"image", drive.image},
                              {"partition", PartitionJson(drive.partition)},
                              {"file_system", drive.file_system},
                              {"read_only", drive.read_only},
                              {"from", drive.from}});
            continue;
        }
        drives.push_back({{"letter", std::string(1, drive.letter)},
                          {"folder", drive.folder},
                          {"read_only", drive.read_only},
                          {"from", drive.from}});
    }
    return drives;
}

Json FilesJson(const ShowReport& report) {
    Json files = Json::object();
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const PlacedFile& file = report.files[i];
        const std::string name(InstallationFileName(static_cast<InstallationFileKind>(i)));
        files[name] = {{"dos", Cp437ToUtf8(file.dos_path)}, {"host", file.host_text}};
    }
    return files;
}

Json ColoursJson(const ShowReport& report) {
    Json colours = Json::array();
    for (const ShownColour& colour : report.colours) {
        colours.push_back({{"name", colour.name}, {"value", colour.value}});
    }
    return colours;
}

// An order without a name is given as its number.
Json SortJson(int sort_order) {
    if (sort_order < kSortOrderCount) {
        return kSortOrderNames[static_cast<std::size_t>(sort_order)];
    }
    return sort_order;
}

Json DisplayOptionsJson(std::uint8_t display_options) {
    const DisplayOptionsChoice choice = DecodeDisplayOptions(display_options);
    // The last field is turned round: the decoded choice says "not preserved", the key says
    // "preserve", so 0 gives true.
    return {{"value", display_options},
            {"columns", choice.four_columns ? 4 : 2},
            {"sort", SortJson(choice.sort_order)},
            {"time", choice.show_time != 0},
            {"hidden", choice.show_hidden != 0},
            {"preserve_directory", choice.not_preserved == 0}};
}

Json ArchiversJson(const ShowReport& report) {
    Json archivers = Json::array();
    for (const ShownArchiver& archiver : report.archivers) {
        archivers.push_back({{"extension", archiver.extension},
                             {"extract", archiver.extract},
                             {"second", archiver.second},
                             {"third", archiver.third},
                             {"file_list", archiver.file_list}});
    }
    return archivers;
}

std::string Dumped(const Json& json) {
    // Indents by two blanks and leaves characters outside ASCII as UTF-8. The replace handler
    // matters for host names: with the default one, dump throws on bytes that are not valid UTF-8.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string ShowReportJson(const ShowReport& report) {
    Json json = Json::object();
    json["drives"] = DrivesJson(report);
    json["path"] = report.path;
    json["current_directory"] = report.current_directory;
    json["files"] = FilesJson(report);
    json["kel_directory"] = report.kel_directory;
    json["editor"] = report.editor;
    json["colours"] = ColoursJson(report);
    json["display_options"] = DisplayOptionsJson(report.display_options);
    json["archivers"] = ArchiversJson(report);
    json["problems"] = report.problems;
    return Dumped(json);
}

std::string ShowErrorJson(const ShowReport& report, const std::string& error) {
    Json json = Json::object();
    json["drives"] = DrivesJson(report);
    json["path"] = report.path;
    // null says that no PATH was set, while a "path" of "" beside a named origin says that one was
    // set and is empty.
    json["path_from"] = report.path_from.empty() ? Json(nullptr) : Json(report.path_from);
    json["current_directory"] = report.current_directory;
    json["error"] = error;
    return Dumped(json);
}
