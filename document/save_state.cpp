#include "document/save_state.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "document/file/file_io.h"
#include "document/file/file_system.h"
#include "document/formats/state_formats.h"
#include "document/formats/zsnes.h"
#include "document/layout.h"

namespace tessaril {

namespace {

std::string quoted(const std::string& fileName)
{
    return "\"" + fileName + "\"";
}

std::string tooShort(std::size_t length)
{
    return "too short to be a save state (" + std::to_string(length) + " bytes)";
}

// What a ZSNES state must hold, and all that is read of it: its work RAM up to the last value.
constexpr std::size_t ZsnesHead = formats::zsnes::WorkRamOffset + layout::RequiredLength;

// The bytes of a state of a file of `size` bytes: of a ZSNES state the first ones alone, up to
// the last value; of any other the whole file, its rest read after those first bytes, up to
// one byte past the largest a state can be (a file that grew since its size was taken is read
// to that byte).
Expected<std::vector<std::uint8_t>> readState(int fd, off_t size)
{
    auto head = fileio::readUpTo(fd, ZsnesHead);
    if (!head || head.value().size() < ZsnesHead || formats::zsnes::Recognise(head.value()))
        return head;
    const std::size_t limit = std::min(formats::FileLimit, static_cast<std::size_t>(size)) + 1;
    std::vector<std::uint8_t>& bytes = head.value();
    bytes.resize(std::min(bytes.size(), limit));
    if (auto rest = fileio::readOnto(fd, bytes, limit - bytes.size(), static_cast<off_t>(bytes.size()));
        !rest)
        return rest.failure();
    return head;
}

// The form of the state and its work RAM, which must reach the last value (only a ZSNES state
// can hold less than all of it). A refusal is a sentence to follow the file's name.
Expected<formats::Located> locateValues(std::span<const std::uint8_t> bytes)
{
    auto where = formats::Locate(bytes);
    if (where && where.value().workRam(bytes).size() < layout::RequiredLength)
        return DocumentError{"is " + tooShort(bytes.size())};
    return where;
}

// What the loader makes of a state's bytes once they are read: its form, and the values.
struct Parsed {
    formats::Located where;
    LoadedState state;
};

Expected<Parsed> parseState(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    auto where = locateValues(bytes);
    if (!where)
        return DocumentError{quoted(fileName) + " " + where.error()};
    LoadedState state;
    static_cast<GameState&>(state) = ReadState(where.value().workRam(bytes));
    state.Form = where.value().form;
    return Parsed{std::move(where).value(), std::move(state)};
}

// The bytes a save reads, compares with what the load saw, changes and writes, and so what a
// load remembers: of a ZSNES state its first bytes up to the last value, header and all, as a
// load reads them; of any other form the part of work RAM that holds the values (bytes of the
// unpacked data when the form is compressed). A state put in the file's place since the load
// counts as a change when these bytes differ, whatever its form.
struct SavedBytes {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;       // where they start in the file, or in the unpacked data
    std::size_t workRam = 0;  // where work RAM starts within them
};

SavedBytes savedBytes(std::span<const std::uint8_t> file, const formats::Located& where)
{
    if (where.form.emulator == formats::Emulator::Zsnes)
        return {file.first(ZsnesHead), 0, where.offset};
    return {where.workRam(file).first(layout::RequiredLength), where.offset, 0};
}

// A raw form keeps its length: the changed bytes go where they lie (replacing the file or
// written into it, as file_save.h decides). A compressed form is written whole, through a new
// file, or not at all; with its values as they were, nothing is written.
Expected<fileio::SaveReport> writeBack(fileio::SaveTarget& file, std::span<const std::uint8_t> bytes,
                                       const formats::Located& where, const SavedBytes& saved,
                                       std::span<const std::uint8_t> changed,
                                       const fileio::SaveOptions& options)
{
    // A ZSNES state was read only in part; any other, read whole, is written from memory.
    if (where.form.packing == formats::Packing::None)
        return fileio::saveAt(
            file, static_cast<off_t>(saved.at), saved.bytes, changed, options,
            where.form.emulator == formats::Emulator::Zsnes ? std::span<const std::uint8_t>{} : bytes);
    if (std::equal(saved.bytes.begin(), saved.bytes.end(), changed.begin(), changed.end()))
        return fileio::saveUnchanged(file);
    // The values' part is the start of work RAM: the rest stays as the file holds it.
    auto whole = fileio::saveWhole(file, formats::Rewrite(bytes, where, changed), options, bytes);
    if (!whole)
        return DocumentError{"it is " + formats::Describe(where.form) +
                                 ", which a save writes as a new file: " + whole.error(),
                             whole.errorCode()};
    return whole;
}

}  // namespace

Expected<LoadedState> ParseSaveState(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    auto parsed = parseState(bytes, fileName);
    if (!parsed)
        return parsed.failure();
    return std::move(parsed).value().state;
}

Expected<LoadedState> LoadSaveState(const std::string& fileName)
{
    fileio::OpenedFile in = fileio::openRegular(AT_FDCWD, fileName, O_RDONLY);
    switch (in.refusal) {
    case fileio::OpenedFile::Refusal::None: break;
    case fileio::OpenedFile::Refusal::Failed:
        return DocumentError{quoted(fileName) + " cannot be opened: " + fileio::reason(in.error)};
    case fileio::OpenedFile::Refusal::Folder: return DocumentError{quoted(fileName) + " is a folder"};
    case fileio::OpenedFile::Refusal::NotRegular:
        return DocumentError{quoted(fileName) + " is not a regular file"};
    }
    auto bytes = readState(in.fd.get(), in.info.st_size);
    if (!bytes)
        return DocumentError{quoted(fileName) + " cannot be read: " + bytes.error()};
    in.fd.close();
    auto parsed = parseState(bytes.value(), fileName);
    if (!parsed)
        return parsed.failure();
    LoadedState& state = parsed.value().state;
    const formats::Located& where = parsed.value().where;
    state.Snapshot.File = fileio::Identity::Of(in.info);
    // Whether the name was a symbolic link: a save asks when that is no longer so, or the link
    // reaches another file.
    struct stat named {};
    if (sys::statAt(AT_FDCWD, fileName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return DocumentError{quoted(fileName) + " cannot be read: " + fileio::reason(errno)};
    state.Snapshot.ThroughLink = S_ISLNK(named.st_mode);
    if (where.form.emulator == formats::Emulator::Zsnes) {
        // Its first bytes, all that was read, are what a save reads again.
        state.Snapshot.Bytes = std::move(bytes).value();
    } else {
        const auto saved = savedBytes(bytes.value(), where).bytes;
        state.Snapshot.Bytes.assign(saved.begin(), saved.end());
    }
    return std::move(state);
}

// The file a symbolic link reaches, as a path: its text, taken from the link's folder when it
// is relative; the link's own name when it cannot be read.
static std::string linkTarget(const std::string& fileName)
{
    std::string target;
    if (sys::readLink(AT_FDCWD, fileName.c_str(), target) != 0)
        return fileName;
    const std::size_t slash = fileName.rfind('/');
    if (target.empty() || target[0] == '/' || slash == std::string::npos)
        return target;
    return fileName.substr(0, slash + 1) + target;
}

SaveResult WriteSaveState(const std::string& fileName, const SaveRequest& request, const SaveOptions& options)
{
    SaveResult result;
    auto refused = [&](const std::string& why) {
        result.Error = quoted(fileName) + " cannot be saved: " + why;
        return result;
    };

    auto target = fileio::openForSave(fileName);
    if (!target)
        return refused(target.error());
    fileio::SaveTarget& file = target.value();
    // Of a ZSNES state only the bytes a save may change are read; the rest of the file never
    // enters memory.
    const auto bytes = readState(file.fd.get(), file.info.st_size);
    if (!bytes)
        return refused(bytes.error());
    const auto where = locateValues(bytes.value());
    if (!where)
        return refused("it " + where.error());
    // A name that became a symbolic link, or reaches another file through one, since the load
    // (someone else may have put it there): the question names the file it reaches.
    if (options.Loaded && file.throughLink &&
        (!options.Loaded->ThroughLink || options.Loaded->File.Device != file.info.st_dev ||
         options.Loaded->File.Inode != file.info.st_ino)) {
        auto now = LoadSaveState(fileName);
        if (!now)
            return refused(now.error());
        result.Result = SaveResult::Outcome::Changed;
        result.Found = std::move(now.value().Snapshot);
        result.LinkTarget = linkTarget(fileName);
        return result;
    }
    const SavedBytes saved = savedBytes(bytes.value(), where.value());
    // A value that does not fit is said before any question about the file.
    std::vector<std::uint8_t> changed(saved.bytes.begin(), saved.bytes.end());
    if (auto applied = ApplySave(std::span(changed).subspan(saved.workRam), request); !applied)
        return refused(applied.error());
    if (options.Loaded && !std::ranges::equal(options.Loaded->Bytes, saved.bytes)) {
        result.Result = SaveResult::Outcome::Changed;
        result.Found = {file.identity(), {saved.bytes.begin(), saved.bytes.end()}};
        return result;
    }
    // A file that is not the one loaded may hold a newer state of the emulator's own.
    const bool backup = options.KeepBackup || (options.Loaded && options.Loaded->File != file.identity());
    auto written = writeBack(file, bytes.value(), where.value(), saved, changed,
                             {.KeepBackup = backup, .BesideFirst = options.FirstBackupMade});
    if (!written && written.errorCode() == fileio::ChangedWhileSaving) {
        // Written by another program after the read: nothing was, and the question comes
        // with what the file holds now.
        auto now = LoadSaveState(fileName);
        if (!now)
            return refused(written.error());
        result.Result = SaveResult::Outcome::Changed;
        result.Found = std::move(now.value().Snapshot);
        return result;
    }
    if (!written)
        return refused(written.error());
    result.Result = SaveResult::Outcome::Saved;
    result.Report = written.value();
    result.Written = {file.identity(), std::move(changed)};
    return result;
}

SaveResult SaveAndReload(const std::string& fileName, const SaveRequest& request, const SaveOptions& options)
{
    SaveResult result = WriteSaveState(fileName, request, options);
    if (!result.ok())
        return result;
    auto reloaded = LoadSaveState(fileName);
    if (reloaded) {
        result.Reloaded = std::move(reloaded).value();
        result.ChangedAfterSave = result.Reloaded->Snapshot.Bytes != result.Written.Bytes;
    } else
        result.Error = "The changes were saved, but the file could not be read back: " + reloaded.error();
    return result;
}

}  // namespace tessaril
