/*
 * Finds the net effect of a run by turning the loaded and the changed state into reports and
 * comparing these field by field. Where a field differs, the setting is applied to the loaded
 * state, which becomes the result. The archiver table is replaced as a whole, but its unchanged
 * rows are refilled with their loaded bytes.
 */
#include "app/net_result.h"

#include <utility>
#include <vector>

#include "app/show_report.h"
#include "install/installation_edits.h"

namespace {

// The changed table, with the bytes loaded for each entry that shows as it did in its place.
std::vector<ArchiverTableRow> NetArchiverTable(const InstallationState& loaded,
                                               const InstallationState& changed,
                                               const ShowReport& before, const ShowReport& after) {
    std::vector<ArchiverTableRow> rows;
    for (std::size_t at = 0; at < after.archivers.size(); ++at) {
        ArchiverTableRow row{changed.extension_table.slots[at], changed.archiver_entries[at]};
        // Rows are compared by position. When the first of three archivers is removed, the other
        // two move up a slot, meet another extension there and take their bytes from the changed
        // state. The size test comes first because the table may have grown.
        if (at < before.archivers.size() && loaded.extension_table.slots[at] == row.extension &&
            before.archivers[at] == after.archivers[at]) {
            row.entry = loaded.archiver_entries[at];
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

NetResult NetResultOf(InstallationState loaded, const InstallationState& changed) {
    ShowReport before;
    ShowReport after;
    ShowSettings(loaded, before);
    ShowSettings(changed, after);
    // The loaded state is moved only after its report is made; from here on it is reached through
    // net.state.
    NetResult net{false, std::move(loaded)};
    if (after.editor != before.editor) {
        SetEditorCommand(net.state, EditorText(changed.main_image));
        net.changed = true;
    }
    for (std::size_t entry = 0; entry < after.colours.size(); ++entry) {
        if (after.colours[entry] != before.colours[entry]) {
            SetColour(net.state, entry, after.colours[entry].value);
            net.changed = true;
        }
    }
    if (after.display_options != before.display_options) {
        SetDisplayOptions(net.state, after.display_options);
        net.changed = true;
    }
    if (after.kel_directory != before.kel_directory) {
        static_cast<void>(SetDataDirectory(net.state, changed.data_directory));
        net.changed = true;
    }
    if (after.archivers != before.archivers) {
        // The rows are complete before the replacement starts, so they still read the loaded
        // entries.
        static_cast<void>(
            ReplaceArchiverTable(net.state, NetArchiverTable(net.state, changed, before, after)));
        net.changed = true;
    }
    return net;
}
