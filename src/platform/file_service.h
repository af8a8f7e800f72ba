#pragma once

#include <cstdio>

#include "platform/dos_errors.h"
#include "platform/host_files_posix.h"

// The file service that failed: the first group of a failure's location; the second is
// the HostStep that failed.
enum class FileService {
    kReadByteImage = 1,
    kWriteByteImage = 2,
    kReadTextLines = 3,
    kWriteTextLines = 4,
};

inline IoFailure FailureOf(FileService service, const HostFileResult& result) {
    if (!Failed(result)) {
        return {};
    }
    char location[16];
    std::snprintf(location, sizeof location, "%04X:%04X", static_cast<unsigned>(service),
                  static_cast<unsigned>(result.step));
    return {result.error_number, location};
}
