#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "platform/dos/fat/fat_directory.h"
#include "platform/dos/fat/fat_volume.h"
#include "platform/host/host_files.h"

// A change of a volume, planned before anything is written, then made all or none:
// 1. the new contents go into free clusters, and the image is flushed;
// 2. the undo journal goes beside the image, flushed with its folder;
// 3. the new chains go into the FAT (every copy, unless mirroring is off), flushed;
// 4. the folder entries are rewritten, flushed;
// 5. the old chains are freed and the FSInfo counts set, flushed;
// 6. the journal is removed: the change is made.
// A failure after step 2 writes the old sectors back from the journal; where even that
// fails, the journal stays for the next run, and nothing more is written this run.

struct FatDataWrite {
    std::vector<std::uint32_t> clusters;
    const std::vector<std::uint8_t>* bytes = nullptr;  // as many as the clusters hold at most
};

struct FatPlan {
    std::vector<FatDataWrite> data;
    std::deque<std::vector<std::uint8_t>> owned_bytes;  // of the folder clusters made
    std::map<std::uint32_t, std::uint32_t> links;       // cluster -> next, or the end mark
    std::map<std::uint64_t, RawEntry> entries;          // folder entries by offset, as they become
    std::vector<std::uint32_t> frees;                   // clusters of the old chains
    std::uint32_t allocated = 0;                        // free clusters taken
    std::uint32_t last_allocated = 0;
};

HostFileResult CommitFatPlan(FatVolume& volume, const FatPlan& plan);
