// Load and save of a real-sized save state, each beside the floor of the same guarantees
// made with raw system calls: a read of the first bytes of the file, all a load reads of a
// ZSNES state, for a load; a new file of the same bytes, flushed, renamed over the old one and
// the folder flushed, for a save that replaces the file; one positioned write of the first
// bytes and a flush of the data for a save in place; a read of the first bytes and a flush for
// a save of the bytes the file already holds. The saves run again in a folder that holds 1,000
// other files, as an emulator's may.
// The states of the other emulators: a load of each beside one read of the file and zlib's
// inflate of its compressed bytes; the writing of a compressed form beside zlib's deflate of
// what its writer must compress again (all the data of a gzip file, only the changed chunks of
// an RZIP one); a save of a raw form beside the replace floor of its bytes, and of a compressed
// form beside the read and inflate of the file, that deflate and the replace floor. Every
// iteration runs the floor and the work, so both see the same disk; the summary prints the
// median of each work's time as a multiple of its floor's. Last, the peak memory of one save of
// the ZSNES state with its backup, and of one load and one save of each form, each in a process
// of its own.
// A save that changes the file may take 1.15 times its floor: it looks at the file again
// before it changes it, as the floor does not (the whole file read back through a block on the
// stack and compared with what the save read, then a statx with both times; after an exchange
// of the names, a statx of the temporary's name and the same look once more), and it opens the
// file by O_PATH, locks it and looks for a link and for leftovers of a killed save. Measured on
// a 282 KB state that is some tens of microseconds: next to a flush of a millisecond or more (a
// save that replaces the file) it is within a few hundredths of the goal; next to a flush of
// 0.2 ms, as on an idle virtual disk, a save in place and an unchanged save (which adds no check)
// show that fixed cost, about 1.4 and 1.5 times their floors.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/formats/state_formats.h"
#include "document/layout.h"
#include "document/save_state.h"
#include "fixture/every_grant.h"
#include "fixture/save_state_fixture.h"
#include "fixture/state_forms.h"

#ifndef SAVE_ONCE_PATH
#error "SAVE_ONCE_PATH: the path of the save_once program"
#endif
#ifndef LOAD_ONCE_PATH
#error "LOAD_ONCE_PATH: the path of the load_once program"
#endif

