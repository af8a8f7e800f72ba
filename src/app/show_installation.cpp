#include "app/show_installation.h"

#include <string>

#include "app/dos_view_setup.h"
#include "app/save_notes.h"
#include "app/show_report.h"
#include "app/show_report_json.h"
#include "app/show_report_text.h"

namespace {

constexpr int kInstallationNotUsable = 1;

}  // namespace

int ShowInstallation(const HostOptions& options, const std::filesystem::path& working_directory,
                     std::string& out, std::string& errors) {
    DosView view = MakeDosView(options, working_directory);
    // A save that was cut short is put right before anything is read, as in every run, so
    // that the report shows an installation of one generation.
    view.reads_only = true;
    const ShowGathering gathering = GatherShowReport(options, view);
    for (const std::string& line : RepairNoteLines(view)) {
        errors += line + '\n';
    }
    if (Failed(gathering.failure)) {
        errors += RuntimeErrorLine(gathering.failure) + '\n';
        return gathering.failure.error_number;
    }
    const bool json = options.run.show == ShowMode::kJson;
    if (!gathering.found) {
        errors += MissingInstallationLines(gathering);
        if (json) {
            out += ShowErrorJson(gathering.report, gathering.error);
        }
        return kInstallationNotUsable;
    }
    out += json ? ShowReportJson(gathering.report) : ShowReportText(gathering.report);
    return 0;
}
