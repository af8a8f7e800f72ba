#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/host/host_replace.h"

// Private to platform/host: the names that a save makes for itself and the text of its
// journal, shared by the save (host_replace.cpp) and its repair (host_save_repair.cpp).
//
// Every name starts with ".kelconf-" and the save's tag (the process number and a random
// word), then says what it is: ".journal" (removed at the commit point), ".undo" (the
// journal of a save being put back), ".pointer" (beside old copies and files in other
// folders, naming the journal's folder), ".new.NAME" (the new bytes of NAME until renamed),
// ".old.NAME" (the old NAME under a second name, or an empty file onto which the old NAME
// moves), ".add.NAME" (NAME was new: a second name of the new file, or an empty file).
// The new files are made before the second names, and both before anything is renamed, so
// the names alone tell what a save had done when its journal's words were lost.

enum class SaveNameKind { kNone, kJournal, kUndo, kPointer, kNew, kOld, kAdded, kEarlier };

struct SaveName {
    SaveNameKind kind = SaveNameKind::kNone;
    std::string tag;
    std::filesystem::path target;  // the host name of the file it stands for
};

// kEarlier: a temporary name of an earlier kelconf (".kelconf-PID-N.tmp").
SaveName ParseSaveName(HostNameView name);
std::string NewSaveTag();
std::filesystem::path SaveNameIn(const std::filesystem::path& folder, const std::string& tag,
                                 SaveNameKind kind, const std::filesystem::path& target = {});

// An old copy that the save erases once it is finished, with what was read of it and what
// was written in its place.
struct PlannedErasure {
    std::filesystem::path path;
    std::uint64_t read_length = 0;
    std::uint64_t read_digest = 0;
    bool read_to_end = false;
    std::uint64_t new_length = 0;
    std::uint64_t new_digest = 0;
    std::filesystem::path written;  // the file saved in its place
};

// What a save's journal says beyond its names. A pointer lies beside old copies, and
// beside files written in other folders, and names the folder of the journal itself.
struct SavePlan {
    std::vector<std::filesystem::path> folders;  // of the files written; the journal's first
    std::vector<std::filesystem::path> pointers;
    std::vector<std::filesystem::path> made_folders;
    std::vector<PlannedErasure> erasures;
};

std::string EncodeSavePlan(const SavePlan& plan);
// False for a text cut short or not a journal's: a journal whose words did not reach the
// disk before a crash.
bool DecodeSavePlan(std::string_view text, SavePlan& plan);
// Reads a journal of at most a few KiB.
bool ReadSavePlan(const std::filesystem::path& journal, SavePlan& plan);

// How an old copy stands once the new files are there. kNotJudged: it may go (it holds
// exactly what was read of it, and is shown to be no file saved).
HostOldCopyFate JudgeOldHostCopy(const PlannedErasure& copy, const FileStamp& written_stamp);
