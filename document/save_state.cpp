#include "document/save_state.h"

#include <algorithm>

#include "document/file/file_io.h"
#include "document/file/file_open.h"
#include "document/formats/refusals.h"
#include "document/formats/state_formats.h"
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

// The bytes of a state of a file of `size` bytes: the whole file, up to one byte past the
// largest a state can be (a file that grew since its size was taken is read to that byte).
Expected<std::vector<std::uint8_t>> readState(int fd, std::int64_t size)
{
    return fileio::readUpTo(fd, std::min(formats::FileLimit, static_cast<std::size_t>(size)) + 1);
}

// The form of the state and its work RAM, which must reach the last value (only a ZSNES state
// can hold less than all of it). A refusal is a sentence to follow the file's name.
Expected<formats::Located> locateValues(std::span<const std::uint8_t> bytes, const std::string& entry = {})
{
    auto where = formats::Locate(bytes, entry);
    if (where && where.value().workRam(bytes).size() < layout::RequiredLength)
        return DocumentError{"is " + tooShort(bytes.size())};
    return where;
}

// What the loader makes of a state's bytes once they are read: its form, and the values.
struct Parsed {
    formats::Located where;
    LoadedState state;
};

// A refusal of the file's content, naming the backup beside it when there is one and the file
// is damaged: the state from before the editor's last save.
std::string refusalOf(const std::string& fileName, const std::string& refusal)
{
    const std::string backup = fileName + ".bak";
    if (!fileio::isRegularFile(backup))
        return refusal;
    return formats::withBackup(refusal, backup);
}

Expected<Parsed> parseState(std::span<const std::uint8_t> bytes, const std::string& fileName,
                            const std::string& entry = {})
{
    auto where = locateValues(bytes, entry);
    if (!where)
        return DocumentError{quoted(fileName) + " " + refusalOf(fileName, where.error())};
    LoadedState state;
    static_cast<GameState&>(state) = ReadState(where.value().workRam(bytes));
    state.Form = where.value().form;
    return Parsed{std::move(where).value(), std::move(state)};
}

// The bytes a save compares with what the load saw, changes and writes back, and so what a
// load remembers: the part of work RAM that holds the values, in every form. A state put in
// the file's place since the load counts as a change when these bytes differ, whatever its
// form.
std::span<const std::uint8_t> savedBytes(std::span<const std::uint8_t> file, const formats::Located& where)
{
    return where.workRam(file).first(layout::RequiredLength);
}

// The file's new bytes, in its own form, through the file layer. A form that stores work RAM
// as it is keeps its length, and its new bytes are the file's own but for the values: the
// file layer gets those and where they lie, and may write them there; the rest of a new file
// it writes from the bytes read, with no copy of them. Any other form is written whole as a
// new file, or not at all.
Expected<fileio::SaveReport> writeBack(fileio::SaveTarget& file, std::span<const std::uint8_t> bytes,
                                       const formats::Located& where, std::span<const std::uint8_t> changed,
                                       const fileio::SaveOptions& options)
{
    const auto saved = savedBytes(bytes, where);
    if (std::ranges::equal(saved, changed))
        return fileio::saveUnchanged(file);
    if (!where.packed)
        return fileio::saveAt(file, saved.data() - bytes.data(), saved, changed, options, bytes);
    auto written = fileio::saveWhole(file, formats::Rewrite(bytes, where, changed), options, bytes);
    if (!written && written.errorCode() != fileio::FolderNotWritable)
        return DocumentError{"it is " + formats::Describe(where.form) +
                                 ", which a save writes as a new file: " + written.error(),
                             written.errorCode()};
    return written;
}

}  // namespace

Expected<LoadedState> ParseSaveState(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    auto parsed = parseState(bytes, fileName);
    if (!parsed)
        return parsed.failure();
    return std::move(parsed).value().state;
}

