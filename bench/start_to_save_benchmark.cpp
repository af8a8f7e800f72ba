// A start-to-save run against a bare rewrite of the three installation files: the
// run should cost little more than the rewrite, since each file is read once and
// written once.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "app/program.h"
#include "demo_installation.h"
#include "platform/dos_file_images.h"
#include "platform/stream_front_end.h"

namespace {

// A folder of this run's own, so that runs side by side neither share nor remove
// each other's files.
std::filesystem::path MakeOwnFolder() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
        const std::filesystem::path folder = base / ("kelconf-bench-" + std::to_string(random()));
        if (std::filesystem::create_directory(folder)) {
            return folder;
        }
    }
}

struct BenchDrive {
    BenchDrive() : root(MakeOwnFolder()) {
        WriteDemoInstallation(root / "KEL", DemoOptions{.main_image_length = 300000});
        MapDrive(view, 'C', root);
        ChangeDirectory(view, "C:\\KEL");
    }
    ~BenchDrive() {
        std::filesystem::remove_all(root);
    }
    BenchDrive(const BenchDrive&) = delete;
    BenchDrive& operator=(const BenchDrive&) = delete;
    std::filesystem::path root;
    DosView view;
};

std::vector<std::uint8_t> HostBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BareRewrite(benchmark::State& state) {
    BenchDrive drive;
    const auto launcher = HostBytes(drive.root / "KEL" / "KEL.COM");
    const auto main_image = HostBytes(drive.root / "KEL" / "MAIN.KEL");
    const auto command_file = HostBytes(drive.root / "KEL" / "KEL.CFG");
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteByteImage(drive.view, "C:\\KEL\\KEL.COM", launcher));
        benchmark::DoNotOptimize(WriteByteImage(drive.view, "C:\\KEL\\KEL.CFG", command_file));
        benchmark::DoNotOptimize(WriteByteImage(drive.view, "C:\\KEL\\MAIN.KEL", main_image));
    }
}

void StartToSave(benchmark::State& state) {
    BenchDrive drive;
    for (auto _ : state) {
        std::istringstream typed("s\n");
        std::ostringstream transcript;
        StreamFrontEnd front_end(typed, transcript);
        Console console;
        console.front_end = &front_end;
        DosView view = drive.view;
        benchmark::DoNotOptimize(RunProgram(console, view));
    }
}

BENCHMARK(BareRewrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(StartToSave)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
