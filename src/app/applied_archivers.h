#pragma once

#include <string>
#include <vector>

#include "app/setting_changes.h"
#include "app/settings_document.h"
#include "platform/dos/dos_view.h"

// The archivers' list of a document, which replaces the whole table in its order. Each item
// is matched with the entry in force at its own place when that holds the same extension,
// else at the extension's first place; its commands are taken against that entry, and a
// command left out keeps it. An item that matches none is a new entry, which needs its
// extract and second commands and without a third is in file-list mode. file_list must
// agree with the third command. Refused, nothing of the table changes.
std::vector<SettingRefusal> ApplyArchiverList(SettingsEdit& edit, const DosView& view,
                                              const std::vector<DocumentArchiver>& archivers,
                                              const std::string& origin);