Expected<LoadedState> LoadSaveState(const std::string& fileName, const std::string& entry)
{
    auto in = fileio::openForLoad(fileName);
    if (!in)
        return DocumentError{quoted(fileName) + " " + in.error()};
    auto bytes = readState(in.value().fd.get(), in.value().identity.Size);
    if (!bytes)
        return DocumentError{quoted(fileName) + " cannot be read: " + bytes.error()};
    in.value().fd.close();
    auto parsed = parseState(bytes.value(), fileName, entry);
    if (!parsed)
        return parsed.failure();
    LoadedState& state = parsed.value().state;
    state.Snapshot.File = in.value().identity;
    // Whether the name was a symbolic link: a save asks when that is no longer so, or the link
    // reaches another file.
    const auto link = fileio::isSymbolicLink(fileName);
    if (!link)
        return DocumentError{quoted(fileName) + " cannot be read: " + link.error()};
    state.Snapshot.ThroughLink = link.value();
    const auto saved = savedBytes(bytes.value(), parsed.value().where);
    state.Snapshot.Bytes.assign(saved.begin(), saved.end());
    return std::move(state);
}

std::vector<formats::StateEntry> SaveStateEntries(const std::string& fileName)
{
    const auto in = fileio::openForLoad(fileName);
    if (!in)
        return {};
    const auto bytes = readState(in.value().fd.get(), in.value().identity.Size);
    return bytes ? formats::Entries(bytes.value()) : std::vector<formats::StateEntry>{};
}

// The file layer's refusal of a new file in a folder that takes none ("its folder cannot be
// written (...): copy the state..."), with the folder named.
static std::string folderNotWritable(const std::string& fileName, const std::string& why)
{
    constexpr std::string_view Its = "its folder ";
    const std::size_t slash = fileName.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : fileName.substr(0, slash == 0 ? 1 : slash);
    if (!why.starts_with(Its))
        return why;
    return "its folder " + quoted(folder) + " " + why.substr(Its.size());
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
    // Which file was opened, as the read below sees it.
    const fileio::Identity opened = file.identity();
    const auto bytes = readState(file.fd.get(), opened.Size);
    if (!bytes)
        return refused(bytes.error());
    const auto where = locateValues(bytes.value(), options.Entry);
    if (!where)
        return refused("it " + refusalOf(fileName, where.error()));
    // A name that became a symbolic link, or reaches another file through one, since the load
    // (someone else may have put it there): the question names the file it reaches.
    if (options.Loaded && file.throughLink &&
        (!options.Loaded->ThroughLink || options.Loaded->File.Volume != opened.Volume ||
         options.Loaded->File.Index != opened.Index)) {
        auto now = LoadSaveState(fileName, options.Entry);
        if (!now)
            return refused(now.error());
        result.Result = SaveResult::Outcome::Changed;
        result.Found = std::move(now.value().Snapshot);
        result.LinkTarget = fileio::linkTargetOf(fileName);
        return result;
    }
    const auto saved = savedBytes(bytes.value(), where.value());
    // A value that does not fit is said before any question about the file.
    std::vector<std::uint8_t> changed(saved.begin(), saved.end());
    if (auto applied = ApplySave(changed, request); !applied)
        return refused(applied.error());
    if (options.Loaded && !std::ranges::equal(options.Loaded->Bytes, saved)) {
        result.Result = SaveResult::Outcome::Changed;
        result.Found = {opened, {saved.begin(), saved.end()}};
        return result;
    }
    // A file that is not the one loaded may hold a newer state of the emulator's own.
    const bool backup = options.KeepBackup || (options.Loaded && options.Loaded->File != opened);
    auto written = writeBack(file, bytes.value(), where.value(), changed,
                             {.KeepBackup = backup, .BesideFirst = options.FirstBackupMade});
    if (!written && written.errorCode() == fileio::FolderNotWritable)
        return refused(folderNotWritable(fileName, written.error()));
    if (!written && written.errorCode() == fileio::ChangedWhileSaving) {
        // Written by another program after the read: nothing was, and the question comes
        // with what the file holds now.
        auto now = LoadSaveState(fileName, options.Entry);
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
    auto reloaded = LoadSaveState(fileName, options.Entry);
    if (reloaded) {
        result.Reloaded = std::move(reloaded).value();
        result.ChangedAfterSave = result.Reloaded->Snapshot.Bytes != result.Written.Bytes;
    } else
        result.Error = "The changes were saved, but the file could not be read back: " + reloaded.error();
    return result;
}

}  // namespace tessaril
