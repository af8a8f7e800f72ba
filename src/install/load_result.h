#pragma once

#include <string>
#include <utility>

#include "platform/dos/dos_file_images.h"
#include "platform/dos_errors.h"

// What loading an installation file gave besides its data: a failed read, or why
// the bytes read are no usable file of their kind; and what was read of the file.
struct LoadResult {
    IoFailure failure;
    std::string damage;  // non-empty: the file is damaged, and how
    FileAsRead as_read;
};

inline LoadResult FailedLoad(const IoFailure& failure) {
    return {failure, {}, {}};
}

inline LoadResult DamagedLoad(std::string damage) {
    return {{}, std::move(damage), {}};
}

inline bool Loaded(const LoadResult& result) {
    return !Failed(result.failure) && result.damage.empty();
}
