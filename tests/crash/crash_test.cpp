// Kills saves with SIGKILL at random instants spread over the whole save and checks what each
// kill left: the state must hold the old bytes or the new bytes whole, with its length, mode,
// owner and links, a backup must be the old bytes, and after one more complete save nothing
// but the state and its backup may be in the folder.
//
//   crash_test --driver PATH_OF_save_once [--kills N] [--folder DIR] [--mode MODE] [--seed S]
//
// MODE: replace (a plain file: a new inode renamed over it), fallback (the same where the
// file system has no unnamed temporaries), inplace (a file with a second link: written in
// place), snapshot (a raw snes9x snapshot: read whole, a new file written from memory and
// renamed over it), compressed (a gzip-compressed snes9x slot: a whole new file renamed over
// it), or all (default). N kills per mode, 1000 by default. Exit status 1 when any kill
// left a damaged file or any complete save left a leftover.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixture/byte_files.h"
#include "fixture/crash_edit.h"
#include "fixture/save_state_fixture.h"
#include "fixture/state_forms.h"

namespace {

namespace fs = std::filesystem;
using tessaril::testing::Bytes;
using tessaril::testing::namesIn;
using tessaril::testing::readFile;
using tessaril::testing::writeFile;
using Clock = std::chrono::steady_clock;

constexpr mode_t StateMode = 0640;
const char* const StateName = "game.zst";
const char* const BackupName = "game.zst.bak";

enum class StateKind { Zsnes, Snapshot, Slot };

struct Mode {
    std::string name;
    bool noTmpfile = false;
    bool secondLink = false;
    StateKind kind = StateKind::Zsnes;
};

Bytes oldState(StateKind kind)
{
    switch (kind) {
    case StateKind::Zsnes: return tessaril::testing::MakeSaveStateBytes();
    case StateKind::Snapshot: return tessaril::testing::realState(tessaril::crash::RawSnapshot);
    case StateKind::Slot: return tessaril::testing::realState(tessaril::crash::CompressedSlot);
    }
    return {};
}

// The bytes a complete save must leave; for a slot they are known only once one is made.
Bytes newState(StateKind kind, const Bytes& old)
{
    switch (kind) {
    case StateKind::Zsnes: return tessaril::crash::Saved(old);
    case StateKind::Snapshot: return tessaril::crash::Saved(old, tessaril::crash::SnapshotWorkRam);
    case StateKind::Slot: return {};
    }
    return {};
}

struct Counts {
    int kills = 0;
    int oldBytes = 0;
    int newBytes = 0;
    int finished = 0;  // the save had ended before the kill came
    int damaged = 0;
    int backups = 0;
    int leftAfterKill = 0;
    int leftAfterSave = 0;
};

class Trial {
public:
    Trial(const fs::path& root, const Mode& mode, std::string driver)
        : m_folder(root / ("crash-" + mode.name)),
          m_links(root / ("crash-" + mode.name + "-links")),
          m_mode(mode),
          m_driver(std::move(driver)),
          m_old(oldState(mode.kind)),
          m_new(newState(mode.kind, m_old))
    {
        // Run as root, the state belongs to another user, so that keeping the owner is seen.
        m_owner = ::geteuid() == 0 ? 65534 : ::geteuid();
        m_group = ::geteuid() == 0 ? 65534 : ::getegid();
    }

    const fs::path& folder() const { return m_folder; }

    // The old state, with its mode, owner and links; false, said why, when it cannot be made.
    bool reset()
    {
        fs::remove_all(m_folder);
        fs::remove_all(m_links);
        fs::create_directories(m_folder);
        if (!writeFile(state(), m_old)) {
            std::printf("  the old state cannot be written to %s\n", state().c_str());
            return false;
        }
        if (::chmod(state().c_str(), StateMode) != 0 || ::chown(state().c_str(), m_owner, m_group) != 0) {
            std::printf("  the old state cannot be given its mode and owner: %s\n", std::strerror(errno));
            return false;
        }
        if (m_mode.secondLink) {
            fs::create_directories(m_links);
            fs::create_hard_link(state(), m_links / StateName);
        }
        return true;
    }

    // Starts a save and returns its process id once it is about to save; -1 on failure.
    pid_t start(bool backup)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            std::vector<const char*> args{m_driver.c_str(), nullptr, "--ready-fd", fd.c_str()};
            const std::string path = state().string();
            args[1] = path.c_str();
            if (backup)
                args.push_back("--backup");
            if (m_mode.noTmpfile)
                args.push_back("--no-tmpfile");
            args.push_back(nullptr);
            ::execv(m_driver.c_str(), const_cast<char* const*>(args.data()));
            ::_exit(127);
        }
        ::close(ready[1]);
        char byte = 0;
        const bool started = pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (!started && pid > 0) {
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        return pid;
    }

