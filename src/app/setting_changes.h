#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings_keys.h"
#include "install/installation_state.h"
#include "platform/dos/dos_view.h"

// The changes of a script to the installation in memory, value after value, each taken as
// the dialogue takes its answer: the number rule, the program search, the keywords, the
// directory test. Nothing here writes a file or makes a folder.

// A value refused: the change that gave it, and why.
struct SettingRefusal {
    std::string origin;  // "--set colours.normal_text=12x"
    std::string reason;  // "not a number"
};

// An extension that a change of one of its commands added to the table.
struct BegunArchiver {
    SettingKey key;
    std::string origin;
};

struct SettingsEdit {
    InstallationState state;           // as the changes so far leave it
    std::vector<BegunArchiver> begun;  // in the order added
    // The KEL directory last accepted when it could not be entered, in full, and the change
    // that gave it: saving makes it first. Empty when the directory exists.
    std::string directory_to_make;
    std::string directory_origin;
};

// Compare first: a value whose shown form, exactly as given, is the one in force changes
// nothing, and nor does one that shows as that once it is taken. A refused value changes
// nothing either. Programs are searched through the view, and a KEL directory is tested by
// changing into it, which stays in force for the later values, as after the dialogue.
std::optional<SettingRefusal> ChangeSetting(SettingsEdit& edit, DosView& view,
                                            const SettingKey& key, const std::string& value,
                                            const std::string& origin);
// Deletes the entry of archivers.EXT, as Delete does.
std::optional<SettingRefusal> UnsetSetting(SettingsEdit& edit, const SettingKey& key,
                                           const std::string& origin);
// The extensions added without their extract or second command by the end of the changes.
std::vector<SettingRefusal> UnfinishedArchivers(const SettingsEdit& edit);

// A value for one command of an archiver entry, against the template in force (none for a
// new entry): the template to store, or why the value is refused.
struct CommandValue {
    std::optional<std::string> command_template;
    std::string refusal;
};
CommandValue CommandTemplateFor(const DosView& view, std::string_view value,
                                ArchiverCommand command, const std::string* in_force);

// What a new entry lacks: "its extract", "its second" or "its extract and second".
std::string MissingCommands(bool without_extract, bool without_second);
