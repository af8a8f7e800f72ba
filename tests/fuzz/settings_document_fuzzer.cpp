// Any bytes as the document of --apply: read, then applied to the demo installation in
// memory, as a run does before it would save.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/applied_document.h"
#include "app/discovery.h"
#include "app/net_result.h"
#include "app/settings_keys.h"
#include "demo_installation.h"
#include "fuzz_drive.h"
#include "installation_checks.h"

namespace {

// Handed to ApplyDocument and looked for again in the refusals, where ": " and further text must
// follow it.
constexpr const char* kOrigin = "--apply f";

// Every value stands under a key that --set takes.
void CheckDocument(const SettingsDocument& document) {
    for (const DocumentValue& value : document.values) {
        const KeyReading reading = ReadSettingKey(value.key);
        Require(reading.key.has_value() && reading.key->kind != SettingKind::kArchiver);
    }
}

// Compares the edited state with the one it was copied from. The index check matters because a
// document can replace the whole extension table.
void CheckApplied(const InstallationState& loaded, const SettingsEdit& edit,
                  const std::vector<SettingRefusal>& refusals) {
    const int last_index = edit.state.extension_table.last_index;
    Require(last_index >= 0 && last_index < kMaximumExtensions);
    for (const SettingRefusal& refusal : refusals) {
        Require(refusal.origin.starts_with(std::string(kOrigin) + ": ") && !refusal.reason.empty());
    }
    // Nothing is made or written while the values are taken.
    Require(edit.state.main_image.bytes.size() == loaded.main_image.bytes.size());
    // New display options and a new directory stay in fields of the state, so the launcher's bytes
    // must equal the loaded ones.
    Require(edit.state.launcher.bytes == loaded.launcher.bytes);
    const NetResult net = NetResultOf(loaded, edit.state);
    // Edits may cancel each other or set what was there already. The net state must then equal the
    // loaded one, and the previous directory must be empty because a filled one marks a move.
    if (!net.changed) {
        Require(net.state.main_image.bytes == loaded.main_image.bytes);
        Require(net.state.working_display_options == loaded.working_display_options);
        Require(net.state.previous_data_directory.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const DocumentReading reading = ReadSettingsDocument(text);
    // A document that cannot be read has no values to apply, so the run ends before an
    // installation is loaded.
    if (!reading.error.empty()) {
        return 0;
    }
    CheckDocument(reading.document);
    // The comma expression gives the static a value, so the tools are written once per process, at
    // the first document that can be read.
    static const bool tools_written = (WriteDemoTools(FuzzDrive().Host("C:\\TOOLS")), true);
    static_cast<void>(tools_written);
    // The view and the installation are made anew for each input, so edits in memory do not reach
    // the next one.
    DosView view = InstallationView();
    view.path_variable = "C:\\KEL;C:\\TOOLS";
    InstallationLoad load = LoadInstallation(view);
    Require(Found(load));
    SettingsEdit edit;
    // The edit works on a copy; load.state stays as loaded for the comparison in CheckApplied.
    edit.state = load.state;
    const std::vector<SettingRefusal> refusals =
        ApplyDocument(edit, view, reading.document, kOrigin);
    CheckApplied(load.state, edit, refusals);
    return 0;
}