    // A complete save; true when it succeeded. `seconds` is its time from its start to the
    // end of its process.
    bool save(bool backup, double& seconds)
    {
        const pid_t pid = start(backup);
        const auto started = Clock::now();
        int status = 0;
        const bool saved =
            pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        seconds = std::chrono::duration<double>(Clock::now() - started).count();
        return saved;
    }

    // Checks the state after a kill; prints and returns false when it is damaged.
    bool check(Counts& counts, const std::string& when)
    {
        const Bytes now = readFile(state());
        bool whole = true;
        if (now == m_old) {
            ++counts.oldBytes;
        } else if (now == m_new) {
            ++counts.newBytes;
        } else {
            whole = false;
            std::size_t first = 0;
            while (first < std::min(now.size(), m_new.size()) && now[first] == m_new[first])
                ++first;
            std::printf(
                "  %s: the state is neither the old nor the new bytes (%zu bytes, first difference from the "
                "new at %zu)\n",
                when.c_str(), now.size(), first);
        }
        struct stat info {};
        if (::stat(state().c_str(), &info) != 0 || (info.st_mode & 07777) != StateMode ||
            info.st_uid != m_owner || info.st_gid != m_group) {
            whole = false;
            std::printf("  %s: mode %o, owner %u:%u\n", when.c_str(), info.st_mode & 07777, info.st_uid,
                        info.st_gid);
        }
        if (m_mode.secondLink && readFile(m_links / StateName) != now) {
            whole = false;
            std::printf("  %s: the second link shows other bytes\n", when.c_str());
        }
        if (fs::exists(m_folder / BackupName)) {
            ++counts.backups;
            if (readFile(m_folder / BackupName) != m_old) {
                whole = false;
                std::printf("  %s: the backup is not the old bytes\n", when.c_str());
            }
        }
        counts.damaged += !whole;
        return whole;
    }

    // The state's links once the leftovers of a kill are gone: its own, and the second one
    // where there is one. A leftover may be a link of the old state that was to become its backup.
    bool linksKept() const
    {
        struct stat info {};
        return ::stat(state().c_str(), &info) == 0 && info.st_nlink == (m_mode.secondLink ? 2u : 1u);
    }

    // Entries other than the state and its backup.
    int leftovers() const
    {
        int count = 0;
        for (const std::string& name : namesIn(m_folder))
            count += name != StateName && name != BackupName;
        return count;
    }

    // The bytes a complete save must leave, and whether they differ from the old ones. A
    // compressed state's are those of a complete save, once they are seen to unpack to the
    // snapshot with exactly the edit.
    bool expectedIsSound()
    {
        if (m_mode.kind == StateKind::Slot && m_new.empty()) {
            double seconds = 0;
            if (!reset())
                return false;
            if (!save(false, seconds))
                return false;
            const Bytes saved = readFile(state());
            if (tessaril::testing::gunzipped(saved) !=
                tessaril::crash::Saved(tessaril::testing::gunzipped(m_old), tessaril::crash::SnapshotWorkRam))
                return false;
            m_new = saved;
        }
        return !m_new.empty() && m_new != m_old;
    }

private:
    fs::path state() const { return m_folder / StateName; }

    fs::path m_folder, m_links;
    Mode m_mode;
    std::string m_driver;
    Bytes m_old, m_new;
    uid_t m_owner;
    gid_t m_group;
};

