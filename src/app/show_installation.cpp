#include "app/show_installation.h"

#include <cstdio>
#include <ostream>

#include "app/dos_view_setup.h"
#include "app/show_report.h"
#include "app/show_report_json.h"
#include "app/show_report_text.h"

namespace {

constexpr int kInstallationNotUsable = 1;

void WriteRuntimeError(std::ostream& errors, const IoFailure& failure) {
    char line[64];
    std::snprintf(line, sizeof line, "Runtime error %03d at %s.", failure.error_number,
                  failure.location.c_str());
    errors << line << '\n';
}

}  // namespace

int ShowInstallation(const HostOptions& options, const std::filesystem::path& working_directory,
                     std::ostream& out, std::ostream& errors) {
    DosView view = MakeDosView(options, working_directory);
    view.reads_only = true;
    const ShowGathering gathering = GatherShowReport(options, view);
    if (Failed(gathering.failure)) {
        WriteRuntimeError(errors, gathering.failure);
        return gathering.failure.error_number;
    }
    if (!gathering.found) {
        errors << gathering.message;
        return kInstallationNotUsable;
    }
    out << (options.show == ShowMode::kJson ? ShowReportJson(gathering.report)
                                            : ShowReportText(gathering.report));
    return 0;
}
