#include "document/file/file_system.h"

#include "document/file/file_system_seam.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <string>
#include <utility>

// The Windows side of the file layer, in wide-character calls only: every name arrives in UTF-8
// and is turned into UTF-16 at the call. A handle is an index into a table of HANDLEs, each with
// the full path it was opened by, which names given with it as a folder are joined to.

namespace tessaril::sys {

using seam::faulted;
using seam::retried;

namespace {

// clang-format off
constexpr std::pair<DWORD, int> ErrnoOf[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},        {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},         {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},          {ERROR_INVALID_NAME, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},         {ERROR_SHARING_VIOLATION, EBUSY},
    {ERROR_LOCK_VIOLATION, EBUSY},         {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},      {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_FILE_EXISTS, EEXIST},           {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_NOT_SAME_DEVICE, EXDEV},        {ERROR_INVALID_FUNCTION, EOPNOTSUPP},
    {ERROR_NOT_SUPPORTED, EOPNOTSUPP},     {ERROR_CALL_NOT_IMPLEMENTED, EOPNOTSUPP},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG}, {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},   {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},           {ERROR_CRC, EIO},
    {ERROR_IO_DEVICE, EIO},                {ERROR_GEN_FAILURE, EIO},
    {ERROR_TOO_MANY_LINKS, EMLINK},        {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},      {ERROR_INVALID_PARAMETER, EINVAL},
};
// clang-format on

// The errno of a Windows error code; EIO for any that the file layer has no word for.
int errnoOf(DWORD error)
{
    for (const auto& [code, value] : ErrnoOf)
        if (code == error)
            return value;
    return EIO;
}

// -1 with errno set, for the lambdas that retried runs.
int failWith(int error)
{
    errno = error;
    return -1;
}

int failed(DWORD error)
{
    return failWith(errnoOf(error));
}

int lastFailed()
{
    return failed(GetLastError());
}

// Our own handles never keep another of ours from renaming or removing a name.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// One handle of the table. A device met by a PathOnly open is remembered without being opened:
// its handle is invalid, as a descriptor of O_PATH is for reading.
struct Entry {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring path;  // full, without the \\?\ prefix
    bool used = false;
    bool folder = false;
    bool noFollow = false;  // opened as the link itself where the name is one
    bool device = false;
    unsigned lock = 0;  // LockExclusive, LockShared or 0: what this handle holds
    // The file's volume and index when it was opened. A file keeps its volume while it is open
    // (a rename cannot move it to another); Wine forgets the serial of an open file once it is
    // renamed, and says 0.
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
};

std::mutex g_tableMutex;
std::vector<Entry> g_table;

int addEntry(Entry entry)
{
    std::lock_guard<std::mutex> hold(g_tableMutex);
    entry.used = true;
    for (std::size_t at = 0; at < g_table.size(); ++at)
        if (!g_table[at].used) {
            g_table[at] = std::move(entry);
            return static_cast<int>(at);
        }
    g_table.push_back(std::move(entry));
    return static_cast<int>(g_table.size() - 1);
}

// The entry of `fd` in the table, which the caller holds locked; null with EBADF when there is
// none.
Entry* usedEntry(int fd)
{
    if (fd < 0 || static_cast<std::size_t>(fd) >= g_table.size() || !g_table[fd].used) {
        errno = EBADF;
        return nullptr;
    }
    return &g_table[fd];
}

// A copy of the entry of `fd`; false with EBADF when there is none, and with `deviceError` (when
// not 0) for a device that was not opened.
bool entryOf(int fd, Entry& entry, int deviceError = 0)
{
    std::lock_guard<std::mutex> hold(g_tableMutex);
    const Entry* used = usedEntry(fd);
    if (used == nullptr)
        return false;
    if (deviceError != 0 && used->device) {
        errno = deviceError;
        return false;
    }
    entry = *used;
    return true;
}

// The HANDLE of `fd`; INVALID_HANDLE_VALUE with EBADF for none and for a device not opened.
HANDLE handleOf(int fd, bool* folder = nullptr)
{
    std::lock_guard<std::mutex> hold(g_tableMutex);
    const Entry* used = usedEntry(fd);
    if (used == nullptr || used->device) {
        errno = EBADF;
        return INVALID_HANDLE_VALUE;
    }
    if (folder)
        *folder = used->folder;
    return used->handle;
}

// A name of its own beside `full`, free whatever the folder holds: a name moved aside on its way
// elsewhere, for as long as a rename takes or its file's last handle stays open.
std::wstring asideName(const std::wstring& full)
{
    static std::atomic<unsigned> made{0};
    return full + L"~aside-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(made.fetch_add(1));
}

void setLockHeld(int fd, unsigned lock)
{
    std::lock_guard<std::mutex> hold(g_tableMutex);
    if (fd >= 0 && static_cast<std::size_t>(fd) < g_table.size())
        g_table[fd].lock = lock;
}

std::wstring widened(const std::string& text, bool* valid)
{
    *valid = true;
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) {
        *valid = false;
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), size);
    return wide;
}

