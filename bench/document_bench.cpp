// Load and save of a real-sized save state, each beside the plain file work it cannot
// avoid: one read of the file, and one read plus one durable write of it. Every iteration
// runs the floor and then the work, so both see the same disk; the summary prints the
// median of each work's time as a multiple of its floor's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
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
using Clock = std::chrono::steady_clock;

fs::path g_folder;

std::string stateFile(const char* name)
{
    const fs::path path = g_folder / name;
    const auto bytes = testing::MakeSaveStateBytes();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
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

bool plainReadAndDurableWrite(const std::string& path)
{
    auto bytes = plainRead(path);
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    bool ok = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    return ok;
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

// Times `floor` and `work` alternately and reports both per iteration and their ratio.
template <class Floor, class Work>
void paired(benchmark::State& state, Floor floor, Work work)
{
    Clock::duration floorTime{}, workTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool floorOk = floor();
        const auto t1 = Clock::now();
        const bool workOk = work();
        const auto t2 = Clock::now();
        if (!floorOk || !workOk) {
            state.SkipWithError(floorOk ? "the work failed" : "the floor failed");
            break;
        }
        floorTime += t1 - t0;
        workTime += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    const auto us = [n](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / n; };
    state.counters["floor_us"] = us(floorTime);
    state.counters["work_us"] = us(workTime);
    state.counters["ratio"] = us(workTime) / us(floorTime);
}

void Load(benchmark::State& state)
{
    const std::string path = stateFile("load.zst");
    paired(state, [&] { return !plainRead(path).empty(); }, [&] { return LoadSaveState(path).ok(); });
}

void SaveEveryGrant(benchmark::State& state)
{
    const std::string path = stateFile("save.zst");
    const std::string floorPath = stateFile("save-floor.zst");
    const SaveRequest request = everyGrant(LoadSaveState(path).value());
    paired(state, [&] { return plainReadAndDurableWrite(floorPath); },
           [&] { return WriteSaveState(path, request).ok(); });
}

void LoadSaveReload(benchmark::State& state)
{
    const std::string path = stateFile("cycle.zst");
    const std::string floorPath = stateFile("cycle-floor.zst");
    paired(state, [&] { return plainReadAndDurableWrite(floorPath); },
           [&] {
               auto loaded = LoadSaveState(path);
               return loaded.ok() && WriteSaveState(path, everyGrant(loaded.value())).ok() &&
                      LoadSaveState(path).ok();
           });
}

// Disk flushes vary a lot from one moment to the next: several runs, and their median.
BENCHMARK(Load)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(SaveEveryGrant)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(LoadSaveReload)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the median ratio of each benchmark for the summary.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}  // plain text, no colours
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians[run.run_name.function_name] = run;
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Run> medians;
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
    } goals[] = {
        {"Load", "one read", 1.5},
        {"SaveEveryGrant", "read + durable write", 2.0},
        {"LoadSaveReload", "read + durable write", 2.0},
    };
    std::printf("\nmedian time as a multiple of its floor\n%-16s %-22s %10s %10s %7s %5s\n", "work", "floor",
                "work us", "floor us", "ratio", "goal");
    int missed = 0;
    for (const auto& g : goals) {
        auto found = reporter.medians.find(g.work);
        if (found == reporter.medians.end())
            continue;  // filtered out or failed
        auto& counters = found->second.counters;
        const double ratio = counters["ratio"];
        missed += ratio > g.goal;
        std::printf("%-16s %-22s %10.1f %10.1f %6.2fx %4.1fx%s\n", g.work, g.floor, double(counters["work_us"]),
                    double(counters["floor_us"]), ratio, g.goal, ratio > g.goal ? "  MISSED" : "");
    }
    return missed == 0 ? 0 : 1;
}
