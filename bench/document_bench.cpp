// Load and save of a real-sized save state, each beside the plain file work it cannot
// avoid: one read of the file, and one read plus one durable write of it. The summary
// prints each as a multiple of its floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/save_state.h"
#include "fixture/save_state_fixture.h"

namespace {

using namespace tessaril;
namespace fs = std::filesystem;

fs::path g_folder;

std::string stateFile(const char* name)
{
    const fs::path path = g_folder / name;
    if (!fs::exists(path)) {
        const auto bytes = testing::MakeSaveStateBytes();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path.string();
}

std::vector<std::uint8_t> plainRead(const std::string& path)
{
    std::vector<std::uint8_t> bytes(testing::FixtureSize);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t got = 0;
    for (ssize_t n; got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0;)
        got += static_cast<std::size_t>(n);
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

SaveRequest everyGrant(const LoadedState& state)
{
    SaveRequest request;
    request.Slots = state.Slots;
    request.Party = state.Party;
    request.LockeClothesText = "40-Soldier";
    GrantChoices& g = request.Grants;
    g.Airship = AirshipChoice::Activate;
    g.Blitz = g.Dances = g.Espers = g.Rages = g.Lores = g.SwdTechs = g.RareItems = true;
    g.Items = ItemChoice::AllItems;
    g.Spells.fill(true);
    return request;
}

void ReadFloor(benchmark::State& state)
{
    const std::string path = stateFile("read.zst");
    for (auto _ : state)
        benchmark::DoNotOptimize(plainRead(path));
}

void Load(benchmark::State& state)
{
    const std::string path = stateFile("load.zst");
    for (auto _ : state) {
        auto loaded = LoadSaveState(path);
        if (!loaded)
            state.SkipWithError(loaded.error().c_str());
        benchmark::DoNotOptimize(loaded);
    }
}

void ReadWriteFloor(benchmark::State& state)
{
    const std::string path = stateFile("readwrite.zst");
    for (auto _ : state) {
        auto bytes = plainRead(path);
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        bool ok = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
        if (!ok)
            state.SkipWithError("write failed");
    }
}

void SaveEveryGrant(benchmark::State& state)
{
    const std::string path = stateFile("save.zst");
    const SaveRequest request = everyGrant(LoadSaveState(path).value());
    for (auto _ : state) {
        Status saved = WriteSaveState(path, request);
        if (!saved)
            state.SkipWithError(saved.error().c_str());
    }
}

void LoadSaveReload(benchmark::State& state)
{
    const std::string path = stateFile("cycle.zst");
    for (auto _ : state) {
        auto loaded = LoadSaveState(path);
        Status saved = WriteSaveState(path, everyGrant(loaded.value()));
        auto reloaded = LoadSaveState(path);
        if (!saved || !reloaded)
            state.SkipWithError("save or reload failed");
        benchmark::DoNotOptimize(reloaded);
    }
}

BENCHMARK(ReadFloor)->UseRealTime();
BENCHMARK(Load)->UseRealTime();
BENCHMARK(ReadWriteFloor)->UseRealTime();
BENCHMARK(SaveEveryGrant)->UseRealTime();
BENCHMARK(LoadSaveReload)->UseRealTime();

// Keeps each benchmark's time per iteration for the summary.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    g_folder = fs::temp_directory_path() / ("tessaril-bench-" + std::to_string(::getpid()));
    fs::create_directories(g_folder);
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fs::remove_all(g_folder);

    const struct {
        const char* work;
        const char* floor;
        double goal;
    } ratios[] = {
        {"Load/real_time", "ReadFloor/real_time", 1.5},
        {"SaveEveryGrant/real_time", "ReadWriteFloor/real_time", 2.0},
        {"LoadSaveReload/real_time", "ReadWriteFloor/real_time", 2.0},
    };
    std::printf("\n%-28s %-28s %8s %6s\n", "work", "floor", "ratio", "goal");
    int missed = 0;
    for (const auto& r : ratios) {
        auto work = reporter.times.find(r.work);
        auto floor = reporter.times.find(r.floor);
        if (work == reporter.times.end() || floor == reporter.times.end())
            continue;  // filtered out or failed
        const double ratio = work->second / floor->second;
        missed += ratio > r.goal;
        std::printf("%-28s %-28s %7.2fx %5.1fx%s\n", r.work, r.floor, ratio, r.goal, ratio > r.goal ? "  MISSED" : "");
    }
    return missed == 0 ? 0 : 1;
}
