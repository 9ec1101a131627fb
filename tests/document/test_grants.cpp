// The one-shot grants: each writes exactly its own bytes, alone and all together.
#include <gtest/gtest.h>

#include "fixture/state_files.h"

namespace tessaril {
namespace {

using namespace tessaril::testing;

// The fixture with the party standing at 0x12/0x34, where an activated airship lands.
Bytes grantFixture()
{
    // The two nonzero position bytes are what an activated airship copies to 0x2B75 and 0x2B76, so
    // that copy shows up as a change. Without them the activate case would expect no difference
    // from the fixture.
    Bytes bytes = MakeSaveStateBytes();
    bytes[0x0CF3] = 0x12;
    bytes[0x0CF5] = 0x34;
    return bytes;
}

// Sets `length` consecutive offsets from `first` to `value` in the change map. Existing entries
// are overwritten, so a later fill or assignment wins.
void fill(ByteChanges& c, std::size_t first, std::size_t length, std::uint8_t value)
{
    for (std::size_t i = 0; i < length; ++i)
        c[first + i] = value;
}

// The whole inventory after a fill: runs of ids from slot 0 on, each with 99, then empty slots.
ByteChanges inventory(std::initializer_list<std::pair<unsigned, unsigned>> runs)
{
    // The inventory is two parallel 256-byte tables: ids from 0x247C and counts from 0x257C, with
    // slot i at both bases plus i. Every slot is first blanked to id 0xFF and count 0. Then the
    // runs are laid out in order, with `slot` carrying on across runs. For example, {{0, 89},
    // {163, 175}} fills slots 0 to 89 with ids 0 to 89 and slots 90 to 102 with ids 163 to 175,
    // which is 103 counts of 99.
    ByteChanges c;
    fill(c, 0x247C, 256, 0xFF);
    fill(c, 0x257C, 256, 0);
    std::size_t slot = 0;
    for (auto [first, last] : runs)
        for (unsigned id = first; id <= last; ++id, ++slot) {
            c[0x247C + slot] = static_cast<std::uint8_t>(id);
            c[0x257C + slot] = 99;
        }
    return c;
}

// Spell rows are 54 bytes each from 0x2681. Row 6 spans 0x2681 + 324 = 0x27C5 through 0x27FA.
ByteChanges spellRow(std::size_t k)
{
    ByteChanges c;
    fill(c, 0x2681 + 54 * k, 54, 0xFF);
    return c;
}

// `bytes` lists the final value of every byte the grant owns, including values the fixture may
// already hold.
struct GrantCase {
    const char* what;
    GrantChoices grants;
    ByteChanges bytes;
};

// Each lambda has no captures, so it converts to the function pointer and sets just one choice on
// a default GrantChoices.
GrantChoices with(void (*set)(GrantChoices&))
{
    GrantChoices g;
    set(g);
    return g;
}

std::vector<GrantCase> grantCases()
{
    // Each item choice lists the whole inventory, because it rewrites every slot. The "nothing
    // chosen" and "items unchanged" cases expect no bytes at all.
    std::vector<GrantCase> cases = {
        {"nothing chosen", {}, {}},
        {"activate airship",
         with([](GrantChoices& g) { g.Airship = AirshipChoice::Activate; }),
         {{0x2ACA, 2}, {0x2B75, 0x12}, {0x2B76, 0x34}}},
        {"deactivate airship",
         with([](GrantChoices& g) { g.Airship = AirshipChoice::Deactivate; }),
         {{0x2ACA, 0}, {0x2B75, 0}, {0x2B76, 0}}},
        {"blitzes", with([](GrantChoices& g) { g.Blitz = true; }), {{0x293B, 0xFF}}},
        {"dances", with([](GrantChoices& g) { g.Dances = true; }), {{0x295F, 0xFF}}},
        {"espers",
         with([](GrantChoices& g) { g.Espers = true; }),
         {{0x267C, 0xFF}, {0x267D, 0xFF}, {0x267E, 0xFF}, {0x267F, 0xFF}}},
        {"lores", with([](GrantChoices& g) { g.Lores = true; }), {{0x293C, 0xFF}, {0x293D, 0xFF}}},
        {"sword techniques", with([](GrantChoices& g) { g.SwdTechs = true; }), {{0x290A, 0xFF}}},
        {"rare items",
         with([](GrantChoices& g) { g.RareItems = true; }),
         {{0x2ACD, 0xC7}, {0x2ACE, 0xFF}, {0x2ACF, 0x0F}}},
        {"items unchanged", with([](GrantChoices& g) { g.Items = ItemChoice::Unchanged; }), {}},
        {"all items", with([](GrantChoices& g) { g.Items = ItemChoice::AllItems; }), inventory({{0, 255}})},
        {"weapons and tools", with([](GrantChoices& g) { g.Items = ItemChoice::WeaponsAndTools; }),
         inventory({{0, 89}, {163, 175}})},
        {"helmets, shields, armour",
         with([](GrantChoices& g) { g.Items = ItemChoice::HelmetsShieldsArmours; }), inventory({{90, 162}})},
        {"relics", with([](GrantChoices& g) { g.Items = ItemChoice::Relics; }), inventory({{176, 230}})},
        {"normal items", with([](GrantChoices& g) { g.Items = ItemChoice::NormalItems; }),
         inventory({{231, 254}})},
        {"clear out", with([](GrantChoices& g) { g.Items = ItemChoice::ClearOut; }), inventory({})},
    };
    // The rage mask is 33 bytes, 0x293E to 0x295E, ending just before the dance byte at 0x295F. It
    // is built with fill rather than listed.
    GrantCase rages{"rages", with([](GrantChoices& g) { g.Rages = true; }), {}};
    fill(rages.bytes, 0x293E, 33, 0xFF);
    cases.push_back(rages);
    // One case per spell row, each ticking only Spells[k].
    for (std::size_t k = 0; k < 12; ++k) {
        GrantCase spells{"spell row", {}, spellRow(k)};
        spells.grants.Spells[k] = true;
        cases.push_back(spells);
    }
    return cases;
}

// Only the bytes that differ from `base` show as changes.
ByteChanges against(const Bytes& base, const ByteChanges& bytes)
{
    // Drops entries the base already holds, so the result has the same shape as what changes()
    // reports.
    ByteChanges c;
    for (auto [offset, value] : bytes)
        if (base[offset] != value)
            c[offset] = value;
    return c;
}

TEST(SaveGrants, EachGrantWritesExactlyItsOwnBytes)
{
    const Bytes base = grantFixture();
    for (const GrantCase& c : grantCases()) {
        SCOPED_TRACE(c.what);
        Bytes bytes = base;
        SaveGrants(WorkRamOf(bytes), c.grants);
        const ByteChanges expected = against(base, c.bytes);
        // Guards against a grant whose bytes the fixture already holds in full, which would let
        // the diff check pass with nothing written.
        EXPECT_EQ(expected.empty(), c.bytes.empty()) << "the fixture should show the grant";
        EXPECT_EQ(changes(base, bytes), expected);
        // Also checks the listed bytes that already matched the base, which the diff alone cannot
        // see.
        for (auto [offset, value] : c.bytes)
            EXPECT_EQ(bytes[offset], value) << offset;
    }
}

TEST(SaveGrants, ListedCornersOfTheInventoryAndSpellTable)
{
    Bytes bytes = grantFixture();
    GrantChoices g;
    g.Items = ItemChoice::AllItems;
    SaveGrants(WorkRamOf(bytes), g);
    EXPECT_EQ(bytes[0x247C + 255], 255);  // slot 255 gets id 255 and still a count of 99
    EXPECT_EQ(bytes[0x257C + 255], 99);

    // Applied on top of the all-items result. The count of 99 is exactly 90 + 13 = 103 only
    // because the choice rewrites all 256 slots rather than keeping earlier ones.
    g.Items = ItemChoice::WeaponsAndTools;
    SaveGrants(WorkRamOf(bytes), g);
    EXPECT_EQ(std::count(bytes.begin() + 0x257C, bytes.begin() + 0x267C, 99), 103);

    bytes = grantFixture();
    g = {};
    g.Spells[6] = true;  // Celes
    SaveGrants(WorkRamOf(bytes), g);
    // The first and last changed offsets are the bounds of row 6 as computed in spellRow.
    EXPECT_EQ(changes(grantFixture(), bytes).begin()->first, 0x27C5u);
    EXPECT_EQ(changes(grantFixture(), bytes).rbegin()->first, 0x27FAu);
}

TEST(SaveGrants, UntickedMasksKeepWhatTheyHeld)
{
    Bytes bytes = grantFixture();
    // Partly set masks for the two grants left unticked. Every other grant, including clearing the
    // inventory and all twelve spell rows, must leave these ranges exactly as they were.
    std::fill_n(bytes.begin() + 0x293E, 16, 0xFF);  // half the rages learnt
    std::fill_n(bytes.begin() + 0x267C, 2, 0xFF);   // and half the espers
    const Bytes before = bytes;
    GrantChoices g;
    g.Blitz = g.Dances = g.Lores = g.SwdTechs = g.RareItems = true;
    g.Spells.fill(true);
    g.Items = ItemChoice::ClearOut;
    SaveGrants(WorkRamOf(bytes), g);
    EXPECT_TRUE(std::equal(bytes.begin() + 0x267C, bytes.begin() + 0x2680, before.begin() + 0x267C));
    EXPECT_TRUE(std::equal(bytes.begin() + 0x293E, bytes.begin() + 0x295F, before.begin() + 0x293E));
}

class GrantFiles : public StateFolder {};

TEST_F(GrantFiles, EveryGrantAtOnceThroughASave)
{
    const Bytes base = grantFixture();
    const std::string path = stateFile(base);
    auto loaded = LoadSaveState(path);
    ASSERT_TRUE(loaded.ok());

    // The unedited save of the same file, to compare with.
    ASSERT_TRUE(WriteSaveState(path, requestFrom(loaded.value())).ok());
    const Bytes baseline = readFile(path);
    const std::string other = stateFile(base, "granted.zst");

    SaveRequest request = requestFrom(loaded.value());
    ByteChanges expected;
    // Merges the compatible cases into a single request and gathers their bytes. insert keeps the
    // first value for a repeated offset, and skipping the other item and airship options leaves no
    // two kept cases listing the same offset.
    for (const GrantCase& c : grantCases()) {
        // One item option and one airship option at a time: all items, activated.
        if (c.grants.Items != ItemChoice::Unchanged && c.grants.Items != ItemChoice::AllItems)
            continue;
        if (c.grants.Airship == AirshipChoice::Deactivate)
            continue;
        GrantChoices& g = request.Grants;
        if (c.grants.Airship != AirshipChoice::Unchanged)
            g.Airship = c.grants.Airship;
        if (c.grants.Items != ItemChoice::Unchanged)
            g.Items = c.grants.Items;
        g.Blitz |= c.grants.Blitz;
        g.Dances |= c.grants.Dances;
        g.Espers |= c.grants.Espers;
        g.Rages |= c.grants.Rages;
        g.Lores |= c.grants.Lores;
        g.SwdTechs |= c.grants.SwdTechs;
        g.RareItems |= c.grants.RareItems;
        for (std::size_t k = 0; k < 12; ++k)
            g.Spells[k] = g.Spells[k] || c.grants.Spells[k];
        expected.insert(c.bytes.begin(), c.bytes.end());
    }
    ASSERT_TRUE(WriteSaveState(other, request).ok());
    EXPECT_EQ(changes(baseline, readFile(other)), against(baseline, expected));
    // The granted save must keep the fixture's size.
    EXPECT_EQ(readFile(other).size(), base.size());
}

}  // namespace
}  // namespace tessaril
