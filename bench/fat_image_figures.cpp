// The cost of the FAT engine on a large image: a 2 GiB sparse FAT32 image (2 MiB for each
// copy of its FAT) with the installation in \KEL. It is opened, the installation read and
// saved in place, and the bytes read from the image and the peak of the heap are told.
//   fat_image_figures [FOLDER]   (mkfs.fat and mcopy make the image in FOLDER, else /tmp)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/dos/fat/fat_volume.h"

namespace {

std::size_t live_bytes = 0;
std::size_t peak_bytes = 0;

// Each block carries its size before it, so that a free knows what it gives back.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    live_bytes += size;
    peak_bytes = live_bytes > peak_bytes ? live_bytes : peak_bytes;
    return block + kHeader;
}

void Release(void* pointer) {
    if (pointer != nullptr) {
        unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
        live_bytes -= *reinterpret_cast<std::size_t*>(block);
        std::free(block);
    }
}

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

std::vector<std::uint8_t> Pattern(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    return bytes;
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* pointer) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer) noexcept {
    Release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    Release(pointer);
}

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp";
    const std::filesystem::path image_path = folder / "kelconf-figures-fat32.img";
    const std::string image = "'" + image_path.string() + "'";
    std::filesystem::remove(image_path);
    Run("truncate -s 2G " + image + " && PATH=$PATH:/usr/sbin mkfs.fat -F 32 -s 8 " + image +
        " >/dev/null && MTOOLS_SKIP_CHECK=1 mmd -i " + image + " ::KEL");
    const char* names[] = {"KEL.COM", "MAIN.KEL", "KEL.CFG"};
    const std::size_t sizes[] = {30000, 1800, 200};
    for (int i = 0; i < 3; ++i) {
        const std::string source = (folder / names[i]).string();
        std::FILE* file = std::fopen(source.c_str(), "wb");
        const std::vector<std::uint8_t> bytes = Pattern(sizes[i]);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        Run("MTOOLS_SKIP_CHECK=1 mcopy -i " + image + " '" + source + "' ::KEL/" + names[i]);
        std::filesystem::remove(source);
    }

    const std::size_t before = live_bytes;
    peak_bytes = live_bytes;
    std::uint64_t read_at_start = 0;
    std::uint64_t read_by_save = 0;
    {
        std::shared_ptr<FatImage> opened;
        FatVolume volume;
        if (Failed(OpenFatImage(opened, image_path)) || Failed(OpenFatVolume(volume, opened))) {
            std::fprintf(stderr, "the image does not open\n");
            return 1;
        }
        FatFileSetChange change;
        for (int i = 0; i < 3; ++i) {
            const std::string path = std::string("\\KEL\\") + names[i];
            change.writes.push_back({path, ReadFatFile(volume, path, 1 << 20).bytes, false});
        }
        read_at_start = opened->bytes_read;
        if (Failed(ChangeFatFiles(volume, change).result)) {
            std::fprintf(stderr, "the save failed\n");
            return 1;
        }
        read_by_save = opened->bytes_read - read_at_start;
    }
    std::filesystem::remove(image_path);
    std::printf("2 GiB FAT32 image, installation of %zu bytes\n", sizes[0] + sizes[1] + sizes[2]);
    std::printf("bytes read at start (open, three files read): %llu\n",
                static_cast<unsigned long long>(read_at_start));
    std::printf("bytes read by the save: %llu\n", static_cast<unsigned long long>(read_by_save));
    std::printf("peak heap of the engine: %zu bytes\n", peak_bytes - before);
    return 0;
}
