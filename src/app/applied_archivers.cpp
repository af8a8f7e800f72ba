/*
 * Builds a whole new archiver table from a document's list and swaps it in only when every item
 * has been accepted. Each item is matched against the table in force, its row starts as a copy of
 * the matched entry or as an empty one, and the commands it gives are then laid over that copy.
 * Refusals from all items gather in one shared vector, so that a single run reports every problem,
 * and the state is handed to ReplaceArchiverTable only while that vector is empty.
 */
#include "app/applied_archivers.h"

#include <algorithm>

#include "app/show_report.h"
#include "install/installation_edits.h"
#include "platform/cp437.h"

namespace {

// Each value also serves, cast to a number, as the index into an item's commands.
constexpr ArchiverCommand kCommands[] = {ArchiverCommand::kExtract, ArchiverCommand::kSecond,
                                         ArchiverCommand::kThird};

// The entry in force that an item of the list stands for, or -1. Compare first: an extension
// shown as the one in force at the item's place, or else at some place, is that one, whatever
// its stored bytes; any other is found as Change finds it.
int MatchedIndex(const InstallationState& state, const ShowReport& shown, std::size_t at,
                 const std::string& extension_text, const ExtensionSlot& extension) {
    const std::vector<ShownArchiver>& archivers = shown.archivers;
    // The item's own place comes first so that repeated extensions keep their own entries: with
    // ZIP in force at 0 and 1, the item at 1 shown as ZIP takes entry 1, not 0.
    if (at < archivers.size() && archivers[at].extension == extension_text) {
        return static_cast<int>(at);
    }
    const auto same = std::find_if(archivers.begin(), archivers.end(), [&](const ShownArchiver& a) {
        return a.extension == extension_text;
    });
    // A list in a new order ends here: with ZIP, ARJ in force and ARJ, ZIP in the document, item 0
    // finds entry 1 and item 1 finds entry 0.
    if (same != archivers.end()) {
        return static_cast<int>(same - archivers.begin());
    }
    return FindArchiverExtension(state, extension);
}

// Holds a reference to the document's item, so it must not outlive the list it was made from.
struct ListItem {
    const DocumentArchiver& item;
    std::size_t at = 0;  // in the list
    std::string key;     // "archivers.ZIP"
    std::string origin;  // "--apply FILE"
};

// The parts join into one origin, as in "--apply FILE: archivers.ZIP.file_list=true"; what is
// empty when the refusal concerns the item as a whole.
void Refuse(std::vector<SettingRefusal>& refusals, const ListItem& item, const std::string& what,
            std::string reason) {
    refusals.push_back({item.origin + ": " + item.key + what, std::move(reason)});
}

// Reads the optional command without a check, so call it only for a command that the item gives.
std::string CommandValueText(const ListItem& item, ArchiverCommand command) {
    const std::string name(PlaceOf(command).name);
    return "." + name + "=" + *item.item.commands[static_cast<std::size_t>(command)];
}

// The item's commands taken against the entry it stands for, or none for a new one.
void TakeCommands(const DosView& view, const ListItem& item, bool is_new, ArchiverEntry& entry,
                  std::vector<SettingRefusal>& refusals) {
    for (const ArchiverCommand command : kCommands) {
        const std::optional<std::string>& value =
            item.item.commands[static_cast<std::size_t>(command)];
        if (!value) {
            continue;
        }
        // A reference into the row's own copy of the entry. It is passed on as the command in
        // force, so it may be overwritten only after CommandTemplateFor has returned; a new entry
        // has none and passes null.
        std::string& stored = entry.*PlaceOf(command).stored;
        const CommandValue taken =
            CommandTemplateFor(view, *value, command, is_new ? nullptr : &stored);
        if (taken.command_template) {
            stored = *taken.command_template;
        } else {
            Refuse(refusals, item, CommandValueText(item, command), taken.refusal);
        }
    }
}

// A new entry needs its extract and second, and file_list says what the third command says.
void CheckEntry(const ListItem& item, bool is_new, const ArchiverEntry& entry,
                std::vector<SettingRefusal>& refusals) {
    const auto& commands = item.item.commands;
    // Looks at what the item gives, not at what the entry holds, so that a command given but
    // refused by TakeCommands is not reported as missing too.
    if (is_new && (!commands[0] || !commands[1])) {
        Refuse(refusals, item, "",
               "a new extension needs " + MissingCommands(!commands[0], !commands[1]));
    }
    // Read after TakeCommands, so a third command given by this same item is the one compared.
    const std::string& third = entry.third_command;
    // file_list true goes with an empty third command and false with a filled one. Because only a
    // mismatch gets here, the value given is the opposite of third.empty(), which is how its text
    // is chosen.
    if (item.item.file_list && *item.item.file_list != third.empty()) {
        Refuse(refusals, item, std::string(".file_list=") + (third.empty() ? "false" : "true"),
               "disagrees with " + (third.empty() ? "an empty " + item.key + ".third"
                                                  : item.key + ".third=" + ShownCommand(third)));
    }
}

// The item as a row of the new table; nothing when one of its values is refused.
std::optional<ArchiverTableRow> RowOf(const InstallationState& state, const ShowReport& shown,
                                      const DosView& view, std::size_t at, const ListItem& item,
                                      std::vector<SettingRefusal>& refusals) {
    ArchiverTableRow row;
    const std::optional<std::string> extension = Utf8ToCp437Exactly(item.item.extension);
    // The order matters: the text is dereferenced only once its conversion has succeeded, and
    // ExtensionFromText fills row.extension, which the matching below needs.
    if (!extension || extension->empty() || Refused(ExtensionFromText(*extension, row.extension))) {
        refusals.push_back({item.origin + ": archivers[" + std::to_string(item.at) +
                                "].extension=" + item.item.extension,
                            "an extension has one to three characters of code page 437"});
        return std::nullopt;
    }
    const int matched = MatchedIndex(state, shown, at, item.item.extension, row.extension);
    if (matched >= 0) {
        // The stored slot replaces the one made from the text, so an extension already in the
        // table keeps its exact bytes. The entry is copied too, which leaves the state untouched
        // should a later item be refused.
        row.extension = state.extension_table.slots[static_cast<std::size_t>(matched)];
        row.entry = state.archiver_entries[static_cast<std::size_t>(matched)];
    }
    // The vector may already hold refusals of earlier items, so only its growth tells whether this
    // item failed.
    const std::size_t refused_before = refusals.size();
    TakeCommands(view, item, matched < 0, row.entry, refusals);
    CheckEntry(item, matched < 0, row.entry, refusals);
    if (refusals.size() != refused_before) {
        return std::nullopt;
    }
    return row;
}

}  // namespace

std::vector<SettingRefusal> ApplyArchiverList(SettingsEdit& edit, const DosView& view,
                                              const std::vector<DocumentArchiver>& archivers,
                                              const std::string& origin) {
    std::vector<SettingRefusal> refusals;
    std::vector<ArchiverTableRow> rows;
    ShowReport shown;
    // Taken once, before the loop: every item is matched against the table as it stood, whatever
    // the items before it became.
    ShowSettings(edit.state, shown);
    for (std::size_t at = 0; at < archivers.size(); ++at) {
        const ListItem item{archivers[at], at, "archivers." + archivers[at].extension, origin};
        if (const std::optional<ArchiverTableRow> row =
                RowOf(edit.state, shown, view, at, item, refusals)) {
            rows.push_back(*row);
        }
    }
    // Refused items have left no row, so going on would replace the table with one that lacks
    // them.
    if (!refusals.empty()) {
        return refusals;
    }
    // The table as a whole can still be refused; the message then ends with the number of rows
    // that the list came to.
    if (const EditRefusal refusal = ReplaceArchiverTable(edit.state, rows); Refused(refusal)) {
        refusals.push_back(
            {origin + ": archivers", refusal.message + ", not " + std::to_string(rows.size())});
    }
    return refusals;
}
