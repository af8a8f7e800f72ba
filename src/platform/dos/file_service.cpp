/*
 * Turns the outcome of a host file step into the failure record of a file service, and puts a
 * failed path lookup into the same result form, so that FailureOf can report both alike.
 */
#include "platform/dos/file_service.h"

#include <cstdio>

IoFailure FailureOf(FileService service, const HostFileResult& result, const PlacedFile& file) {
    if (!Failed(result)) {
        return {};
    }
    char location[16];
    // Values up to FFFF take 10 of the 16 bytes with the colon and end mark, as in "003D:0001".
    std::snprintf(location, sizeof location, "%04X:%04X", static_cast<unsigned>(service),
                  static_cast<unsigned>(result.step));
    return {.error_number = result.error_number,
            .location = location,
            .service = service,
            .step = result.step,
            .dos_path = file.dos_path,
            .host_path = file.host_text,
            .reason = result.reason};
}

HostFileResult LookupFailure(DosLookup lookup) {
    switch (lookup) {
        case DosLookup::kMissing:
            return {kDosFileNotFound, HostStep::kOpen, kReasonMissing};
        // Shares its error number with a missing file; only the reason tells them apart.
        case DosLookup::kInvalidName:
            return {kDosFileNotFound, HostStep::kOpen, kReasonNoDosName};
        case DosLookup::kFolderMissing:
            return {kDosPathNotFound, HostStep::kOpen, kReasonFolderMissing};
        // Takes every other value, even a successful lookup, so call this only after a lookup has
        // failed.
        default:
            return {kDosPathNotFound, HostStep::kOpen, kReasonDriveMissing};
    }
}
