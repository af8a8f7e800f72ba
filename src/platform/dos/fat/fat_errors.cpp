/*
 * Reports damage and decides whether a volume may be written, the two linked by the image's
 * write_stop: once DamageFound has set it, WriteRefusal refuses.
 */
#include "platform/dos/fat/fat_errors.h"

HostFileResult DamageFound(FatVolume& volume, int error_number, std::string_view what) {
    std::string reason = "the file system is damaged: ";
    reason += what;
    // The first reason is kept for later refusals, while each caller still gets the reason it
    // found itself.
    if (volume.image->write_stop.empty()) {
        volume.image->write_stop = reason;
    }
    return {error_number, HostStep::kRead, reason};
}

HostFileResult WriteRefusal(const FatVolume& volume) {
    const FatImage& image = *volume.image;
    if (image.read_only) {
        return {kDosAccessDenied, HostStep::kOpen, kReasonImageReadOnly};
    }
    if (image.held_elsewhere) {
        return {kDosAccessDenied, HostStep::kOpen, kReasonImageHeld};
    }
    if (!image.write_stop.empty()) {
        return {kDosDataError, HostStep::kOpen, image.write_stop};
    }
    if (!volume.flags_refusal.empty()) {
        return {kDosAccessDenied, HostStep::kOpen, volume.flags_refusal};
    }
    return {};
}