namespace {

using namespace tessaril;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path g_folder;
fs::path g_crowded;  // a folder with 1,000 other files

// What a load reads of a ZSNES state, and all a save may write of it: its first bytes, up to
// the last value of work RAM.
constexpr std::size_t ZsnesHead = testing::ZsnesOffset(layout::RequiredLength);

std::string stateFile(const char* name, const fs::path& folder = g_folder)
{
    const fs::path path = folder / name;
    const auto bytes = testing::MakeSaveStateBytes();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path.string();
}

// ---- Floors: the same guarantees with raw system calls ---------------------------------

// The first `size` bytes, into a buffer of their own that stays (one for each size): the floor
// pays no page faults for fresh memory, which cost here (a virtual machine) as much as reading
// the file.
const std::vector<std::uint8_t>& plainRead(const std::string& path, std::size_t size = testing::FixtureSize)
{
    static std::map<std::size_t, std::vector<std::uint8_t>> buffers;
    std::vector<std::uint8_t>& bytes = buffers[size];
    bytes.resize(size);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t got = 0;
    for (ssize_t n; got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0;)
        got += static_cast<std::size_t>(n);
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

// A new file of the same bytes, flushed, renamed over `path`, the folder flushed.
bool durableReplace(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string temporary = path + ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    int folder = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ::fsync(folder) == 0 && ok;
    ::close(folder);
    return ok;
}

// One positioned write of the first bytes, then a flush of the data.
bool durableWriteInPlace(const std::string& path, const std::vector<std::uint8_t>& head)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    bool ok = ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
    ok = ::fdatasync(fd) == 0 && ok;
    ::close(fd);
    return ok;
}

// A read of the first bytes, then a flush of the data: what a save of the same bytes needs.
bool readAndFlush(const std::string& path, std::vector<std::uint8_t>& head)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    bool ok = ::pread(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
    ok = ::fdatasync(fd) == 0 && ok;
    ::close(fd);
    return ok;
}

// ---- The work --------------------------------------------------------------------------

// The bytes of work RAM that the edits of the saves and encodings below change: the play hours
// and the morph power, the lowest and the highest value a save writes.
constexpr std::size_t EditedBytes[] = {layout::PlayHours, layout::MorphPower};

// Two saves that differ in the bytes above, taken in turn so that every save changes the file
// across the whole stretch of bytes it may write.
struct Alternating {
    explicit Alternating(const LoadedState& state) : first(testing::EveryGrant(state)), second(first)
    {
        // assign(), not "=": GCC 12 warns wrongly (-Wrestrict) about assigning a literal here.
        first.Party[layout::PlayHours] = 1;
        first.Party[layout::MorphPower] = 1;
        second.Party[layout::PlayHours] = 2;
        second.Party[layout::MorphPower] = 2;
    }
    const SaveRequest& next() { return (m_turn = !m_turn) ? first : second; }
    SaveRequest first, second;

private:
    bool m_turn = false;
};

// Times `floor` and `work` alternately and reports both per iteration and their ratio. Which
// of the two goes first changes every iteration: a flush right after another one is cheaper.
template <class Floor, class Work>
void paired(benchmark::State& state, Floor floor, Work work)
{
    Clock::duration floorTime{}, workTime{};
    bool floorFirst = true;
    for (auto _ : state) {
        bool floorOk = true, workOk = true;
        const auto t0 = Clock::now();
        (floorFirst ? floorOk : workOk) = floorFirst ? floor() : work();
        const auto t1 = Clock::now();
        (floorFirst ? workOk : floorOk) = floorFirst ? work() : floor();
        const auto t2 = Clock::now();
        if (!floorOk || !workOk) {
            state.SkipWithError(floorOk ? "the work failed" : "the floor failed");
            break;
        }
        floorTime += floorFirst ? t1 - t0 : t2 - t1;
        workTime += floorFirst ? t2 - t1 : t1 - t0;
        floorFirst = !floorFirst;
    }
    const double n = static_cast<double>(state.iterations());
    const auto us = [n](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / n;
    };
    state.counters["floor_us"] = us(floorTime);
    state.counters["work_us"] = us(workTime);
    state.counters["ratio"] = us(workTime) / us(floorTime);
}

void Load(benchmark::State& state)
{
    const std::string path = stateFile("load.zst");
    paired(
        state, [&] { return !plainRead(path).empty(); }, [&] { return LoadSaveState(path).ok(); });
}

void saveReplacing(benchmark::State& state, const fs::path& folder)
{
    const std::string path = stateFile("replace.zst", folder);
    const std::string floorPath = stateFile("replace-floor.zst", folder);
    const std::vector<std::uint8_t> floorBytes = plainRead(floorPath);
    Alternating requests(LoadSaveState(path).value());
    paired(
        state, [&] { return durableReplace(floorPath, floorBytes); },
        [&] { return WriteSaveState(path, requests.next()).ok(); });
}

void saveInPlace(benchmark::State& state, const fs::path& folder)
{
    // A second link makes the save write into the file.
    const std::string path = stateFile("inplace.zst", folder);
    fs::remove(folder / "inplace-link.zst");
    fs::create_hard_link(path, folder / "inplace-link.zst");
    const std::string floorPath = stateFile("inplace-floor.zst", folder);
    std::vector<std::uint8_t> head = plainRead(floorPath);
    head.resize(ZsnesHead);
    Alternating requests(LoadSaveState(path).value());
    // A save reads the whole state before it writes the changed bytes.
    paired(
        state, [&] { return !plainRead(floorPath).empty() && durableWriteInPlace(floorPath, head); },
        [&] { return WriteSaveState(path, requests.next()).ok(); });
}

void SaveReplacing(benchmark::State& state)
{
    saveReplacing(state, g_folder);
}

void SaveInPlace(benchmark::State& state)
{
    saveInPlace(state, g_folder);
}

void SaveReplacingCrowded(benchmark::State& state)
{
    saveReplacing(state, g_crowded);
}

void SaveInPlaceCrowded(benchmark::State& state)
{
    saveInPlace(state, g_crowded);
}

// No edit and no grant: the file already holds every byte the save would write.
void SaveUnchanged(benchmark::State& state)
{
    const std::string path = stateFile("unchanged.zst");
    const LoadedState loaded = LoadSaveState(path).value();
    SaveRequest request;
    static_cast<GameState&>(request) = loaded;
    if (!WriteSaveState(path, request).ok())  // the first save settles the second HP copy
        state.SkipWithError("the first save failed");
    const std::string floorPath = stateFile("unchanged-floor.zst");
    std::vector<std::uint8_t> head(fs::file_size(floorPath));
    paired(
        state, [&] { return readAndFlush(floorPath, head); },
        [&] { return WriteSaveState(path, request).ok(); });
}

// What the window does on File, Save: a save that compares the file with what the last
// read-back saw, and the read-back of what the file now holds.
void LoadSaveReload(benchmark::State& state)
{
    const std::string path = stateFile("cycle.zst");
    const std::string floorPath = stateFile("cycle-floor.zst");
    LoadedState shown = LoadSaveState(path).value();
    Alternating requests(shown);
    paired(
        state,
        [&] { return durableReplace(floorPath, plainRead(floorPath)) && !plainRead(floorPath).empty(); },
        [&] {
            SaveResult saved = SaveAndReload(path, requests.next(), {.Loaded = shown.Snapshot});
            if (!saved.ok() || !saved.Reloaded)
                return false;
            shown = std::move(*saved.Reloaded);
            return true;
        });
}

// ---- The other emulators' forms --------------------------------------------------------

// The real states of the forms other than ZSNES, and how their bytes are compressed.
struct RealForm {
    const char* file;
    formats::Packing packing;
};
// clang-format off
const RealForm RealForms[] = {
    {"snes9x.state", formats::Packing::None},
    {"snes9x.000", formats::Packing::Gzip},
    {"snes9x-retroarch.state", formats::Packing::Rzip},
    {"bsnes-mercury.state", formats::Packing::None},
    {"bsnes-mercury-retroarch.state", formats::Packing::Rzip},
    {"snes9x-retroarch-zstd.state", formats::Packing::Rzip},
    {"snes9x2002.state", formats::Packing::None},
    {"bsnes.state", formats::Packing::None},
    {"bsnes-retroarch.state", formats::Packing::Rzip},
    {"mesen-s.state", formats::Packing::None},
    {"mesen2.mss", formats::Packing::Mesen2},
    {"bsnes-standalone.bsz", formats::Packing::BsnesArchive},
};
// clang-format on

std::string realStateFile(const char* name)
{
    const fs::path path = g_folder / name;
    if (!fs::exists(path))
        fs::copy_file(fs::path(TESSARIL_STATES_DIR) / name, path);
    return path.string();
}

// What any reader of the form must do at least: read the whole file, into memory of its own as
// a load does, and inflate what is compressed.
std::size_t readAndInflate(const std::string& path, formats::Packing packing)
{
    std::vector<std::uint8_t> bytes(fs::file_size(path));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool read = ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (!read)
        return 0;
    return testing::unpacked(bytes, packing).size();
}

void LoadForm(benchmark::State& state, RealForm form)
{
    const std::string path = realStateFile(form.file);
    paired(
        state, [&] { return readAndInflate(path, form.packing) > 0; },
        [&] { return LoadSaveState(path).ok(); });
}

// What a writer of a compressed form must deflate again when the edited bytes change, as
// pieces of unpacked data: a gzip file is one stream, all of it; an RZIP file is chunks
// compressed apart, and only those that hold an edited byte change.
struct ToDeflate {
    std::vector<testing::Bytes> pieces;
    std::size_t chunks = 1;  // of the whole data
    bool zstandard = false;  // RZIP of version 2
};

ToDeflate toDeflate(const testing::Bytes& file, formats::Packing packing)
{
    const auto where = formats::Locate(file).value();
    const auto unpacked = where.data(file);
    const testing::Bytes data(unpacked.begin(), unpacked.end());
    if (packing != formats::Packing::Rzip)
        return {{data}, 1};
    const std::size_t chunkSize = testing::getLittle(file, 8, 4);  // RZIP's header
    std::set<std::size_t> edited;
    for (const std::size_t address : EditedBytes)
        edited.insert((where.offset + address) / chunkSize);
    ToDeflate out{{}, (data.size() + chunkSize - 1) / chunkSize, file[6] == 2};
    for (const std::size_t chunk : edited) {
        const auto first = data.begin() + static_cast<std::ptrdiff_t>(chunk * chunkSize);
        out.pieces.emplace_back(
            first, first + static_cast<std::ptrdiff_t>(std::min(chunkSize, data.size() - chunk * chunkSize)));
    }
    return out;
}

// The pieces deflated at the level the form uses, as its writer would deflate them.
bool deflated(const ToDeflate& what, formats::Packing packing)
{
    for (const testing::Bytes& piece : what.pieces) {
        const testing::Bytes out = packing == formats::Packing::Gzip ? testing::gzipped(piece)
                                   : what.zstandard                  ? testing::rzipped2(piece)
                                                                     : testing::rzipped(piece, piece.size());
        if (out.empty())
            return false;
    }
    return true;
}

// The new bytes of a compressed state with the edited bytes of work RAM changed, beside zlib's
// deflate of what its writer must compress again.
void EncodeForm(benchmark::State& state, RealForm form)
{
    const testing::Bytes file = testing::readFile(realStateFile(form.file));
    const auto where = formats::Locate(file).value();
    testing::Bytes workRam(where.workRam(file).begin(), where.workRam(file).end());
    for (const std::size_t address : EditedBytes)
        workRam[address] ^= 1;
    const ToDeflate floor = toDeflate(file, form.packing);
    paired(
        state, [&] { return deflated(floor, form.packing); },
        [&] { return !formats::Rewrite(file, where, workRam).empty(); });
}

// A save of the form as the window makes it (the values changed every time), beside the
// replace floor of the file's bytes; of a compressed form, after the read and inflate of the
// file, which its save must do before anything else, and the deflate of what its writer must
// compress again.
void SaveForm(benchmark::State& state, RealForm form)
{
    const std::string source = realStateFile(form.file);
    const std::string path = (g_folder / (std::string("save-") + form.file)).string();
    const std::string floorPath = (g_folder / (std::string("save-floor-") + form.file)).string();
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    fs::copy_file(source, floorPath, fs::copy_options::overwrite_existing);
    const testing::Bytes file = testing::readFile(source);
    const bool compressed = form.packing != formats::Packing::None;
    const ToDeflate floor = compressed ? toDeflate(file, form.packing) : ToDeflate{};
    Alternating requests(LoadSaveState(path).value());
    paired(
        state,
        [&] {
            return (!compressed ||
                    (readAndInflate(floorPath, form.packing) > 0 && deflated(floor, form.packing))) &&
                   durableReplace(floorPath, file);
        },
        [&] { return WriteSaveState(path, requests.next()).ok(); });
}

// Disk flushes vary a lot from one moment to the next: several runs, and their median.
BENCHMARK(Load)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(SaveReplacing)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(SaveInPlace)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(SaveReplacingCrowded)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(SaveInPlaceCrowded)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(SaveUnchanged)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(LoadSaveReload)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

std::string loadName(const RealForm& form)
{
    return std::string("Load/") + form.file;
}
std::string encodeName(const RealForm& form)
{
    return std::string("Encode/") + form.file;
}
// A save of a compressed form is measured with the read and inflate it begins with.
std::string saveName(const RealForm& form)
{
    return std::string(form.packing == formats::Packing::None ? "Save/" : "Save+inflate/") + form.file;
}

// "deflate of 1 of 7 chunks"
std::string deflateLabel(const RealForm& form)
{
    if (form.packing != formats::Packing::Rzip)
        return "deflate of the unpacked data";
    if (testing::readFile(realStateFile(form.file))[6] == 2)
        return "Zstandard of the changed chunks";
    const ToDeflate what = toDeflate(testing::readFile(realStateFile(form.file)), form.packing);
    return "deflate of " + std::to_string(what.pieces.size()) + " of " + std::to_string(what.chunks) +
           " chunks";
}

// Disk flushes vary a lot from one moment to the next: several runs, and their median.
void registerForm(const std::string& name, void (*run)(benchmark::State&, RealForm), const RealForm& form)
{
    benchmark::RegisterBenchmark(name.c_str(), run, form)
        ->UseRealTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

void registerForms()
{
    for (const RealForm& form : RealForms) {
        registerForm(loadName(form), LoadForm, form);
        // The tests hold no run-length packer of bsnes's apart from the one measured: no floor.
        if (form.packing == formats::Packing::BsnesArchive)
            continue;
        if (form.packing != formats::Packing::None)
            registerForm(encodeName(form), EncodeForm, form);
        registerForm(saveName(form), SaveForm, form);
    }
}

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

// ---- Memory ----------------------------------------------------------------------------

// A state of `size` bytes: the fixture's header and values, then its filler, written in
// blocks so that this process does not hold it either.
bool bigState(const fs::path& path, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const auto first = testing::MakeSaveStateBytes();
    bool ok = std::fwrite(first.data(), 1, first.size(), f) == first.size();
    std::vector<std::uint8_t> block(1 << 20);
    for (std::size_t at = first.size(); ok && at < size; at += block.size()) {
        const std::size_t n = std::min(block.size(), size - at);
        for (std::size_t i = 0; i < n; ++i)
            block[i] = testing::FillerByte(at + i);
        ok = std::fwrite(block.data(), 1, n, f) == n;
    }
    return std::fclose(f) == 0 && ok;
}

// Peak resident memory in kB of one run of `program` on `path` (with `option`), or -1.
long peakOfOneRun(const char* program, const fs::path& path, const char* option)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::execl(program, program, path.c_str(), option, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    g_folder = fs::temp_directory_path() / ("tessaril-bench-" + std::to_string(::getpid()));
    fs::create_directories(g_folder);
    g_crowded = g_folder / "crowded";
    fs::create_directories(g_crowded);
    for (int i = 0; i < 1000; ++i)
        std::fclose(std::fopen((g_crowded / ("other-" + std::to_string(i) + ".zst")).c_str(), "wb"));
    benchmark::Initialize(&argc, argv);
    registerForms();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    struct Goal {
        std::string work;
        std::string floor;
        double goal;  // 0: none
    };
    char head[32];
    std::snprintf(head, sizeof head, "0x%zX bytes", ZsnesHead);
    std::vector<Goal> goals{
        {"Load", "one read of the whole file", 1.1},
        {"SaveReplacing", "new file+fsync+rename+fsync folder", 1.15},
        {"SaveInPlace", std::string("read+pwrite ") + head + "+fdatasync", 1.15},
        {"SaveReplacingCrowded", "the same, 1,000 files in the folder", 1.15},
        {"SaveInPlaceCrowded", "the same, 1,000 files in the folder", 1.15},
        {"SaveUnchanged", "pread of the file+fdatasync", 1.1},
        {"LoadSaveReload", "read+replace floor+read", 0},
    };
    for (const RealForm& form : RealForms) {
        goals.push_back({loadName(form),
                         form.packing == formats::Packing::None ? "one read of the file" : "one read+inflate",
                         1.1});
        if (form.packing == formats::Packing::None) {
            goals.push_back({saveName(form), "new file+fsync+rename+fsync folder", 1.15});
            continue;
        }
        if (form.packing == formats::Packing::BsnesArchive)
            continue;
        goals.push_back({encodeName(form), deflateLabel(form), 1.2});
        goals.push_back({saveName(form), "read+inflate+" + deflateLabel(form) + "+replace", 1.2});
    }
    std::printf("\nmedian time as a multiple of its floor\n%-43s %-50s %9s %9s %7s %5s\n", "work", "floor",
                "work us", "floor us", "ratio", "goal");
    int missed = 0;
    for (const auto& g : goals) {
        auto found = reporter.medians.find(g.work);
        if (found == reporter.medians.end())
            continue;  // filtered out or failed
        auto& counters = found->second.counters;
        const double ratio = counters["ratio"];
        const bool miss = g.goal > 0 && ratio > g.goal;
        missed += miss;
        std::printf("%-43s %-50s %9.1f %9.1f %6.2fx ", g.work.c_str(), g.floor.c_str(),
                    double(counters["work_us"]), double(counters["floor_us"]), ratio);
        if (g.goal > 0)
            std::printf("%4.2fx%s\n", g.goal, miss ? "  MISSED" : "");
        else
            std::printf("%5s\n", "-");
    }

    // Memory of one save of the fixture. Goal: under 10 MB. (A state larger than any, read
    // whole like every form, is refused before it fills the memory: a test says so.)
    const fs::path small = g_folder / "memory-small.zst";
    if (bigState(small, testing::FixtureSize)) {
        const long smallPeak = peakOfOneRun(SAVE_ONCE_PATH, small, "--backup");
        const bool miss = smallPeak < 0 || smallPeak >= 10 * 1024;
        missed += miss;
        std::printf("\npeak memory of one save (a process of its own, with its backup)\n"
                    "  %zu-byte state: %ld kB (goal: under 10240 kB)%s\n",
                    testing::FixtureSize, smallPeak, miss ? "  MISSED" : "");
    } else {
        std::printf("\nthe state could not be written\n");
        ++missed;
    }
    // Memory of one load, and of one load and save with its backup, of each form. Goal: under
    // 10 MB.
    std::printf("\npeak memory of each form (a process of its own; goal: under 10240 kB)\n"
                "  %-31s %9s %9s\n",
                "", "load", "save");
    for (const RealForm& form : RealForms) {
        const fs::path copy = g_folder / (std::string("memory-") + form.file);
        fs::copy_file(realStateFile(form.file), copy, fs::copy_options::overwrite_existing);
        const long load = peakOfOneRun(LOAD_ONCE_PATH, copy, nullptr);
        const long save = peakOfOneRun(SAVE_ONCE_PATH, copy, "--backup");
        const bool miss = load < 0 || load >= 10 * 1024 || save < 0 || save >= 10 * 1024;
        missed += miss;
        std::printf("  %-31s %6ld kB %6ld kB%s\n", form.file, load, save, miss ? "  MISSED" : "");
    }
    fs::remove_all(g_folder);
    return missed == 0 ? 0 : 1;
}
