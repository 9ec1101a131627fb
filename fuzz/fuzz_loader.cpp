// Arbitrary bytes as a save-state file: the loader's recognition of every form and its
// readers, what a load remembers for the save, each form written back with changed work RAM
// and read again; then the bytes as work RAM: a load and unedited save that must give back
// what was loaded, and saves of arbitrary values and grants that must either refuse and change
// nothing, or change only the bytes a save may write.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "document/formats/state_formats.h"
#include "document/grants.h"
#include "document/layout.h"
#include "document/save_state.h"
#include "fuzz_check.h"

using namespace tessaril;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Bytes a save may change: every value and grant area, but never the party's map spot.
const std::array<bool, layout::RequiredLength>& writable()
{
    static const auto mask = [] {
        std::array<bool, layout::RequiredLength> m{};
        for (const layout::Area& area : layout::Areas)
            for (std::size_t i = 0; i < area.length; ++i)
                m[area.first + i] = true;
        m[layout::CharacterSpot[0]] = m[layout::CharacterSpot[1]] = false;
        // Only the records' 36 bytes, not the 37th byte of each stretch.
        for (std::size_t slot = 1; slot < layout::SlotCount; ++slot)
            m[layout::slotOffset(slot) + layout::RecordSize] = false;
        return m;
    }();
    return mask;
}

// A recognised file written back with three bytes of its work RAM changed: the writer's
// output is of the same form, holds the change, and once unpacked differs nowhere else.
void checkRewrite(std::span<const std::uint8_t> file, const formats::Located& where)
{
    const auto workRam = where.workRam(file);
    FUZZ_CHECK(workRam.size() == where.length);
    FUZZ_CHECK(where.form.emulator == formats::Emulator::Zsnes || where.length == formats::WorkRamSize);
    if (workRam.empty())
        return;
    Bytes edited(workRam.begin(), workRam.end());
    for (std::size_t at : {std::size_t{0}, edited.size() / 2, edited.size() - 1})
        edited[at] ^= 0xA5;
    const Bytes saved = formats::Rewrite(file, where, edited);
    const auto again = formats::Locate(saved);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value().form == where.form && again.value().offset == where.offset);
    const auto reread = again.value().workRam(saved);
    FUZZ_CHECK(std::equal(reread.begin(), reread.end(), edited.begin(), edited.end()));
    FUZZ_CHECK(again.value().packed == where.packed);
    const std::span<const std::uint8_t> before = where.data(file);
    const std::span<const std::uint8_t> after = again.value().data(saved);
    FUZZ_CHECK(before.size() == after.size());
    FUZZ_CHECK(where.packed || saved.size() == file.size());
    FUZZ_CHECK(std::equal(before.begin(), before.begin() + where.offset, after.begin()));
    FUZZ_CHECK(std::equal(before.begin() + where.offset + where.length, before.end(),
                          after.begin() + where.offset + where.length));
    // Given only the first bytes of work RAM (as a save gives the values' part), the writer
    // keeps the rest as the file holds it.
    const std::size_t lead = edited.size() / 2 + 1;
    Bytes whole(workRam.begin(), workRam.end());
    std::copy(edited.begin(), edited.begin() + static_cast<std::ptrdiff_t>(lead), whole.begin());
    FUZZ_CHECK(formats::Rewrite(file, where, std::span(edited).first(lead)) ==
               formats::Rewrite(file, where, whole));
}

// The file path of a memory file holding the input, so that the real loader reads it.
void checkLoaderOnFile(const std::uint8_t* data, std::size_t size)
{
    static const int fd = ::memfd_create("fuzz-state", 0);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::ftruncate(fd, 0) == 0);
    FUZZ_CHECK(::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const auto loaded = LoadSaveState(path);
    const auto parsed = ParseSaveState({data, size}, path);
    FUZZ_CHECK(parsed.ok() == loaded.ok());
    if (loaded.ok()) {
        FUZZ_CHECK(loaded.value().Party == parsed.value().Party);
        FUZZ_CHECK(loaded.value().Slots == parsed.value().Slots);
    } else {
        FUZZ_CHECK(loaded.error() == parsed.error());
        FUZZ_CHECK(loaded.error().rfind("\"" + path + "\" ", 0) == 0);  // names the file
    }
    const auto where = formats::Locate({data, size});
    if (where.ok())
        checkRewrite({data, size}, where.value());
    // What a save compares: the values' part of work RAM, in every form.
    if (loaded.ok()) {
        const auto& remembered = loaded.value().Snapshot.Bytes;
        const auto workRam = where.value().workRam({data, size});
        FUZZ_CHECK(remembered.size() == layout::RequiredLength &&
                   std::equal(remembered.begin(), remembered.end(), workRam.begin()));
    }
}

