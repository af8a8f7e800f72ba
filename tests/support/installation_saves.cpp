/*
 * Wraps one launcher image, main image or archiver table as a set with a single file, passes it to
 * WriteFilesTogether and hands back just the failure part of the result.
 */
#include "support/installation_saves.h"

#include "platform/dos/dos_file_set.h"

IoFailure SaveLauncherImage(DosView& view, const std::string& path, const LauncherImage& launcher) {
    return WriteFilesTogether(view, {LauncherImageFile(path, launcher)}).failure;
}

IoFailure SaveMainImage(DosView& view, const std::string& path, const MainImage& main_image) {
    return WriteFilesTogether(view, {MainImageFile(path, main_image)}).failure;
}

IoFailure SaveArchiverEntries(DosView& view, const std::string& path,
                              const ArchiverEntries& entries, int last_index) {
    return WriteFilesTogether(view, {ArchiverEntriesFile(path, entries, last_index)}).failure;
}