// UTF-8 of a name Windows gave; a lone surrogate (which NTFS allows) becomes U+FFFD.
std::string narrowed(const wchar_t* text, std::size_t length)
{
    if (length == 0)
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool isDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool startsWithNoCase(const std::wstring& text, std::size_t at, const wchar_t* prefix)
{
    const std::size_t length = std::wcslen(prefix);
    if (text.size() < at + length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (std::towupper(text[at + i]) != std::towupper(prefix[i]))
            return false;
    return true;
}

// Whether a full path names a device rather than a file of a volume: \\.\ or \\?\ followed by
// anything but a drive, a share or a volume's folder (GetFullPathNameW turns "CON", "NUL" and
// their kin into \\.\CON), or a share's pipes and mailslots. Nothing of these is ever opened.
bool isDevicePath(const std::wstring& full)
{
    if (full.size() >= 4 && isSeparator(full[0]) && isSeparator(full[1]) &&
        (full[2] == L'.' || full[2] == L'?') && isSeparator(full[3])) {
        const bool drive =
            full.size() >= 7 && isDriveLetter(full[4]) && full[5] == L':' && isSeparator(full[6]);
        const bool share = startsWithNoCase(full, 4, L"UNC\\");
        const std::size_t close = full.find(L'}', 4);
        const bool volume = startsWithNoCase(full, 4, L"Volume{") && close != std::wstring::npos &&
                            close + 1 < full.size() && isSeparator(full[close + 1]);
        return !drive && !share && !volume;
    }
    if (full.size() >= 2 && isSeparator(full[0]) && isSeparator(full[1])) {
        const std::size_t server = full.find_first_of(L"\\/", 2);
        if (server == std::wstring::npos)
            return false;
        const std::size_t end = full.find_first_of(L"\\/", server + 1);
        const std::wstring share =
            full.substr(server + 1, end == std::wstring::npos ? end : end - server - 1);
        return _wcsicmp(share.c_str(), L"pipe") == 0 || _wcsicmp(share.c_str(), L"mailslot") == 0;
    }
    return false;
}

// The path as a call takes it: past MAX_PATH only with the \\?\ prefix, which turns off the
// normalising that GetFullPathNameW has done already.
std::wstring forCall(const std::wstring& full)
{
    if (full.size() < MAX_PATH - 12 || full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0)
        return full;
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Whether a name stands on its own: rooted, or on a drive ("C:\x", "C:x").
bool standsAlone(const std::wstring& name)
{
    return (!name.empty() && isSeparator(name[0])) || (name.size() >= 2 && name[1] == L':');
}

// The full path of `name` in `folder`, as openat would find it: a name that stands alone
// ignores the folder. False with errno set.
bool resolve(int folder, const char* name, std::wstring& full)
{
    if (name == nullptr || *name == '\0') {
        errno = ENOENT;
        return false;
    }
    bool valid = true;
    std::wstring path = widened(name, &valid);
    if (!valid) {
        errno = EILSEQ;
        return false;
    }
    if (folder != CurrentFolder && !standsAlone(path)) {
        Entry entry;
        if (!entryOf(folder, entry))
            return false;
        if (!entry.folder) {
            errno = ENOTDIR;
            return false;
        }
        path = entry.path + (isSeparator(entry.path.back()) ? L"" : L"\\") + path;
    }
    // "." and "..", either separator and a relative start are settled here, once.
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    for (int tries = 0; size > 0 && tries < 4; ++tries) {
        full.assign(size, L'\0');
        const DWORD got = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        if (got < size) {
            full.resize(got);
            return true;
        }
        size = got;
    }
    lastFailed();
    return false;
}

// The path the file of `handle` has now, with its \\?\ prefix. False with errno set.
bool finalPathOf(HANDLE handle, std::wstring& path)
{
    DWORD size = MAX_PATH;
    for (int tries = 0; tries < 4; ++tries) {
        path.assign(size, L'\0');
        const DWORD got =
            GetFinalPathNameByHandleW(handle, path.data(), size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (got == 0) {
            lastFailed();
            return false;
        }
        if (got < size) {
            path.resize(got);
            return true;
        }
        size = got;
    }
    errno = ENAMETOOLONG;
    return false;
}

// Windows' times count 100 ns from 1601; the interface's from 1970, as Linux counts, so that
// the product stays inside 64 bits.
constexpr std::int64_t TicksFrom1601To1970 = 116444736000000000;

std::int64_t nanoseconds(const LARGE_INTEGER& ticks)
{
    return (ticks.QuadPart - TicksFrom1601To1970) * 100;
}

std::uint64_t joined(DWORD high, DWORD low)
{
    return static_cast<std::uint64_t>(high) << 32 | low;
}

// What a look at the open file sees. `linkLook`: the handle was opened as the link itself, and
// a name surrogate (a symbolic link or a junction) is then a link, not what it leads to. Other
// reparse points (deduplicated or cloud files) are the files they hold.
int lookAt(HANDLE handle, bool linkLook, bool withTime, Info* info)
{
    BY_HANDLE_FILE_INFORMATION file{};
    if (!GetFileInformationByHandle(handle, &file))
        return lastFailed();
    *info = {};
    const DWORD attributes = file.dwFileAttributes;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (linkLook && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
        IsReparseTagNameSurrogate(tag.ReparseTag))
        info->type = Info::Type::Link;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        info->type = Info::Type::Folder;
    else if (GetFileType(handle) == FILE_TYPE_DISK)
        info->type = Info::Type::Regular;
    // Read-only is the one permission a file of Windows carries; a folder's attribute of that
    // name only marks it as customised.
    if (info->regular() || info->type == Info::Type::Other)
        info->mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    else
        info->mode = 0777;
    info->links = file.nNumberOfLinks;
    info->volume = file.dwVolumeSerialNumber;
    info->index = joined(file.nFileIndexHigh, file.nFileIndexLow);
    info->size = static_cast<std::int64_t>(joined(file.nFileSizeHigh, file.nFileSizeLow));
    if (withTime) {
        FILE_BASIC_INFO basic{};
        if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
            return lastFailed();
        info->modifiedNs = nanoseconds(basic.LastWriteTime);
        info->changedNs = nanoseconds(basic.ChangeTime);
    }
    return 0;
}

// What a look at a device that was not opened sees.
void deviceInfo(Info* info)
{
    *info = {};
    info->type = Info::Type::Other;
    info->mode = 0666;
}

// A look through a handle of the table.
int lookAt(const Entry& entry, bool withTime, Info* info)
{
    if (entry.device) {
        deviceInfo(info);
        return 0;
    }
    if (lookAt(entry.handle, entry.noFollow, withTime, info) != 0)
        return -1;
    info->volume = entry.volume;
    return 0;
}

// The checks every open makes of what it got: only files of a disk are ever read (no console,
// pipe or device), a folder only where one is asked for or allowed. Takes `handle`, closing it on
// a refusal.
int adopt(HANDLE handle, std::wstring full, unsigned flags)
{
    BY_HANDLE_FILE_INFORMATION file{};
    int refusal = GetFileInformationByHandle(handle, &file) ? 0 : errnoOf(GetLastError());
    const bool folder = (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (refusal == 0 && !(flags & PathOnly) && GetFileType(handle) != FILE_TYPE_DISK)
        refusal = ENODEV;
    else if (refusal == 0 && (flags & FolderOnly) && !folder)
        refusal = ENOTDIR;
    else if (refusal == 0 && (flags & ReadWrite) && folder)
        refusal = EISDIR;
    if (refusal != 0) {
        CloseHandle(handle);
        return failWith(refusal);
    }
    Entry entry;
    entry.handle = handle;
    entry.path = std::move(full);
    entry.folder = folder;
    entry.noFollow = (flags & NoFollow) != 0;
    entry.volume = file.dwVolumeSerialNumber;
    entry.index = joined(file.nFileIndexHigh, file.nFileIndexLow);
    return addEntry(std::move(entry));
}

DWORD accessFor(unsigned flags)
{
    if (flags & PathOnly)
        return FILE_READ_ATTRIBUTES;
    return (flags & ReadWrite) ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
}

// Folders open only with backup semantics; NoFollow opens a link itself.
DWORD openFlagsFor(unsigned flags)
{
    return FILE_FLAG_BACKUP_SEMANTICS | ((flags & NoFollow) ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
}

int openFull(std::wstring full, unsigned flags, std::uint32_t mode)
{
    if (isDevicePath(full)) {
        if (!(flags & PathOnly))
            return failWith(ENODEV);
        Entry entry;
        entry.path = std::move(full);
        entry.device = true;
        return addEntry(std::move(entry));
    }
    const DWORD disposition =
        (flags & Create) ? ((flags & Exclusive) ? CREATE_NEW : OPEN_ALWAYS) : OPEN_EXISTING;
    // A new file's mode: read-only is all that Windows keeps of it.
    const DWORD attributes =
        (flags & Create) && (mode & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    const HANDLE handle = CreateFileW(forCall(full).c_str(), accessFor(flags), ShareAll, nullptr, disposition,
                                      attributes | openFlagsFor(flags), nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastFailed();
    return adopt(handle, std::move(full), flags);
}

// A handle for a look at `full`, closed by the caller; INVALID_HANDLE_VALUE with errno set.
HANDLE openToLook(const std::wstring& full, bool follow)
{
    const HANDLE handle = CreateFileW(forCall(full).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                                      OPEN_EXISTING, openFlagsFor(follow ? 0u : unsigned{NoFollow}), nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        lastFailed();
    return handle;
}

// The advisory lock of a handle is one byte far past any data: Windows' locks keep every other
// handle from reading and writing the bytes they cover, and an emulator that has the file open
// must still read and write the real ones.
OVERLAPPED lockedByte()
{
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFF0u;
    at.OffsetHigh = 0x7FFFFFFFu;
    return at;
}

// FileRenameInfoEx (Windows 10 1607 and later): the headers name it only for that version on.
constexpr auto FileRenameInfoExClass = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD RenameReplaceIfExists = 0x1;
constexpr DWORD RenamePosixSemantics = 0x2;
// Its flags overlay the BOOLEAN ReplaceIfExists that the older layout has first.
static_assert(offsetof(FILE_RENAME_INFO, RootDirectory) >= sizeof(DWORD));

// How a rename or removal as POSIX does went, its handle closed: true when done; else false,
// with `fallBack` where the system or the file system has no such call (the caller then makes
// the older one), or errno set.
bool settledAsPosix(HANDLE handle, BOOL done, bool* fallBack)
{
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (done)
        return true;
    *fallBack =
        error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED;
    if (!*fallBack)
        failed(error);
    return false;
}

// A rename over a name whose file is still open anywhere fails on Windows, unless the file system
// renames as POSIX does, which it offers from Windows 10 1607 on: the file that was there keeps
// its open handles and loses its name at once. Where the system or file system has no such
// rename, the caller renames with MoveFileExW; false then with `fallBack`.
bool renamedAsPosix(const std::wstring& from, const std::wstring& to, bool* fallBack)
{
    *fallBack = false;
    const HANDLE handle = CreateFileW(forCall(from).c_str(), DELETE, ShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *fallBack = true;
        return false;
    }
    const std::wstring target = forCall(to);
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<std::uint64_t> storage((sizeof(FILE_RENAME_INFO) + nameBytes + 7) / 8 + 1, 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
    const DWORD renameFlags = RenameReplaceIfExists | RenamePosixSemantics;
    std::memcpy(info, &renameFlags, sizeof renameFlags);
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, target.c_str(), nameBytes + sizeof(wchar_t));
    const BOOL done = SetFileInformationByHandle(handle, FileRenameInfoExClass, info,
                                                 static_cast<DWORD>(storage.size() * sizeof(std::uint64_t)));
    return settledAsPosix(handle, done, fallBack);
}

// FileDispositionInfoEx (Windows 10 1607 and later) and its flags.
constexpr auto FileDispositionInfoExClass = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD DispositionDelete = 0x1;
constexpr DWORD DispositionPosixSemantics = 0x2;

// A name removed while its file is open anywhere stays, taken, until the last handle closes,
// unless the file system removes it as POSIX does (Windows 10 1607 on): then it goes at once and
// the open handles keep the file. Where there is no such removal, the caller calls DeleteFileW;
// false then with `fallBack`. A folder is refused as unlink refuses one; a link to a folder is
// removed itself.
bool removedAsPosix(const std::wstring& full, bool* fallBack)
{
    *fallBack = false;
    const HANDLE handle =
        CreateFileW(forCall(full).c_str(), DELETE | FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *fallBack = true;
        return false;
    }
    BY_HANDLE_FILE_INFORMATION file{};
    if (GetFileInformationByHandle(handle, &file) && (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(file.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(handle);
        errno = EISDIR;
        return false;
    }
    const DWORD flags = DispositionDelete | DispositionPosixSemantics;
    const BOOL done = SetFileInformationByHandle(handle, FileDispositionInfoExClass,
                                                 const_cast<DWORD*>(&flags), sizeof flags);
    return settledAsPosix(handle, done, fallBack);
}

// The length of the root that `path` starts with: "/", "\", "\\" (a share), "C:\", "C:"
// (a drive's current folder), "\\?\C:\"; 0 for none.
std::size_t rootLength(const std::string& path)
{
    const auto separator = [&](std::size_t at) {
        return at < path.size() && (path[at] == '/' || path[at] == '\\');
    };
    const auto drive = [&](std::size_t at) {
        return at + 1 < path.size() && std::isalpha(static_cast<unsigned char>(path[at])) &&
               path[at + 1] == ':';
    };
    if (separator(0) && separator(1) && (path.size() > 2 && (path[2] == '?' || path[2] == '.')) &&
        separator(3) && drive(4))
        return separator(6) ? 7 : 6;
    if (separator(0))
        return separator(1) ? 2 : 1;
    if (drive(0))
        return separator(2) ? 3 : 2;
    return 0;
}

}  // namespace

const char* callName(Call call)
{
    switch (call) {
    case Call::Open: return "CreateFileW";
    case Call::OpenTemporary: return "making a file without a name";
    case Call::Stat: return "GetFileInformationByHandle";
    case Call::Fstat: return "GetFileInformationByHandle";
    case Call::Pread: return "ReadFile";
    case Call::Pwrite: return "WriteFile";
    case Call::CopyRange: return "copying inside the file system";
    case Call::Fsync: return "FlushFileBuffers";
    case Call::Fdatasync: return "FlushFileBuffers";
    case Call::Fchown: return "changing a file's owner";
    case Call::Fchmod: return "SetFileInformationByHandle";
    case Call::ListXattr: return "listing extended attributes";
    case Call::GetXattr: return "reading an extended attribute";
    case Call::SetXattr: return "setting an extended attribute";
    case Call::RemoveXattr: return "removing an extended attribute";
    case Call::GetFlags: return "GetFileInformationByHandleEx";
    case Call::Statfs: return "GetVolumeInformationByHandleW";
    case Call::Flock: return "LockFileEx";
    case Call::Random: return "BCryptGenRandom";
    case Call::Link: return "CreateHardLinkW";
    case Call::Rename: return "MoveFileExW";
    case Call::Exchange: return "exchanging two names";
    case Call::Unlink: return "DeleteFileW";
    case Call::ReadFolder: return "GetFileInformationByHandleEx";
    case Call::ReadLink: return "GetFinalPathNameByHandleW";
    case Call::Close: return "CloseHandle";
    }
    return "?";
}

std::uint32_t effectiveUser()
{
    return 0;
}

std::size_t lastSeparator(const std::string& path)
{
    const std::size_t at = path.find_last_of("/\\");
    // "C:name" is a name in the drive's current folder.
    if (at == std::string::npos && rootLength(path) == 2 && path[1] == ':')
        return 1;
    return at;
}

bool isAbsolute(const std::string& path)
{
    const std::size_t root = rootLength(path);
    return root > 0 && !(root == 2 && path[1] == ':');
}

std::string folderPart(const std::string& path, std::size_t at)
{
    const std::size_t root = rootLength(path);
    if (at < root)
        return path.substr(0, root);
    return path.substr(0, at);
}

int open(const char* path, unsigned flags, std::uint32_t mode)
{
    return openAt(CurrentFolder, path, flags, mode);
}

int openAt(int folder, const char* name, unsigned flags, std::uint32_t mode)
{
    return retried(Call::Open, [&] {
        std::wstring full;
        if (!resolve(folder, name, full))
            return -1;
        return openFull(std::move(full), flags, mode);
    });
}

// Where the system cannot open a file again through its handle, the caller opens it by name.
constexpr int CannotReopen = EOPNOTSUPP;

int reopen(int fd, unsigned flags)
{
    return retried(Call::Open, [&] {
        Entry entry;
        if (!entryOf(fd, entry, ENODEV))
            return -1;
        const HANDLE handle = ReOpenFile(entry.handle, accessFor(flags), ShareAll, openFlagsFor(flags));
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
                error == ERROR_CALL_NOT_IMPLEMENTED)
                return failWith(CannotReopen);
            return failed(error);
        }
        // Wine opens the path the file had when it was opened, whatever that names now.
        BY_HANDLE_FILE_INFORMATION file{};
        if (!GetFileInformationByHandle(handle, &file) || file.dwVolumeSerialNumber != entry.volume ||
            joined(file.nFileIndexHigh, file.nFileIndexLow) != entry.index) {
            CloseHandle(handle);
            return failWith(ESTALE);
        }
        return adopt(handle, entry.path, flags);
    });
}

int openTemporary(int, std::uint32_t)
{
    return retried(Call::OpenTemporary, [] { return failWith(EOPNOTSUPP); });
}

int fstat(int fd, Info* info, bool withTime)
{
    return retried(Call::Fstat, [&] {
        Entry entry;
        if (!entryOf(fd, entry))
            return -1;
        return lookAt(entry, withTime, info);
    });
}

int statAt(int folder, const char* name, Info* info, bool follow)
{
    return retried(Call::Stat, [&] {
        std::wstring full;
        if (!resolve(folder, name, full))
            return -1;
        if (isDevicePath(full)) {
            deviceInfo(info);
            return 0;
        }
        const HANDLE handle = openToLook(full, follow);
        if (handle == INVALID_HANDLE_VALUE)
            return -1;
        const int looked = lookAt(handle, !follow, false, info);
        const int error = errno;
        CloseHandle(handle);
        errno = error;
        return looked;
    });
}

namespace {

// The most that one ReadFile or WriteFile is asked for; callers loop for the rest.
constexpr std::size_t Chunk = std::size_t{1} << 30;

OVERLAPPED at(std::int64_t offset)
{
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return position;
}

}  // namespace

// The HANDLE of `fd` and `position` set to `offset`; INVALID_HANDLE_VALUE with errno when there
// is no such handle or no such offset.
HANDLE positioned(int fd, std::int64_t offset, OVERLAPPED& position)
{
    if (offset < 0) {
        errno = EINVAL;
        return INVALID_HANDLE_VALUE;
    }
    position = at(offset);
    return handleOf(fd);
}

std::int64_t pread(int fd, void* buffer, std::size_t count, std::int64_t offset)
{
    return retried(Call::Pread, [&]() -> std::int64_t {
        OVERLAPPED position;
        const HANDLE handle = positioned(fd, offset, position);
        if (handle == INVALID_HANDLE_VALUE)
            return -1;
        DWORD got = 0;
        if (!ReadFile(handle, buffer, static_cast<DWORD>(std::min(count, Chunk)), &got, &position)) {
            // A synchronous handle says so at and past the end, where pread gives 0.
            const DWORD error = GetLastError();
            return error == ERROR_HANDLE_EOF ? 0 : failed(error);
        }
        return got;
    });
}

std::int64_t pwrite(int fd, const void* buffer, std::size_t count, std::int64_t offset)
{
    return retried(Call::Pwrite, [&]() -> std::int64_t {
        OVERLAPPED position;
        const HANDLE handle = positioned(fd, offset, position);
        if (handle == INVALID_HANDLE_VALUE)
            return -1;
        DWORD written = 0;
        if (!WriteFile(handle, buffer, static_cast<DWORD>(std::min(count, Chunk)), &written, &position))
            return lastFailed();
        return written;
    });
}

std::int64_t copyRange(int, std::int64_t*, int, std::int64_t*, std::size_t)
{
    return retried(Call::CopyRange, []() -> std::int64_t { return failWith(ENOSYS); });
}

namespace {

// A folder's entries reach the disk with its renames, which NTFS writes through; only a file's
// handle can be flushed.
int flush(int fd)
{
    bool folder = false;
    const HANDLE handle = handleOf(fd, &folder);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    if (folder)
        return failWith(EINVAL);
    return FlushFileBuffers(handle) ? 0 : lastFailed();
}

}  // namespace

int fsync(int fd)
{
    return retried(Call::Fsync, [&] { return flush(fd); });
}

int fdatasync(int fd)
{
    return retried(Call::Fdatasync, [&] { return flush(fd); });
}

int fchown(int fd, std::uint32_t owner, std::uint32_t group)
{
    // Files here carry no user or group id: 0, or -1 for "unchanged", is all there is.
    const auto kept = [](std::uint32_t id) { return id == 0 || id == static_cast<std::uint32_t>(-1); };
    return retried(Call::Fchown, [&] {
        if (handleOf(fd) == INVALID_HANDLE_VALUE)
            return -1;
        return kept(owner) && kept(group) ? 0 : failWith(EPERM);
    });
}

int fchmod(int fd, std::uint32_t mode)
{
    // The attributes that SetFileInformationByHandle takes; the others belong to the file system.
    constexpr DWORD Settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    return retried(Call::Fchmod, [&] {
        const HANDLE handle = handleOf(fd);
        if (handle == INVALID_HANDLE_VALUE)
            return -1;
        FILE_BASIC_INFO basic{};
        if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
            return lastFailed();
        const DWORD before = basic.FileAttributes & Settable;
        const DWORD after =
            (mode & 0222) ? before & ~DWORD{FILE_ATTRIBUTE_READONLY} : before | FILE_ATTRIBUTE_READONLY;
        if (after == before)
            return 0;
        // Times of 0 are left as they are; attributes of 0 would be too, hence NORMAL.
        FILE_BASIC_INFO changed{};
        changed.FileAttributes = after != 0 ? after : FILE_ATTRIBUTE_NORMAL;
        return SetFileInformationByHandle(handle, FileBasicInfo, &changed, sizeof changed) ? 0 : lastFailed();
    });
}

// Files of Windows have alternate streams and ACLs, but no extended attributes as Linux has
// them; what a replace would lose of those, hasOwnFlags does not see either.
std::int64_t listXattr(int, char*, std::size_t)
{
    return retried(Call::ListXattr, []() -> std::int64_t { return failWith(ENOTSUP); });
}

std::int64_t getXattr(int, const char*, void*, std::size_t)
{
    return retried(Call::GetXattr, []() -> std::int64_t { return failWith(ENOTSUP); });
}

int setXattr(int, const char*, const void*, std::size_t)
{
    return retried(Call::SetXattr, [] { return failWith(ENOTSUP); });
}

int removeXattr(int, const char*)
{
    return retried(Call::RemoveXattr, [] { return failWith(ENOTSUP); });
}

int hasOwnFlags(int fd, bool* has)
{
    // Attributes a user or a program set on the file itself; a new file in its place starts
    // without them.
    constexpr DWORD Own = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_COMPRESSED |
                          FILE_ATTRIBUTE_ENCRYPTED | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    return retried(Call::GetFlags, [&] {
        const HANDLE handle = handleOf(fd);
        if (handle == INVALID_HANDLE_VALUE)
            return -1;
        FILE_BASIC_INFO basic{};
        if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
            return lastFailed();
        *has = (basic.FileAttributes & Own) != 0;
        return 0;
    });
}

int fileSystemName(int fd, std::string* name)
{
    // clang-format off
    static const std::pair<const wchar_t*, const char*> Names[] = {
        {L"NTFS", "NTFS"}, {L"FAT", "FAT"}, {L"FAT12", "FAT"}, {L"FAT16", "FAT"}, {L"FAT32", "FAT"},
        {L"exFAT", "exFAT"}, {L"ReFS", "ReFS"},
    };
    // clang-format on
    return retried(Call::Statfs, [&] {
        const HANDLE handle = handleOf(fd);
        if (handle == INVALID_HANDLE_VALUE)
            return -1;
        wchar_t system[MAX_PATH + 1] = {};
        if (!GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, nullptr, system,
                                           MAX_PATH + 1))
            return lastFailed();
        name->clear();
        for (const auto& [known, shown] : Names)
            if (_wcsicmp(system, known) == 0)
                *name = shown;
        return 0;
    });
}

int flock(int fd, unsigned lock)
{
    return retried(Call::Flock, [&] {
        Entry entry;
        if (!entryOf(fd, entry, EBADF))
            return -1;
        const unsigned wanted = (lock & LockExclusive) ? LockExclusive
                                : (lock & LockShared)  ? LockShared
                                                       : 0u;
        if (wanted == entry.lock)
            return 0;
        // A lock of this handle is taken off before another is taken, as flock converts one (and
        // as Windows needs: the same handle's second lock of a byte would conflict with the first).
        OVERLAPPED byte = lockedByte();
        if (entry.lock != 0) {
            if (!UnlockFileEx(entry.handle, 0, 1, 0, &byte))
                return lastFailed();
            setLockHeld(fd, 0);
        }
        if (wanted == 0)
            return 0;
        const DWORD how = (wanted == LockExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) |
                          ((lock & LockNoWait) ? LOCKFILE_FAIL_IMMEDIATELY : 0);
        byte = lockedByte();
        if (!LockFileEx(entry.handle, how, 0, 1, 0, &byte)) {
            const DWORD error = GetLastError();
            return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? failWith(EWOULDBLOCK)
                                                                              : failed(error);
        }
        setLockHeld(fd, wanted);
        return 0;
    });
}

int random(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t got = 0;
    while (got < size) {
        const ULONG part = static_cast<ULONG>(std::min<std::size_t>(size - got, Chunk));
        const int drawn = retried(Call::Random, [&] {
            return BCRYPT_SUCCESS(
                       BCryptGenRandom(nullptr, bytes + got, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG))
                       ? 0
                       : failWith(EIO);
        });
        if (drawn != 0)
            return -1;
        got += part;
    }
    return 0;
}

int link(int fd, int folder, const char* name)
{
    return retried(Call::Link, [&] {
        Entry entry;
        if (!entryOf(fd, entry, EBADF))
            return -1;
        const HANDLE handle = entry.handle;
        std::wstring full;
        if (!resolve(folder, name, full))
            return -1;
        // A file removed while open keeps a name only until its last handle closes (or, removed as
        // POSIX removes, under the volume's $Extend\$Deleted): it has no name to give.
        FILE_STANDARD_INFO standard{};
        if (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
            standard.DeletePending)
            return failWith(ENOENT);
        std::wstring existing;
        if (!finalPathOf(handle, existing))
            return -1;
        if (existing.find(L"\\$Extend\\$Deleted\\") != std::wstring::npos)
            return failWith(ENOENT);
        if (!CreateHardLinkW(forCall(full).c_str(), existing.c_str(), nullptr))
            return lastFailed();
        // The path was the file's a moment ago (and on Wine, the one it was opened by): another
        // file renamed over it since would have got the name instead.
        Info linked;
        const HANDLE look = openToLook(full, false);
        const bool same = look != INVALID_HANDLE_VALUE && lookAt(look, false, false, &linked) == 0 &&
                          linked.volume == entry.volume && linked.index == entry.index;
        if (look != INVALID_HANDLE_VALUE)
            CloseHandle(look);
        if (same)
            return 0;
        DeleteFileW(forCall(full).c_str());
        return failWith(ENOENT);
    });
}

int rename(int fromFolder, const char* from, int toFolder, const char* to)
{
    return retried(Call::Rename, [&] {
        std::wstring source, target;
        if (!resolve(fromFolder, from, source) || !resolve(toFolder, to, target))
            return -1;
        bool fallBack = false;
        if (renamedAsPosix(source, target, &fallBack))
            return 0;
        if (!fallBack)
            return -1;
        if (!MoveFileExW(forCall(source).c_str(), forCall(target).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return lastFailed();
        return 0;
    });
}

int exchange(int folderA, const char* a, int folderB, const char* b)
{
    // Windows swaps no two names in one step, and renames over no name whose file is open
    // (before the POSIX renames of Windows 10): three renames do it, each to a free name. `b`'s
    // file is put aside under a third name, `a`'s takes `b`, and the one put aside takes `a`.
    // Between the first two, `b` names nothing for as long as a rename takes; a save killed
    // there leaves both files, under `a` and the third name. A step that fails puts back what
    // the steps before it moved.
    return retried(Call::Exchange, [&] {
        std::wstring first, second;
        if (!resolve(folderA, a, first) || !resolve(folderB, b, second))
            return -1;
        const std::wstring aside = asideName(second);
        const auto moved = [](const std::wstring& from, const std::wstring& to) {
            return MoveFileExW(forCall(from).c_str(), forCall(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        };
        if (!moved(second, aside))
            return lastFailed();
        if (!moved(first, second)) {
            const DWORD error = GetLastError();
            moved(aside, second);
            return failed(error);
        }
        if (!moved(aside, first)) {
            const DWORD error = GetLastError();
            moved(second, first);
            moved(aside, second);
            return failed(error);
        }
        return 0;
    });
}

int unlink(int folder, const char* name)
{
    return retried(Call::Unlink, [&] {
        std::wstring full;
        if (!resolve(folder, name, full))
            return -1;
        bool fallBack = false;
        if (removedAsPosix(full, &fallBack))
            return 0;
        if (!fallBack)
            return -1;
        // Removed the old way, a name of a file that is open stays taken until its last handle
        // closes: a save's own handles would keep it from giving the name again (an older
        // backup put back). Renamed first to a name of its own, the name is free at once.
        const std::wstring aside = asideName(full);
        if (MoveFileExW(forCall(full).c_str(), forCall(aside).c_str(), 0)) {
            if (DeleteFileW(forCall(aside).c_str()))
                return 0;
            const DWORD error = GetLastError();
            MoveFileExW(forCall(aside).c_str(), forCall(full).c_str(), 0);
            return failed(error);
        }
        return DeleteFileW(forCall(full).c_str()) ? 0 : lastFailed();
    });
}

int readFolder(int folder, std::vector<std::string>& names)
{
    names.clear();
    Entry entry;
    if (!entryOf(folder, entry))
        return -1;
    if (!entry.folder)
        return failWith(ENOTDIR);
    // Read through the handle, as getdents reads: the folder opened, whatever its path names now.
    std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
    for (bool first = true;; first = false) {
        const int got = retried(Call::ReadFolder, [&] {
            if (entry.device)
                return failWith(EBADF);
            if (GetFileInformationByHandleEx(entry.handle, FileIdBothDirectoryInfo, buffer.data(),
                                             static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t))))
                return 1;
            // A root folder has no "." or "..", and when empty, nothing at all to find.
            const DWORD error = GetLastError();
            return error == ERROR_NO_MORE_FILES || (first && error == ERROR_FILE_NOT_FOUND) ? 0
                                                                                            : failed(error);
        });
        if (got <= 0)
            return got;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        for (std::size_t at = 0;;) {
            const auto* found = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + at);
            const std::size_t length = found->FileNameLength / sizeof(wchar_t);
            const bool dots = (length == 1 && found->FileName[0] == L'.') ||
                              (length == 2 && found->FileName[0] == L'.' && found->FileName[1] == L'.');
            if (!dots)
                names.push_back(narrowed(found->FileName, length));
            if (found->NextEntryOffset == 0)
                break;
            at += found->NextEntryOffset;
        }
    }
}

int readLink(int folder, const char* name, std::string& target)
{
    return retried(Call::ReadLink, [&] {
        std::wstring full;
        if (!resolve(folder, name, full))
            return -1;
        // Only a name surrogate is a link; any other name has nothing to read, as readlink says.
        const HANDLE own = openToLook(full, false);
        if (own == INVALID_HANDLE_VALUE)
            return -1;
        FILE_ATTRIBUTE_TAG_INFO tag{};
        const bool isLink = GetFileInformationByHandleEx(own, FileAttributeTagInfo, &tag, sizeof tag) &&
                            (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                            IsReparseTagNameSurrogate(tag.ReparseTag);
        CloseHandle(own);
        if (!isLink)
            return failWith(EINVAL);
        const HANDLE reached = openToLook(full, true);
        if (reached == INVALID_HANDLE_VALUE)
            return -1;
        std::wstring path;
        const bool got = finalPathOf(reached, path);
        const int error = errno;
        CloseHandle(reached);
        if (!got)
            return failWith(error);
        if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
            path = L"\\\\" + path.substr(8);
        else if (path.rfind(L"\\\\?\\", 0) == 0)
            path = path.substr(4);
        target = narrowed(path.data(), path.size());
        return 0;
    });
}

int close(int fd)
{
    int error = 0;
    if (faulted(Call::Close))
        error = errno;
    Entry entry;
    {
        std::lock_guard<std::mutex> hold(g_tableMutex);
        if (Entry* used = usedEntry(fd)) {
            entry = std::move(*used);
            *used = Entry{};
        }
    }
    if (!entry.used) {
        error = error != 0 ? error : EBADF;
    } else if (!entry.device) {
        // Windows frees a closed handle's locks only when it gets round to it; a save that comes
        // next must not wait for that.
        OVERLAPPED byte = lockedByte();
        if (entry.lock != 0)
            UnlockFileEx(entry.handle, 0, 1, 0, &byte);
        if (!CloseHandle(entry.handle) && error == 0)
            error = errnoOf(GetLastError());
    }
    if (error == 0 || error == EINTR)
        return 0;
    errno = error;
    return -1;
}

}  // namespace tessaril::sys
