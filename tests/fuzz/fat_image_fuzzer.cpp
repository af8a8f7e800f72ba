// A disk image as found on the host, any bytes: its form, its partition table, the boot
// sector of each partition, the FAT and the folders are read as a run reads them, then
// changed. Whatever the engine calls damaged, it never writes to.
//
// The input is an image in short: the image's size in sectors (4 bytes), then sectors,
// each its number (4 bytes) and up to 512 bytes; every other sector holds zeros.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "memory_image_io.h"
#include "platform/dos/fat/fat_bytes.h"
#include "platform/dos/fat/fat_volume.h"

namespace {

constexpr std::uint32_t kMostSectors = 1u << 21;  // a 1 GiB image
constexpr std::size_t kMostListed = 64;
constexpr int kDeepest = 3;

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool IsDamage(const HostFileResult& result) {
    return result.error_number == 154 || result.error_number == 158;
}

struct Explorer {
    FatVolume* volume = nullptr;
    const int* writes = nullptr;
    bool damaged = false;
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// What an operation that reads gave: damage is remembered, and reading never writes.
void Note(Explorer& explorer, const HostFileResult& result, int writes_before) {
    Require(*explorer.writes == writes_before);
    explorer.damaged = explorer.damaged || IsDamage(result);
}

void Explore(Explorer& explorer, const std::string& folder, int depth) {
    const int writes = *explorer.writes;
    const FatListing listing = ListFatFolder(*explorer.volume, folder);
    Note(explorer, listing.result, writes);
    for (std::size_t i = 0; i < listing.entries.size() && i < kMostListed; ++i) {
        const FatEntry& entry = listing.entries[i];
        const std::string path = (folder == "\\" ? "" : folder) + "\\" + entry.name;
        if (entry.is_folder && depth < kDeepest) {
            explorer.folders.push_back(path);
            Explore(explorer, path, depth + 1);
        } else if (!entry.is_folder) {
            explorer.files.push_back(path);
            const FatFileRead read = ReadFatFile(*explorer.volume, path, 1 << 16);
            Note(explorer, read.result, writes);
            Require(read.bytes.size() <= (1u << 16));
        }
    }
}

// A change that damage was seen before, or that finds damage itself, writes nothing.
void Change(Explorer& explorer, const std::function<HostFileResult()>& change) {
    const bool damaged_before = explorer.damaged || !explorer.volume->image->write_stop.empty();
    const int writes = *explorer.writes;
    const HostFileResult result = change();
    if (damaged_before || IsDamage(result)) {
        Require(*explorer.writes == writes);
    }
    explorer.damaged = explorer.damaged || IsDamage(result);
}

void ChangeVolume(Explorer& explorer) {
    FatVolume& volume = *explorer.volume;
    FatFileSetChange change;
    change.writes.push_back({"\\FUZZ.TXT", std::vector<std::uint8_t>(1500, 0x41), false});
    if (!explorer.files.empty()) {
        change.writes.push_back({explorer.files[0], std::vector<std::uint8_t>(700, 0x42), true});
    }
    if (explorer.files.size() > 1) {
        change.removals.push_back(explorer.files[1]);
    }
    Change(explorer, [&] { return ChangeFatFiles(volume, change).result; });
    Change(explorer, [&] { return MakeFatFolder(volume, "\\NEWDIR", {}); });
    if (!explorer.folders.empty()) {
        Change(explorer, [&] { return RemoveFatFolder(volume, explorer.folders[0]); });
    }
    Explorer again{&volume, explorer.writes, explorer.damaged, {}, {}};
    Explore(again, "\\", 0);
}

std::map<std::uint64_t, Sector> SectorsOf(const std::uint8_t* data, std::size_t size,
                                          std::uint32_t sectors) {
    std::map<std::uint64_t, Sector> image;
    for (std::size_t at = 4; at + 4 < size; at += 4 + kSectorBytes) {
        Sector& sector = image[Le32(data + at) % sectors];
        const std::size_t count = std::min(kSectorBytes, size - at - 4);
        std::copy_n(data + at + 4, count, sector.begin());
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const std::uint32_t sectors = std::max<std::uint32_t>(1, Le32(data) % kMostSectors);
    int writes = 0;
    auto io = std::make_unique<MemoryImageIo>(static_cast<std::uint64_t>(sectors) * kSectorBytes,
                                              SectorsOf(data, size, sectors), writes);
    std::shared_ptr<FatImage> image;
    if (Failed(OpenFatImageOn(image, "fuzz.img", std::move(io), false, false))) {
        Require(writes == 0);
        return 0;
    }
    for (int partition = kFirstFatPartition; partition < 6; ++partition) {
        FatVolume volume;
        const int writes_before = writes;
        if (Failed(OpenFatVolume(volume, image, partition))) {
            Require(writes == writes_before);
            continue;
        }
        Explorer explorer{&volume, &writes, false, {}, {}};
        Explore(explorer, "\\", 0);
        ChangeVolume(explorer);
    }
    return 0;
}
