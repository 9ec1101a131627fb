#include "document/file/file_temporary.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "document/file/file_system.h"

namespace tessaril::fileio {

namespace {

constexpr std::size_t NameShown = 40;
constexpr std::uint64_t FixedSlots = 3;
constexpr int RandomTries = 16;

std::string hex(std::uint64_t value, int digits)
{
    static const char Digits[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = Digits[value & 0xF];
    return text;
}

// The part every temporary of `base` starts with.
std::string temporaryStem(const std::string& base)
{
    std::size_t shown = std::min(base.size(), NameShown);
    // Not in the middle of a UTF-8 character.
    while (shown > 0 && shown < base.size() && (static_cast<unsigned char>(base[shown]) & 0xC0) == 0x80)
        --shown;
    std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
    for (unsigned char c : base)
        hash = (hash ^ c) * 0x100000001b3u;
    std::string stem(".");
    stem.append(base, 0, shown).append("~").append(hex(hash, 16)).append(".");
    return stem;
}

// A file system without locks leaves temporaries unlocked; nothing else may.
Status lockTemporary(int fd)
{
    if (sys::flock(fd, sys::LockExclusive | sys::LockNoWait) == 0 || noLocks(errno))
        return Done{};
    return failed(errno);
}

// Calls `take` with fresh names of `base`, the fixed ones first, until it does not fail with
// EEXIST; the name it took, or why none.
template <class Take>
Expected<std::string> freshName(const std::string& base, Take take)
{
    for (std::uint64_t slot = 0; slot < FixedSlots + RandomTries; ++slot) {
        std::uint64_t value = slot;
        if (slot >= FixedSlots && sys::random(&value, sizeof value) != 0)
            return failed(errno);
        std::string name = temporaryName(base, value);
        if (take(name.c_str()) == 0)
            return name;
        if (errno != EEXIST)
            return failed(errno);
    }
    return failed(EEXIST);
}

// One name of the pattern, if what it names is a leftover.
bool removeLeftover(const SaveTarget& target, const std::string& name)
{
    const int folder = target.folder.get();
    sys::Info info;
    if (sys::statAt(folder, name.c_str(), &info, false) != 0 || !info.regular())
        return false;
    // Another name of the file this save holds locked: no live save is using it.
    if (sys::sameFile(info, target.info))
        return sys::unlink(folder, name.c_str()) == 0;
    if (info.owner != sys::effectiveUser() && info.owner != target.info.owner)
        return false;
    OpenedFile opened = openRegular(folder, name, sys::ReadOnly | sys::NoFollow);
    return opened.refusal == OpenedFile::Refusal::None && sys::sameFile(opened.info, info) &&
           sys::flock(opened.fd.get(), sys::LockExclusive | sys::LockNoWait) == 0 &&
           sys::unlink(folder, name.c_str()) == 0;
}

}  // namespace

std::string temporaryName(const std::string& base, std::uint64_t slot)
{
    return temporaryStem(base) + hex(slot, 16);
}

bool isTemporaryOf(const std::string& base, const std::string& name)
{
    const std::string stem = temporaryStem(base);
    return name.size() == stem.size() + 16 && name.compare(0, stem.size(), stem) == 0 &&
           name.find_first_not_of("0123456789abcdef", stem.size()) == std::string::npos;
}

void FolderName::remove()
{
    if (!m_name.empty())
        sys::unlink(m_folder, m_name.c_str());
    m_name.clear();
}

Expected<Temporary> makeTemporary(int folder, const std::string& base, bool unnamed)
{
    Temporary made{Descriptor(unnamed ? sys::openTemporary(folder, 0600) : -1), FolderName(folder)};
    if (!unnamed)
        errno = EOPNOTSUPP;
    if (!made.fd.valid()) {
        // Old kernels take O_TMPFILE for O_DIRECTORY and say EISDIR.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return failed(errno);
        auto name = freshName(base, [&](const char* candidate) {
            made.fd = Descriptor(sys::openAt(
                folder, candidate, sys::ReadWrite | sys::Create | sys::Exclusive | sys::NoFollow, 0600));
            return made.fd.valid() ? 0 : -1;
        });
        if (!name)
            return name.failure();
        made.name.set(std::move(name).value());
    }
    if (auto locked = lockTemporary(made.fd.get()); !locked)
        return locked.failure();
    return made;
}

Status nameTemporarily(int fd, int folder, const std::string& base, FolderName& named)
{
    auto name = freshName(base, [&](const char* candidate) { return sys::link(fd, folder, candidate); });
    if (!name)
        return name.failure();
    named.set(std::move(name).value());
    return Done{};
}

bool removeLeftovers(const SaveTarget& target)
{
    const int folder = target.folder.get();
    bool removed = false;
    // A save killed between naming the old file NAME.bak and renaming the new file over it
    // leaves the file under both names; as a backup it would take every later write in place.
    for (const std::string& backup : {target.backupName(false), target.backupName(true)}) {
        sys::Info info;
        if (target.info.links > 1 && sys::statAt(folder, backup.c_str(), &info, false) == 0 &&
            sys::sameFile(info, target.info) && sys::unlink(folder, backup.c_str()) == 0)
            removed = true;
    }
    // A save's first name is the first fixed one while that is free, and it is the last of its
    // names to go (the new file's, renamed over the file after the backup's); the leftovers of
    // a killed save are removed before the next one names anything. So where there are
    // leftovers, that name is taken.
    sys::Info info;
    if (sys::statAt(folder, temporaryName(target.base, 0).c_str(), &info, false) != 0 ||
        !target.folderReadable)
        return removed;
    Descriptor listing(sys::openAt(folder, ".", sys::ReadOnly | sys::FolderOnly));
    std::vector<std::string> names;
    if (!listing.valid() || sys::readFolder(listing.get(), names) != 0)
        return removed;
    for (const std::string& name : names)
        if (isTemporaryOf(target.base, name) && removeLeftover(target, name))
            removed = true;
    return removed;
}

}  // namespace tessaril::fileio