void checkUneditedSave(const Bytes& state)
{
    const GameState loaded = ReadState(state);
    SaveRequest request;
    static_cast<GameState&>(request) = loaded;
    Bytes saved = state;
    FUZZ_CHECK(ApplySave(saved, request).ok());
    // Only the second copy of the battle hit points may change, to the first copy's words.
    for (std::size_t i = 0; i < state.size(); ++i) {
        const std::size_t copy = i - layout::BattleHPCopy.first;
        if (i >= layout::BattleHPCopy.first && copy < 8)
            FUZZ_CHECK(saved[i] == state[layout::BattleHP.first + copy]);
        else
            FUZZ_CHECK(saved[i] == state[i]);
    }
    FUZZ_CHECK(ReadState(saved) == loaded);
    // The values' bytes alone hold the same values.
    FUZZ_CHECK(ReadState(ValueBytes(loaded)) == loaded);
}

void checkFuzzedSave(const Bytes& state, FuzzedDataProvider& in)
{
    SaveRequest request;
    static_cast<GameState&>(request) = ReadState(state);
    request.Slots[in.ConsumeIntegralInRange<std::size_t>(0, 15)].Unshown = in.ConsumeIntegral<std::uint8_t>();
    // Any number for some of the party's values, in their limits or not.
    for (int k = in.ConsumeIntegralInRange(0, 6); k > 0; --k)
        request.Party.Values[in.ConsumeIntegralInRange<std::size_t>(0, layout::PartyValueCount - 1)] =
            in.ConsumeIntegralInRange<std::int32_t>(-70000, 17000000);
    request.KeepClothes = in.ConsumeBool();
    GrantChoices& g = request.Grants;
    g.Airship = static_cast<AirshipChoice>(in.ConsumeIntegralInRange(0, 2));
    constexpr ItemChoice Items[] = {ItemChoice::Unchanged,       ItemChoice::AllItems,
                                    ItemChoice::WeaponsAndTools, ItemChoice::HelmetsShieldsArmours,
                                    ItemChoice::Relics,          ItemChoice::NormalItems,
                                    ItemChoice::ClearOut};
    g.Items = Items[in.ConsumeIntegralInRange<std::size_t>(0, std::size(Items) - 1)];
    g.Blitz = in.ConsumeBool();
    g.Espers = in.ConsumeBool();
    g.Rages = in.ConsumeBool();
    g.RareItems = in.ConsumeBool();
    g.Spells[in.ConsumeIntegralInRange(0, 11)] = true;

    Bytes saved = state;
    const Status status = ApplySave(saved, request);
    if (!status.ok()) {
        FUZZ_CHECK(saved == state);
        FUZZ_CHECK(status.error().find(" does not fit (") != std::string::npos);
        return;
    }
    for (std::size_t i = 0; i < state.size(); ++i)
        if (i >= layout::RequiredLength || !writable()[i])
            FUZZ_CHECK(saved[i] == state[i]);
    // Every value reads back as it was given; the clothes only when they were written.
    PartyValues back = ReadState(saved).Party;
    if (request.KeepClothes) {
        FUZZ_CHECK(back[layout::LockeClothes] == state[layout::LockeClothes]);
        back[layout::LockeClothes] = request.Party[layout::LockeClothes];
    }
    FUZZ_CHECK(back == request.Party);
    for (std::size_t i = 0; i < 2; ++i)
        FUZZ_CHECK(saved[layout::BattleHPCopy.at(0) + i] == saved[layout::BattleHP.at(0) + i]);
    // Grants only set bytes to fixed values: applying them again changes nothing.
    Bytes twice = saved;
    SaveGrants(twice, g);
    FUZZ_CHECK(twice == saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkLoaderOnFile(data, size);

    // Inputs long enough are the state itself; shorter ones are repeated until they are.
    Bytes state(data, data + size);
    if (size < layout::RequiredLength) {
        state.assign(layout::RequiredLength + size % 7, 0);
        for (std::size_t i = 0; size > 0 && i < state.size(); ++i)
            state[i] = data[i % size];
    }
    checkUneditedSave(state);
    FuzzedDataProvider in(data, size);
    checkFuzzedSave(state, in);
    return 0;
}
