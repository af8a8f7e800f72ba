#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/setting_changes.h"
#include "app/settings_document.h"
#include "platform/dos/dos_view.h"

// The document of --apply FILE, a relative FILE taken from the working directory, or of
// standard input for "-"; its error is a whole usage error that names the file
// ("--apply a.json: editor: a string is needed").
DocumentReading ReadApplyDocument(const std::string& file,
                                  const std::filesystem::path& working_directory);

// The note on the keys that describe the host: "drives and path describe the host, not the
// installation, and are passed over".
std::string HostKeysNote(const std::vector<std::string>& keys);

// Takes the document's values in its order, each as --set takes it, then its archivers' list.
// A named display option that disagrees with display_options.value beside it is refused.
// origin names the document in each refusal: "--apply a.json".
std::vector<SettingRefusal> ApplyDocument(SettingsEdit& edit, DosView& view,
                                          const SettingsDocument& document,
                                          const std::string& origin);
