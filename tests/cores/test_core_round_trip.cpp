// Round trips through the real emulator cores: a state the core made of the test cartridge,
// in each form its emulator keeps, read, edited and written back by the editor's document
// (its bytes by the form's writer, and as a file by a load and a save as the window makes
// them), and taken back by the same core, whose work RAM then holds exactly the edit and
// whose state outside work RAM is what it was. Debian's three bsnes-mercury cores always run; the
// snes9x core runs where its library is ($SNES9X_CORE, or the shared emulators folder).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "cores/cartridge.h"
#include "cores/core.h"
#include "document/formats/state_formats.h"
#include "document/save_state.h"
#include "fixture/state_forms.h"

#ifndef TESSARIL_TEST_CARTRIDGE
#error "TESSARIL_TEST_CARTRIDGE: the assembled test cartridge"
#endif

namespace tessaril {
namespace {

using namespace tessaril::testing;
using cores::Core;
using formats::Emulator;
using formats::Form;
using formats::Packing;

struct CoreCase {
    const char* name;
    Emulator emulator;
    std::string library;
    bool madeTheFixtures;  // the states of tests/fixture/states were made by this core
};

void PrintTo(const CoreCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string snes9xLibrary()
{
    const char* chosen = std::getenv("SNES9X_CORE");
    return chosen && *chosen ? chosen : TESSARIL_SNES9X_CORE;
}

std::vector<CoreCase> coreCases()
{
    const std::string debian = TESSARIL_LIBRETRO_DIR;
    return {
        {"bsnes_mercury_accuracy", Emulator::BsnesMercury, debian + "/bsnes_mercury_accuracy_libretro.so",
         true},
        {"bsnes_mercury_balanced", Emulator::BsnesMercury, debian + "/bsnes_mercury_balanced_libretro.so",
         false},
        {"bsnes_mercury_performance", Emulator::BsnesMercury,
         debian + "/bsnes_mercury_performance_libretro.so", false},
        {"snes9x", Emulator::Snes9x, snes9xLibrary(), true},
    };
}

// Every form the core's state is kept in: by the emulator itself, by RetroArch with and
// without compression, and by RetroArch before it had its container.
std::vector<Form> formsOf(Emulator emulator)
{
    std::vector<Form> forms{{emulator, false, Packing::None},
                            {emulator, true, Packing::None},
                            {emulator, true, Packing::Rzip},
                            {emulator, false, Packing::Rzip}};
    if (emulator == Emulator::Snes9x)  // the stand-alone program's slots
        forms.push_back({emulator, false, Packing::Gzip});
    return forms;
}

Bytes inForm(const Bytes& coreState, const Form& form)
{
    const Bytes contained = form.retroArch ? inRetroArch(coreState) : coreState;
    switch (form.packing) {
    case Packing::None: return contained;
    case Packing::Gzip: return gzipped(contained);
    case Packing::Rzip: return rzipped(contained);
    default: throw std::invalid_argument("no core of this form here");
    }
}

Bytes coreStateOf(const Bytes& file, const Form& form)
{
    const Bytes contained = form.packing == Packing::Gzip   ? gunzipped(file)
                            : form.packing == Packing::Rzip ? unrzipped(file)
                                                            : file;
    return form.retroArch ? memOf(contained) : contained;
}

// An edit as the window makes it: values of the records and the party, and two grants.
SaveRequest windowEdit(const GameState& loaded)
{
    SaveRequest request;
    static_cast<GameState&>(request) = loaded;
    request.Slots[2].Level = 77;
    request.Slots[15].Name = {0x93, 0x9E, 0xAB, 0xAB, 0x9A, 0xFF};
    request.Party[layout::Money] = 123456;
    request.Party[layout::BattleHP.at(1)] = -5;
    request.Grants.Items = ItemChoice::AllItems;
    request.Grants.Spells[6] = true;
    return request;
}

// Work RAM with that edit; and the last byte of work RAM, far from them.
Bytes edited(std::span<const std::uint8_t> workRam)
{
    Bytes bytes(workRam.begin(), workRam.end());
    EXPECT_TRUE(ApplySave(bytes, windowEdit(ReadState(bytes))).ok());
    bytes.back() ^= 0xFF;
    return bytes;
}

class RealCore : public ::testing::TestWithParam<CoreCase> {
protected:
    // One core of each library for the whole run, never closed: a core is made to be loaded
    // once, and some free what they hold at exit themselves.
    Core* core()
    {
        static auto& opened = *new std::map<std::string, std::unique_ptr<Core>>;
        const CoreCase& c = GetParam();
        auto& slot = opened[c.library];
        if (!slot)
            slot = std::make_unique<Core>(c.library);
        return slot.get();
    }
    // The core, or a reason to skip: only the snes9x core may be missing.
    bool available()
    {
        if (GetParam().emulator == Emulator::Snes9x && !std::filesystem::exists(GetParam().library))
            return false;
        return true;
    }

    void SetUp() override
    {
        // Parameterised tests have slashes in their names: one folder each.
        std::string name = "tessaril-cores-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        m_folder = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Checks that the core, given `state`, holds `workRam` and, outside it, the state
    // `original` holds.
    void takenBack(const Bytes& state, const Bytes& workRam, const Bytes& original)
    {
        ASSERT_TRUE(core()->unserialize(state)) << "the core refuses the saved state";
        EXPECT_EQ(core()->workRam(), workRam);

        const Bytes again = core()->serialize();
        const std::size_t ram = formats::Locate(original).value().offset;
        ASSERT_EQ(again.size(), original.size());
        EXPECT_TRUE(std::equal(again.begin(), again.begin() + std::ptrdiff_t(ram), original.begin()))
            << "the state before work RAM changed";
        const std::size_t end = ram + formats::WorkRamSize;
        EXPECT_TRUE(std::equal(again.begin() + std::ptrdiff_t(end), again.end(),
                               original.begin() + std::ptrdiff_t(end)))
            << "the state after work RAM changed";
    }

    // Checks that `file` in `form`, edited and written back, is taken by the core with
    // exactly the edit in work RAM and the rest of its state as in `original`: its bytes
    // through the form's writer, and the file through a load and a save as the window makes
    // them, unwrapped again by the tests' own code. The core holds `original` when called.
    void roundTrip(const Bytes& file, const Form& form, const Bytes& original)
    {
        const Bytes workRam = core()->workRam();
        const auto where = formats::Locate(file);
        ASSERT_TRUE(where.ok()) << where.error();
        EXPECT_EQ(where.value().form, form);
        const auto found = where.value().workRam(file);
        EXPECT_EQ(Bytes(found.begin(), found.end()), workRam) << "the reader's work RAM is the core's";

        const Bytes changed = edited(found);
        takenBack(coreStateOf(formats::Rewrite(file, where.value(), changed), form), changed, original);

        const std::filesystem::path path = m_folder / "state";
        ASSERT_TRUE(writeFile(path, file));
        const auto loaded = LoadSaveState(path);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        const SaveRequest request = windowEdit(loaded.value());
        const SaveResult saved =
            WriteSaveState(path, request, {.KeepBackup = true, .Loaded = loaded.value().Snapshot});
        ASSERT_TRUE(saved.ok()) << saved.error();
        Bytes expected = workRam;
        ASSERT_TRUE(ApplySave(expected, request).ok());
        ASSERT_NE(expected, workRam);
        const Bytes written = readFile(path);
        if (form.packing == Packing::None) {
            EXPECT_EQ(written.size(), file.size());
        }
        takenBack(coreStateOf(written, form), expected, original);
    }

    std::filesystem::path m_folder;
};

TEST_P(RealCore, EveryFormEditedIsTakenBackByTheCore)
{
    if (!available())
        GTEST_SKIP() << "no snes9x core at " << GetParam().library << " (set SNES9X_CORE): skipped";
    ASSERT_TRUE(core()->ready()) << core()->error();
    ASSERT_TRUE(core()->loadCartridge(readFile(TESSARIL_TEST_CARTRIDGE), 10));
    const Bytes copied = cores::CopiedData();
    const Bytes started = core()->workRam();
    ASSERT_TRUE(std::equal(copied.begin(), copied.end(), started.begin(), started.begin() + copied.size()))
        << "the cartridge ran";
    const Bytes original = core()->serialize();
    ASSERT_FALSE(original.empty());

    // A state of the cartridge shows what the ZSNES state of the same data shows.
    const auto zsnes = ReadState(WorkRamOf(MakeSaveStateBytes()));
    const auto state = ParseSaveState(original, "state");
    ASSERT_TRUE(state.ok()) << state.error();
    EXPECT_EQ(state.value().Slots, zsnes.Slots);
    EXPECT_EQ(state.value().Party, zsnes.Party);

    for (const Form& form : formsOf(GetParam().emulator)) {
        SCOPED_TRACE(formats::Describe(form));
        ASSERT_TRUE(core()->unserialize(original));
        roundTrip(inForm(original, form), form, original);
    }
}

TEST_P(RealCore, WorkRamIsFoundWhateverTheBatteryRam)
{
    if (!available())
        GTEST_SKIP() << "no snes9x core at " << GetParam().library << " (set SNES9X_CORE): skipped";
    ASSERT_TRUE(core()->ready()) << core()->error();
    for (unsigned kib : {0u, 2u, 8u, 32u}) {
        SCOPED_TRACE(std::to_string(kib) + " KiB of battery RAM");
        ASSERT_TRUE(core()->loadCartridge(cores::WithBatteryRam(readFile(TESSARIL_TEST_CARTRIDGE), kib), 10));
        const Bytes state = core()->serialize();
        const auto where = formats::Locate(state);
        ASSERT_TRUE(where.ok()) << where.error();
        EXPECT_EQ(where.value().workRam(state).size(), formats::WorkRamSize);
        const auto workRam = where.value().workRam(state);
        EXPECT_EQ(Bytes(workRam.begin(), workRam.end()), core()->workRam());
        if (GetParam().emulator == Emulator::BsnesMercury && kib == 8) {
            EXPECT_EQ(where.value().offset, 0x4AA3u) << "the game's battery RAM";
        }
    }
}

// The cores that made the fixtures' states (of tests/fixture/states/cart.sfc).
class RealStates : public RealCore {};

TEST_P(RealStates, EditedAreTakenBackByTheCore)
{
    if (!available())
        GTEST_SKIP() << "no snes9x core at " << GetParam().library << " (set SNES9X_CORE): skipped";
    ASSERT_TRUE(core()->ready()) << core()->error();
    ASSERT_TRUE(core()->loadCartridge(realState("cart.sfc"), 1));
    const std::vector<const char*> files =
        GetParam().emulator == Emulator::Snes9x
            ? std::vector{"snes9x.state", "snes9x.000", "snes9x-retroarch.state"}
            : std::vector{"bsnes-mercury.state", "bsnes-mercury-retroarch.state"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const Bytes file = realState(name);
        const auto where = formats::Locate(file);
        ASSERT_TRUE(where.ok()) << where.error();
        const Bytes original = coreStateOf(file, where.value().form);
        ASSERT_TRUE(core()->unserialize(original)) << "the core takes its own state";
        roundTrip(file, where.value().form, original);
    }
}

std::vector<CoreCase> madeTheFixtures()
{
    std::vector<CoreCase> cases;
    for (const CoreCase& c : coreCases())
        if (c.madeTheFixtures)
            cases.push_back(c);
    return cases;
}

const auto coreName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Cores, RealCore, ::testing::ValuesIn(coreCases()), coreName);
INSTANTIATE_TEST_SUITE_P(Cores, RealStates, ::testing::ValuesIn(madeTheFixtures()), coreName);

}  // namespace
}  // namespace tessaril
