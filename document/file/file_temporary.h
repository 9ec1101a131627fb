#pragma once
// The temporary files of a save in the file's folder. Made without a name where the file
// system allows it, so that a killed save leaves nothing; locked while they live, so that no
// other save takes them for leftovers. Named after the file: the first few names are fixed,
// so that a later save finds the leftovers of a killed one with one look at each, and random
// names follow when those are taken, so that names planted by someone else cannot stop a save.

#include <cstdint>
#include <string>

#include "document/expected.h"
#include "document/file/file_io.h"
#include "document/file/file_open.h"

namespace tessaril::fileio {

// The temporary name `slot` of the file `base`: under 80 bytes whatever the length of `base`,
// "." + its first bytes + "~" + a hash of the whole name + "." + 16 hexadecimal digits.
std::string temporaryName(const std::string& base, std::uint64_t slot);
bool isTemporaryOf(const std::string& base, const std::string& name);

// A name a save gave in the folder; removed again unless the save keeps it.
class FolderName {
public:
    explicit FolderName(int folder) : m_folder(folder) {}
    FolderName(FolderName&& other) noexcept : m_folder(other.m_folder), m_name(std::move(other.m_name))
    {
        other.m_name.clear();
    }
    FolderName(const FolderName&) = delete;
    FolderName& operator=(const FolderName&) = delete;
    ~FolderName() { remove(); }

    bool named() const { return !m_name.empty(); }
    const char* name() const { return m_name.c_str(); }
    void set(std::string name) { m_name = std::move(name); }
    void keep() { m_name.clear(); }
    void remove();

private:
    int m_folder;
    std::string m_name;
};

// A new file in the folder, open for reading and writing and locked; its name (if it has
// one) goes when it does, before its lock.
struct Temporary {
    Descriptor fd;
    FolderName name;
};
// `unnamed` false: a named one from the start (where the kernel will not name an unnamed one).
Expected<Temporary> makeTemporary(int folder, const std::string& base, bool unnamed = true);
// Gives the open file `fd` a fresh temporary name of `base`.
Status nameTemporarily(int fd, int folder, const std::string& base, FolderName& named);

// Removes what killed saves of the target left: its temporaries held by no live save and
// made by the saving user or given the file's owner, and a NAME.bak or NAME.1.bak that is the
// file itself.
// Looks at the first fixed name only, and reads the folder only when it exists. Runs
// while the target is locked, so that no other save of the file is under way. Returns true
// when a name was removed.
bool removeLeftovers(const SaveTarget& target);

}  // namespace tessaril::fileio
