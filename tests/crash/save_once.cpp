// One save of a state file, as the window makes it, for the checks that kill it or cut its
// power, and for the benchmark of its memory.
//
//   save_once FILE [--backup] [--no-tmpfile] [--no-folder-flush] [--ready-fd N] [--power-cut]
//
// --backup       keep NAME.bak, as the first save of a file in a run of the window does
// --no-tmpfile   act as on a file system without unnamed temporaries (O_TMPFILE)
// --no-folder-flush  the control of the power-cut check: the flush of the folder after the
//                rename fails, so the save reports a failure with the rename not yet on disk
// --ready-fd N   write one byte to descriptor N just before the save starts
// --power-cut    once the save has returned, shut the file system down at once without
//                flushing its journal (ext4, root): what a power cut leaves
// Exit status: 0 saved, 1 refused or failed, or saved but not made permanent (the message on
// stderr), 2 wrong use.
//
//   save_once --fixture FILE   writes the generated state that the checks start from
//   save_once --expected FILE  writes what a save of it must leave, computed in memory
#include <fcntl.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/file/file_system.h"
#include "fixture/byte_files.h"
#include "fixture/crash_edit.h"
#include "fixture/save_state_fixture.h"

namespace {

// From the kernel's ext4 header, which the system headers do not carry.
constexpr unsigned long Ext4Shutdown = _IOR('X', 125, __u32);
constexpr __u32 ShutdownWithoutLogFlush = 0x2;

class WithoutUnnamedTemporaries : public tessaril::sys::FaultPlan {
public:
    int failure(tessaril::sys::Call call) override
    {
        return call == tessaril::sys::Call::OpenTemporary ? EOPNOTSUPP : 0;
    }
};

// Fails the first flush after a rename: the flush of the folder.
class WithoutFolderFlush : public tessaril::sys::FaultPlan {
public:
    int failure(tessaril::sys::Call call) override
    {
        m_renamed = m_renamed || call == tessaril::sys::Call::Rename;
        return m_renamed && call == tessaril::sys::Call::Fsync ? EIO : 0;
    }

private:
    bool m_renamed = false;
};

int usage()
{
    std::fprintf(stderr, "usage: save_once FILE [--backup] [--no-tmpfile] [--no-folder-flush] [--ready-fd N] "
                         "[--power-cut]\n       save_once --fixture FILE | --expected FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    if (std::string(argv[1]) == "--fixture" && argc == 3)
        return tessaril::testing::writeFile(argv[2], tessaril::testing::MakeSaveStateBytes()) ? 0 : 1;
    if (std::string(argv[1]) == "--expected" && argc == 3) {
        const auto expected = tessaril::crash::Saved(tessaril::testing::MakeSaveStateBytes());
        return !expected.empty() && tessaril::testing::writeFile(argv[2], expected) ? 0 : 1;
    }
    const std::string file = argv[1];
    bool backup = false, powerCut = false;
    int readyFd = -1;
    WithoutUnnamedTemporaries noTmpfile;
    WithoutFolderFlush noFolderFlush;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--backup")
            backup = true;
        else if (arg == "--no-tmpfile")
            tessaril::sys::setFaultPlan(&noTmpfile);
        else if (arg == "--no-folder-flush")
            tessaril::sys::setFaultPlan(&noFolderFlush);
        else if (arg == "--power-cut")
            powerCut = true;
        else if (arg == "--ready-fd" && i + 1 < argc)
            readyFd = std::stoi(argv[++i]);
        else
            return usage();
    }

    auto loaded = tessaril::LoadSaveState(file);
    if (!loaded.ok()) {
        std::fprintf(stderr, "%s\n", loaded.error().c_str());
        return 1;
    }
    const tessaril::SaveRequest request = tessaril::crash::Edit(loaded.value());
    if (readyFd >= 0) {
        const char ready = 'r';
        if (::write(readyFd, &ready, 1) != 1)
            return 2;
        ::close(readyFd);
    }
    const tessaril::SaveResult saved =
        tessaril::WriteSaveState(file, request, {.KeepBackup = backup, .Loaded = loaded.value().Snapshot});
    if (powerCut) {
        const std::string folder = file.substr(0, file.rfind('/') + 1) + ".";
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        __u32 flags = ShutdownWithoutLogFlush;
        if (fd < 0 || ::ioctl(fd, Ext4Shutdown, &flags) != 0) {
            std::fprintf(stderr, "save_once: the file system cannot be shut down: %s\n",
                         std::strerror(errno));
            return 2;
        }
    }
    if (!saved.ok()) {
        std::fprintf(stderr, "%s\n", saved.error().c_str());
        return 1;
    }
    if (!saved.Report.backupTrouble.empty())
        std::fprintf(stderr, "saved without a backup: %s\n", saved.Report.backupTrouble.c_str());
    if (!saved.Report.trouble.empty()) {
        std::fprintf(stderr, "saved, but not made permanent: %s\n", saved.Report.trouble.c_str());
        return 1;
    }
    return 0;
}