// How long a save takes here, from its start to the end of its process, as the median of
// the latest complete saves: the disk's speed drifts while the check runs.
class SaveSpan {
public:
    void add(double seconds)
    {
        m_latest.push_back(seconds);
        if (m_latest.size() > 15)
            m_latest.erase(m_latest.begin());
    }
    double median() const
    {
        std::vector<double> sorted = m_latest;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

private:
    std::vector<double> m_latest;
};

Counts run(Trial& trial, int kills, std::mt19937_64& random)
{
    Counts counts;
    SaveSpan span;
    for (int i = 0; i < 7; ++i) {
        if (!trial.reset()) {
            ++counts.damaged;
            return counts;
        }
        double seconds = 0;
        trial.save(true, seconds);
        span.add(seconds);
    }
    std::printf("  one save takes %.2f ms here at first\n", span.median() * 1e3);
    double spans = 0;

    // Until `kills` kills have come while the save was running; a kill that comes after the
    // save has ended is counted apart, its file checked all the same.
    for (int i = 0; counts.kills < kills; ++i) {
        if (!trial.reset()) {
            ++counts.damaged;
            return counts;
        }
        const pid_t pid = trial.start(true);
        if (pid < 0) {
            std::printf("  the save could not be started\n");
            ++counts.damaged;
            continue;
        }
        // Anywhere in the save, and a little after its usual end.
        std::uniform_real_distribution<double> instant(0.0, span.median() * 1.05);
        spans += span.median();
        std::this_thread::sleep_for(std::chrono::duration<double>(instant(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        counts.kills += !WIFEXITED(status);
        counts.finished += WIFEXITED(status);
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            std::printf("  kill %d: the save failed on its own (status %d)\n", i + 1, WEXITSTATUS(status));
            ++counts.damaged;
        }
        const std::string when = "kill " + std::to_string(i + 1);
        trial.check(counts, when);
        counts.leftAfterKill += trial.leftovers();

        // One more complete save, as the first save of the next run of the window makes it.
        double seconds = 0;
        if (!trial.save(true, seconds)) {
            std::printf("  %s: the next save failed\n", when.c_str());
            ++counts.damaged;
        }
        span.add(seconds);
        if (!trial.linksKept()) {
            std::printf("  %s: the state's links are not what they were\n", when.c_str());
            ++counts.damaged;
        }
        if (const int left = trial.leftovers(); left > 0) {
            std::printf("  %s: %d leftover(s) after the next save\n", when.c_str(), left);
            counts.leftAfterSave += left;
        }
    }
    std::printf("  a save took %.2f ms on average over the run\n",
                spans / (counts.kills + counts.finished) * 1e3);
    return counts;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string driver, modeName = "all";
    int kills = 1000;
    fs::path root = fs::temp_directory_path() / ("tessaril-crash-" + std::to_string(::getpid()));
    std::uint64_t seed = std::random_device{}();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--driver")
            driver = argv[i + 1];
        else if (arg == "--kills")
            kills = std::stoi(argv[i + 1]);
        else if (arg == "--folder")
            root = argv[i + 1];
        else if (arg == "--mode")
            modeName = argv[i + 1];
        else if (arg == "--seed")
            seed = std::stoull(argv[i + 1]);
    }
    if (driver.empty() || kills < 1) {
        std::fprintf(stderr, "usage: crash_test --driver SAVE_ONCE [--kills N] [--folder DIR] [--mode "
                             "replace|fallback|inplace|snapshot|compressed|all] [--seed S]\n");
        return 2;
    }
    const Mode modes[] = {{"replace", false, false, StateKind::Zsnes},
                          {"fallback", true, false, StateKind::Zsnes},
                          {"inplace", false, true, StateKind::Zsnes},
                          {"snapshot", false, false, StateKind::Snapshot},
                          {"compressed", false, false, StateKind::Slot}};
    std::mt19937_64 random(seed);
    std::printf("crash_test: %d kills per mode, seed %llu, in %s\n", kills,
                static_cast<unsigned long long>(seed), root.c_str());
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    bool sound = true;
    int ran = 0;
    for (const Mode& mode : modes) {
        if (modeName != "all" && modeName != mode.name)
            continue;
        ++ran;
        std::printf("%s:\n", mode.name.c_str());
        Trial trial(root, mode, driver);
        if (!trial.expectedIsSound()) {
            std::printf("  the edit does not change the state, or a complete save does not write it\n");
            return 2;
        }
        const Counts c = run(trial, kills, random);
        std::printf("  %d kills while the save ran and %d after its process had ended: %d old bytes, "
                    "%d new bytes, %d damaged; %d backups kept, each checked to be the old bytes\n"
                    "  leftovers: %d right after the kills, %d after the next complete save\n",
                    c.kills, c.finished, c.oldBytes, c.newBytes, c.damaged, c.backups, c.leftAfterKill,
                    c.leftAfterSave);
        sound = sound && c.damaged == 0 && c.leftAfterSave == 0;
    }
    fs::remove_all(root);
    if (ran == 0) {
        std::fprintf(stderr, "crash_test: no mode named %s\n", modeName.c_str());
        return 2;
    }
    std::printf("crash_test: %s\n", sound ? "passed" : "FAILED");
    return sound ? 0 : 1;
}
