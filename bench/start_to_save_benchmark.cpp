// A start-to-save run against the floor of any durable save of the three installation
// files: read each, write each beside itself, flush it and rename it over the old one,
// then flush the folder once. The floor is written here with bare host calls, so that
// nothing of the program's own file services takes part in it.
//
// StartToSaveOverFloor runs the two in turn within each iteration and reports the
// run's cost as a multiple of the floor's ("ratio"), so that both meet the same disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "demo_installation.h"
#include "platform/host/host_files.h"
#include "platform/screen/stream_front_end.h"

namespace {

constexpr const char* kInstallationFiles[] = {"KEL.COM", "MAIN.KEL", "KEL.CFG"};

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
    explicit BenchDrive(std::size_t main_image_length) : root(MakeOwnFolder()) {
        WriteDemoInstallation(root / "KEL", DemoOptions{.main_image_length = main_image_length});
        MapDrive(view, {'C', HostPathText(root), false, "--drive"});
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

void Require(bool done, const char* what) {
    if (!done) {
        std::perror(what);
        std::abort();
    }
}

std::vector<std::uint8_t> ReadWhole(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Require(descriptor >= 0, "open");
    struct stat status {};
    Require(::fstat(descriptor, &status) == 0, "fstat");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t count = ::read(descriptor, bytes.data() + total, bytes.size() - total);
        Require(count > 0, "read");
        total += static_cast<std::size_t>(count);
    }
    ::close(descriptor);
    return bytes;
}

void WriteBesideAndRename(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string beside = path + ".new";
    const int descriptor = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Require(descriptor >= 0, "open");
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + total, bytes.size() - total);
        Require(count > 0, "write");
        total += static_cast<std::size_t>(count);
    }
    Require(::fsync(descriptor) == 0, "fsync");
    ::close(descriptor);
    Require(::rename(beside.c_str(), path.c_str()) == 0, "rename");
}

void FlushFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(descriptor >= 0, "open");
    Require(::fsync(descriptor) == 0, "fsync");
    ::close(descriptor);
}

void RewriteBare(const std::filesystem::path& folder) {
    std::vector<std::vector<std::uint8_t>> images;
    for (const char* name : kInstallationFiles) {
        images.push_back(ReadWhole((folder / name).string()));
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        WriteBesideAndRename((folder / kInstallationFiles[i]).string(), images[i]);
    }
    FlushFolder(folder.string());
}

void RunStartToSave(const DosView& prepared) {
    std::istringstream typed("s\n");
    std::ostringstream transcript;
    StreamFrontEnd front_end(typed, transcript);
    Console console;
    console.front_end = &front_end;
    DosView view = prepared;
    const ProgramOutcome outcome = RunProgram(console, view);
    Require(!Failed(outcome.failure) && outcome.saved, "start to save");
}

double SecondsOf(void (*work)(BenchDrive&), BenchDrive& drive) {
    const auto start = std::chrono::steady_clock::now();
    work(drive);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BareDurableRewrite(benchmark::State& state) {
    BenchDrive drive(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        RewriteBare(drive.root / "KEL");
    }
}

void StartToSave(benchmark::State& state) {
    BenchDrive drive(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        RunStartToSave(drive.view);
    }
}

void StartToSaveOverFloor(benchmark::State& state) {
    BenchDrive drive(static_cast<std::size_t>(state.range(0)));
    double floor_seconds = 0;
    double run_seconds = 0;
    bool floor_first = true;
    const auto floor = [](BenchDrive& d) { RewriteBare(d.root / "KEL"); };
    const auto run = [](BenchDrive& d) { RunStartToSave(d.view); };
    for (auto _ : state) {
        // Alternating the order keeps either from always meeting a disk that the
        // other has just made busy.
        if (floor_first) {
            floor_seconds += SecondsOf(floor, drive);
            run_seconds += SecondsOf(run, drive);
        } else {
            run_seconds += SecondsOf(run, drive);
            floor_seconds += SecondsOf(floor, drive);
        }
        floor_first = !floor_first;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["floor_us"] = floor_seconds / iterations * 1e6;
    state.counters["run_us"] = run_seconds / iterations * 1e6;
    state.counters["ratio"] = run_seconds / floor_seconds;
}

// The argument is the length of MAIN.KEL: that of the demo, and a large one.
BENCHMARK(BareDurableRewrite)->Arg(2400)->Arg(300000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StartToSave)->Arg(2400)->Arg(300000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StartToSaveOverFloor)->Arg(2400)->Arg(300000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
