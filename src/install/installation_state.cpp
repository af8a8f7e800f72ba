/*
 * Maps each kind of installation file to its DOS name and to its record in the state, whose array
 * is indexed by the enumerator's value.
 */
#include "install/installation_state.h"

std::string_view InstallationFileName(InstallationFileKind kind) {
    switch (kind) {
        case InstallationFileKind::kLauncher:
            return "KEL.COM";
        case InstallationFileKind::kMainImage:
            return "MAIN.KEL";
        case InstallationFileKind::kCommandFile:
            return "KEL.CFG";
    }
    // Only a value outside the three enumerators gets here.
    return "";
}

InstallationFile& FileOf(InstallationState& state, InstallationFileKind kind) {
    return state.files[static_cast<std::size_t>(kind)];
}

const InstallationFile& FileOf(const InstallationState& state, InstallationFileKind kind) {
    return state.files[static_cast<std::size_t>(kind)];
}
