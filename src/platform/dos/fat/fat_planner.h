#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/fat/fat_commit.h"
#include "platform/dos/fat/fat_directory.h"
#include "platform/dos/fat/fat_volume.h"
#include "platform/host/host_files.h"

// The planning of a change: each folder it touches read once and changed in memory, free
// clusters taken for the new contents, the old chains noted for freeing. Nothing is written
// until the plan is committed.
struct FatPlanner {
    FatVolume* volume = nullptr;
    FatPlan plan;
    std::map<std::string, FatFolder> folders;  // by path within the volume, as the plan has them
    std::uint32_t search_from = 2;             // where the search for free clusters goes on
    FatDateTime when;
};

// Empty when the volume may be written. The sectors kept are forgotten when another program
// wrote the image since they were read.
HostFileResult StartPlanning(FatPlanner& planner, FatVolume& volume, FatDateTime when);

// The folder of a path within the volume, as the plan has it; 3 when it is missing.
HostFileResult PlannedFolder(FatPlanner& planner, const std::vector<std::string>& names,
                             FatFolder*& folder);
// An unused entry of the folder, which grows by a cluster when it has none; 5 when the
// fixed root folder of FAT12 or FAT16 is full.
HostFileResult TakeFreeSlot(FatPlanner& planner, FatFolder& folder, int& slot);
void SetSlot(FatPlanner& planner, FatFolder& folder, int slot, const RawEntry& bytes);
// Marks the entry deleted, and its long-name entries before it.
void DeleteSlot(FatPlanner& planner, FatFolder& folder, int slot);
// Takes free clusters and links them into one chain.
HostFileResult AllocateChain(FatPlanner& planner, std::uint32_t count,
                             std::vector<std::uint32_t>& clusters);

// An entry as a new file or folder gets it, with no cluster yet.
RawEntry NewEntry(const EntryName& name, std::uint8_t attributes, FatDateTime when);
void StampWritten(RawEntry& entry, FatDateTime when);
