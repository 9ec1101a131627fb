#include "document/save_state.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cassert>

#include "document/catalogues.h"
#include "document/file/file_io.h"
#include "document/formats/refusals.h"
#include "document/formats/state_formats.h"
#include "document/grants.h"
#include "document/layout.h"
#include "document/numeric.h"

namespace tessaril {

namespace {

static_assert(std::tuple_size_v<CharacterSlots> == layout::SlotCount);

std::span<std::uint8_t, CharacterRecord::Size> recordBytes(std::span<std::uint8_t> bytes, std::size_t slot)
{
    return bytes.subspan(layout::slotOffset(slot)).first<CharacterRecord::Size>();
}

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
Expected<std::vector<std::uint8_t>> readState(int fd, off_t size)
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
    struct stat info {};
    if (::stat(backup.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return refusal;
    return formats::withBackup(refusal, backup);
}

Expected<Parsed> parseState(std::span<const std::uint8_t> bytes, const std::string& fileName,
                            const std::string& entry = {})
{
    auto where = locateValues(bytes, entry);
    if (!where)
        return DocumentError{quoted(fileName) + " " + refusalOf(fileName, where.error())};
    LoadedState state = ReadState(where.value().workRam(bytes));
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

// The file's new bytes, in its own form, through the one entry point of the file layer: a
// form that stores work RAM as it is keeps its length and may have its changed bytes written
// where they lie; any other is written whole as a new file, or not at all.
Expected<fileio::SaveReport> writeBack(fileio::SaveTarget& file, std::span<const std::uint8_t> bytes,
                                       const formats::Located& where, std::span<const std::uint8_t> changed,
                                       const fileio::SaveOptions& options)
{
    const auto saved = savedBytes(bytes, where);
    const std::vector<std::uint8_t> rewritten = std::ranges::equal(saved, changed)
                                                    ? std::vector<std::uint8_t>(bytes.begin(), bytes.end())
                                                    : formats::Rewrite(bytes, where, changed);
    auto written = fileio::saveFile(file, bytes, rewritten, !where.packed, options);
    if (!written && where.packed)
        return DocumentError{"it is " + formats::Describe(where.form) +
                                 ", which a save writes as a new file: " + written.error(),
                             written.errorCode()};
    return written;
}

// Every text of a save request, checked and read as the number its field stores.
// The first text that does not fit is the error; later ones are not looked at.
class Reader {
public:
    std::uint8_t byte(const std::string& caption, const std::string& text)
    {
        return take(TextToByte(text), caption, text, ByteRange);
    }
    std::int16_t word(const std::string& caption, const std::string& text)
    {
        return take(TextToWord(text), caption, text, WordRange);
    }
    std::uint32_t value24(const std::string& caption, const std::string& text)
    {
        return take(TextToValue24(text), caption, text, Value24Range);
    }
    const std::optional<std::string>& error() const { return m_error; }

private:
    template <class T>
    T take(std::optional<T> value, const std::string& caption, const std::string& text, FieldRange range)
    {
        if (!value && !m_error)
            m_error = caption + ": \"" + text + "\" does not fit (" + std::to_string(range.low) + " to " +
                      std::to_string(range.high) + ")";
        return value.value_or(T{});
    }
    std::optional<std::string> m_error;
};

std::string numbered(const char* caption, std::size_t index)
{
    return caption + std::to_string(index + 1);
}

// Everything a save writes apart from the records and the grants, as numbers.
struct PartyValues {
    std::uint8_t Hours = 0, Minutes = 0, Seconds = 0;
    std::uint8_t Morph = 0, Coarl = 0;
    std::array<std::int16_t, layout::BattleHP.count> BattleHP{};
    std::array<std::int16_t, layout::BattleMP.count> BattleMP{};
    std::array<std::uint8_t, layout::BattleTimer.count> BattleTimer{};
    std::array<std::int16_t, layout::EnemyHP.count> EnemyHP{};
    std::uint32_t Money = 0, Steps = 0;
};

Expected<PartyValues> readRequest(const SaveRequest& request)
{
    const PartyTexts& t = request.Party;
    Reader in;
    PartyValues v;
    v.Hours = in.byte("Time (hours)", t.Hours);
    v.Minutes = in.byte("Time (minutes)", t.Minutes);
    v.Seconds = in.byte("Time (seconds)", t.Seconds);
    v.Morph = in.byte("Morph Power (Battle)", t.Morph);
    v.Coarl = in.byte("Coarl", t.Coarl);
    for (std::size_t i = 0; i < v.BattleHP.size(); ++i)
        v.BattleHP[i] = in.word(numbered("HP of Chr #", i), t.BattleHP[i]);
    for (std::size_t i = 0; i < v.BattleMP.size(); ++i)
        v.BattleMP[i] = in.word(numbered("MP of Chr #", i), t.BattleMP[i]);
    for (std::size_t i = 0; i < v.BattleTimer.size(); ++i)
        v.BattleTimer[i] = in.byte(numbered("Tmr of Chr #", i), t.BattleTimer[i]);
    for (std::size_t i = 0; i < v.EnemyHP.size(); ++i)
        v.EnemyHP[i] = in.word(numbered("HP #", i), t.EnemyHP[i]);
    v.Money = in.value24("Money", t.Money);
    v.Steps = in.value24("Steps", t.Steps);
    if (in.error())
        return DocumentError{*in.error()};
    return v;
}

void writeWords(std::span<std::uint8_t> bytes, const layout::Run& run, std::span<const std::int16_t> values)
{
    for (std::size_t i = 0; i < run.count; ++i)
        layout::writeWord(bytes, run.at(i), static_cast<std::uint16_t>(values[i]));
}

std::string wordText(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return WordToText(static_cast<std::int16_t>(layout::readWord(bytes, offset)));
}

std::string value24Text(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return Value24ToText(JoinValue24(layout::readWord(bytes, offset), bytes[offset + 2]));
}

}  // namespace

LoadedState ReadState(std::span<const std::uint8_t> bytes)
{
    assert(bytes.size() >= layout::RequiredLength);
    LoadedState state;
    for (std::size_t slot = 1; slot <= layout::SlotCount; ++slot)
        state.Slots[slot - 1] = CharacterRecord::FromBytes(
            bytes.subspan(layout::slotOffset(slot)).first<CharacterRecord::Size>());

    PartyTexts& t = state.Party;
    t.Money = value24Text(bytes, layout::Money);
    t.Steps = value24Text(bytes, layout::Steps);
    t.Hours = ByteToText(bytes[layout::PlayHours]);
    t.Minutes = ByteToText(bytes[layout::PlayMinutes]);
    t.Seconds = ByteToText(bytes[layout::PlaySeconds]);
    // The game's second copy of the battle hit points is not read: a save overwrites it.
    for (std::size_t i = 0; i < layout::BattleHP.count; ++i)
        t.BattleHP[i] = wordText(bytes, layout::BattleHP.at(i));
    for (std::size_t i = 0; i < layout::BattleMP.count; ++i)
        t.BattleMP[i] = wordText(bytes, layout::BattleMP.at(i));
    for (std::size_t i = 0; i < layout::BattleTimer.count; ++i)
        t.BattleTimer[i] = ByteToText(bytes[layout::BattleTimer.at(i)]);
    for (std::size_t i = 0; i < layout::EnemyHP.count; ++i)
        t.EnemyHP[i] = wordText(bytes, layout::EnemyHP.at(i));
    t.Morph = ByteToText(bytes[layout::MorphPower]);
    t.Coarl = ByteToText(bytes[layout::Coarl]);

    // A clothes byte that the clothes list has no entry for leaves the list as it was.
    const std::uint8_t clothes = bytes[layout::LockeClothes];
    if (catalogues::PositionForId(catalogues::Clothes, clothes) >= 0)
        state.LockeClothes = clothes;
    return state;
}

Expected<LoadedState> ParseSaveState(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    auto parsed = parseState(bytes, fileName);
    if (!parsed)
        return parsed.failure();
    return std::move(parsed).value().state;
}

Expected<LoadedState> LoadSaveState(const std::string& fileName, const std::string& entry)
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
    auto parsed = parseState(bytes.value(), fileName, entry);
    if (!parsed)
        return parsed.failure();
    LoadedState& state = parsed.value().state;
    state.Snapshot.File = fileio::Identity::Of(in.info);
    const auto saved = savedBytes(bytes.value(), parsed.value().where);
    state.Snapshot.Bytes.assign(saved.begin(), saved.end());
    return std::move(state);
}

std::vector<formats::StateEntry> SaveStateEntries(const std::string& fileName)
{
    fileio::OpenedFile in = fileio::openRegular(AT_FDCWD, fileName, O_RDONLY);
    if (in.refusal != fileio::OpenedFile::Refusal::None)
        return {};
    const auto bytes = readState(in.fd.get(), in.info.st_size);
    return bytes ? formats::Entries(bytes.value()) : std::vector<formats::StateEntry>{};
}

Status ApplySave(std::span<std::uint8_t> bytes, const SaveRequest& request)
{
    if (bytes.size() < layout::RequiredLength)
        return DocumentError{"the bytes are " + tooShort(bytes.size())};
    auto checked = readRequest(request);
    if (!checked)
        return DocumentError{checked.error()};
    const PartyValues& v = checked.value();
    const std::span<std::uint8_t> out = bytes;

    for (std::size_t slot = 1; slot <= layout::SlotCount; ++slot)
        request.Slots[slot - 1].ToBytes(recordBytes(out, slot));
    out[layout::PlayHours] = v.Hours;
    out[layout::PlayMinutes] = v.Minutes;
    out[layout::PlaySeconds] = v.Seconds;
    SaveGrants(out, request.Grants);
    if (request.LockeClothes)
        out[layout::LockeClothes] = *request.LockeClothes;
    out[layout::MorphPower] = v.Morph;
    out[layout::Coarl] = v.Coarl;
    // Both copies of the battle hit points get the same words.
    writeWords(out, layout::BattleHP, v.BattleHP);
    writeWords(out, layout::BattleHPCopy, v.BattleHP);
    writeWords(out, layout::BattleMP, v.BattleMP);
    for (std::size_t i = 0; i < layout::BattleTimer.count; ++i)
        out[layout::BattleTimer.at(i)] = v.BattleTimer[i];
    writeWords(out, layout::EnemyHP, v.EnemyHP);
    PutValue24(out, layout::Money, v.Money);
    PutValue24(out, layout::Steps, v.Steps);
    return Done{};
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
    const auto bytes = readState(file.fd.get(), file.info.st_size);
    if (!bytes)
        return refused(bytes.error());
    const auto where = locateValues(bytes.value(), options.Entry);
    if (!where)
        return refused("it " + refusalOf(fileName, where.error()));
    const auto saved = savedBytes(bytes.value(), where.value());
    // A text that does not fit is said before any question about the file.
    std::vector<std::uint8_t> changed(saved.begin(), saved.end());
    if (auto applied = ApplySave(changed, request); !applied)
        return refused(applied.error());
    if (options.Loaded && !std::ranges::equal(options.Loaded->Bytes, saved)) {
        result.Result = SaveResult::Outcome::Changed;
        result.Found = {file.identity(), {saved.begin(), saved.end()}};
        return result;
    }
    // A file that is not the one loaded may hold a newer state of the emulator's own.
    const bool backup = options.KeepBackup || (options.Loaded && options.Loaded->File != file.identity());
    auto written = writeBack(file, bytes.value(), where.value(), changed, {.KeepBackup = backup});
    if (!written)
        return refused(written.error());
    result.Result = SaveResult::Outcome::Saved;
    result.Report = written.value();
    return result;
}

SaveResult SaveAndReload(const std::string& fileName, const SaveRequest& request, const SaveOptions& options)
{
    SaveResult result = WriteSaveState(fileName, request, options);
    if (!result.ok())
        return result;
    auto reloaded = LoadSaveState(fileName, options.Entry);
    if (reloaded)
        result.Reloaded = std::move(reloaded).value();
    else
        result.Error = "The changes were saved, but the file could not be read back: " + reloaded.error();
    return result;
}

}  // namespace tessaril
