// tessaril-state beside its floors, each pair run in the same go: the dump of a folder of 1,000
// states of every form beside a read of each file and the unpacking of its data (what any
// reader of the states must do); the program's start and dump of one state beside a C program
// that only reads the file; and the peak memory of one dump of each form. Prints each ratio
// with its goal; a goal missed is said, and the exit status is 1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/state_tool.h"
#include "document/formats/state_formats.h"
#include "fixture/state_forms.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::vector<std::uint8_t> readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The argument vector of `program` run on `args`, pointing into them.
std::vector<char*> argvOf(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Waits for the child `pid`: its peak resident memory in KiB, or -1 when it did not exit with 0.
long peakOf(pid_t pid)
{
    int status = 0;
    rusage usage{};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// Runs a program on its arguments as quickly as a start can be, its output thrown away;
// whether it exited with 0.
bool runOnce(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv = argvOf(program, args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return spawned && peakOf(pid) >= 0;
}

// Peak resident memory in KiB of one run of `program` on `args`, or -1. A child made by
// posix_spawn shares this process's memory until its exec, and the kernel counts this process's
// peak as the child's; a forked child starts with only this process's own anonymous pages,
// which are few while nothing has been measured yet.
long peakOfOneRun(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv = argvOf(program, args);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return peakOf(pid);
}

double median(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
    return times[times.size() / 2];
}

bool report(const char* work, const char* floor, double workTime, double floorTime, double goal)
{
    const double ratio = workTime / floorTime;
    const bool miss = ratio > goal;
    std::printf("%-44s %-40s %10.1f %10.1f %6.2fx %4.1fx%s\n", work, floor, workTime * 1e6, floorTime * 1e6,
                ratio, goal, miss ? "  MISSED" : "");
    return !miss;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: cli_bench TESSARIL-STATE READ-ONLY\n");
        return 2;
    }
    const std::string program = argv[1], reader = argv[2];
    const fs::path folder = fs::temp_directory_path() / ("tessaril-cli-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::vector<std::string> files;
    for (int i = 0; i < 1000; ++i) {
        const auto& form =
            tessaril::testing::RealForms[std::size_t(i) % std::size(tessaril::testing::RealForms)];
        const fs::path path = folder / (std::to_string(i) + "-" + form.file);
        fs::copy_file(fs::path(TESSARIL_STATES_DIR) / form.file, path);
        files.push_back(path.string());
    }
    bool ok = true;
    // First, while this process is small: see peakOfOneRun.
    std::printf("peak memory of one dump (goal: under 10240 KiB)\n");
    for (const auto& form : tessaril::testing::RealForms) {
        const long peak =
            peakOfOneRun(program, {"dump", (fs::path(TESSARIL_STATES_DIR) / form.file).string()});
        const bool miss = peak < 0 || peak >= 10240;
        std::printf("%-44s %7ld KiB%s\n", form.file, peak, miss ? "  MISSED" : "");
        ok &= !miss;
    }
    std::printf("\n");
    std::printf("%-44s %-40s %10s %10s %7s %5s\n", "work", "floor", "work us", "floor us", "ratio", "goal");

    // The folder, five times over, floor and work in turn; the fastest round of each counts.
    double dumpBest = 1e9, floorBest = 1e9;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        std::size_t unpacked = 0;
        for (const std::string& file : files) {
            const auto bytes = readWhole(file);
            const auto where = tessaril::formats::Locate(bytes);
            unpacked += where.ok() ? where.value().workRam(bytes).size() : 0;
        }
        floorBest = std::min(floorBest, seconds(Clock::now() - start));
        start = Clock::now();
        std::size_t printed = 0;
        for (const std::string& file : files) {
            std::ostringstream out, err;
            if (tessaril::cli::RunStateTool({"dump", file}, out, err) != 0)
                return std::fprintf(stderr, "%s", err.str().c_str()), 2;
            printed += out.str().size();
        }
        dumpBest = std::min(dumpBest, seconds(Clock::now() - start));
        if (unpacked == 0 || printed == 0)
            return 2;
    }
    ok &= report("dump of 1,000 states of every form", "read + unpack of each", dumpBest, floorBest, 1.2);

    // One start and dump of a state beside one start of the reader, 200 of each in turn; the
    // median of each counts, so that a run held up by another process does not.
    const std::string one = (fs::path(TESSARIL_STATES_DIR) / "snes9x-retroarch.state").string();
    std::vector<double> startDump, startRead;
    for (int i = 0; i < 200; ++i) {
        auto start = Clock::now();
        if (!runOnce(reader, {one}))
            return 2;
        startRead.push_back(seconds(Clock::now() - start));
        start = Clock::now();
        if (!runOnce(program, {"dump", one}))
            return 2;
        startDump.push_back(seconds(Clock::now() - start));
    }
    ok &= report("start + dump of one state", "a C program that reads the file", median(startDump),
                 median(startRead), 1.5);

    fs::remove_all(folder);
    return ok ? 0 : 1;
}
