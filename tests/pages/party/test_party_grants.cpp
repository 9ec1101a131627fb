// Every grant, chosen on its page with the mouse, reaches exactly its bytes at File, Save.

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <map>

#include "document/layout.h"
#include "harness/editor_window.h"

using namespace tessaril;
using namespace tessaril::testing;
namespace L = tessaril::layout;

namespace {

using Writes = std::map<std::size_t, std::uint8_t>;  // offset -> byte the save must leave there

// Nonzero character spot written into the fixture; the Activate Airship case expects these two
// bytes copied to the airship spot, and being nonzero they differ from the zeros that Deactivate
// writes.
constexpr std::uint8_t SpotX = 0x12;
constexpr std::uint8_t SpotY = 0x34;

// Each call builds a fresh copy, so a test may modify its result freely and compare later against
// an untouched one, as loadKeepsTheChoices does for the first file.
std::vector<std::uint8_t> fixture()
{
    auto bytes = MakeSaveStateBytes();
    WorkRamOf(bytes)[L::CharacterSpot[0]] = SpotX;
    WorkRamOf(bytes)[L::CharacterSpot[1]] = SpotY;
    return bytes;
}

// Records `count` consecutive offsets from `first`; map assignment overwrites any earlier entry at
// the same offset, e.g. fill(w, 10, 3, 255) leaves {10:255, 11:255, 12:255}.
void fill(Writes& writes, std::size_t first, std::size_t count, std::uint8_t value)
{
    for (std::size_t i = 0; i < count; ++i)
        writes[first + i] = value;
}

// The inventory as a fill leaves it: cleared, then ids from `firstId` on, 99 each, from `firstSlot`.
void clearInventory(Writes& writes)
{
    // Callers run this before putItems, so the later putItems assignments win for the filled slots
    // and every other slot stays at the cleared values.
    fill(writes, L::ItemIds, L::InventorySlots, 255);
    fill(writes, L::ItemCounts, L::InventorySlots, 0);
}
// Ids go to consecutive slots with no check against InventorySlots; each id is cast to one byte,
// so ids must stay within 0..255.
void putItems(Writes& writes, std::size_t firstSlot, int firstId, int lastId)
{
    for (int id = firstId; id <= lastId; ++id) {
        // Slot is the id's distance from firstId added to firstSlot, e.g. putItems(w, 90, 163,
        // 175) puts id 163 in slot 90 and id 175 in slot 102.
        const std::size_t slot = firstSlot + static_cast<std::size_t>(id - firstId);
        writes[L::ItemIds + slot] = static_cast<std::uint8_t>(id);
        writes[L::ItemCounts + slot] = 99;
    }
}

// Shows the page of a control as the user does, by its tab.
void showPage(EditorWindow& w, const QString& strip, int tab)
{
    w.clickTab(strip, tab);
}

// A mouse move over a control, as it reaches it from the window.
void hover(EditorWindow& w, const QString& name)
{
    // The move goes through QTest, so the control gets it as a real move from the window; the
    // items page chooses a row on such a move.
    QWidget* control = w.control(name);
    QTest::mouseMove(control, control->rect().center());
}

using Choose = std::function<void(EditorWindow&)>;

// The action is returned and run later, so it captures the names and tab by value; by-reference
// capture would leave it pointing at dead arguments once grantCases has returned.
Choose clickOn(const QString& strip, int tab, const QString& control)
{
    return [=](EditorWindow& w) {
        showPage(w, strip, tab);
        w.clickButton(control);
    };
}

// Item grants are chosen on tab 3 of tbsOptions1, the page with the lblItems and optItems rows, so
// that tab is always shown before the hover.
Choose hoverOn(const QString& control)
{
    return [=](EditorWindow& w) {
        showPage(w, "tbsOptions1", 3);
        hover(w, control);
    };
}

// One test row: `name` becomes the data row's name, `choose` drives the window, and `writes` lists
// the only bytes that may differ from the baseline after save; an empty map means the save must
// equal the baseline.
struct GrantCase {
    const char* name;
    Choose choose;
    Writes writes;
};

// Rebuilt on every call and read by position from both the data function and the test, so the
// cases must come out in the same order each time.
std::vector<GrantCase> grantCases()
{
    std::vector<GrantCase> cases;
    // The expectation is run once here, so each case stores a finished map rather than a function.
    auto add = [&](const char* name, Choose choose, const std::function<void(Writes&)>& expect) {
        Writes writes;
        expect(writes);
        cases.push_back({name, std::move(choose), std::move(writes)});
    };

    // Flag 2 and the fixture's own character spot: activation copies SpotX and SpotY into the two
    // airship spot bytes.
    add("Activate Airship copies the character's spot", clickOn("tbsOptions1", 1, "optAirship(1)"),
        [](Writes& w) {
            w[L::AirshipFlag] = 2;
            w[L::AirshipSpot] = SpotX;
            w[L::AirshipSpot + 1] = SpotY;
        });
    // Deactivation zeroes the flag and both spot bytes instead of copying the character spot.
    add("Deactivate Airship clears flag and spot", clickOn("tbsOptions1", 1, "optAirship(2)"), [](Writes& w) {
        w[L::AirshipFlag] = 0;
        w[L::AirshipSpot] = 0;
        w[L::AirshipSpot + 1] = 0;
    });
    // Blitz, Dance and SwdTech masks are one byte each; Espers, Rages and Lores fill their whole
    // length.
    add("All Blitzs", clickOn("tbsOptions1", 2, "chkBlitz"), [](Writes& w) { w[L::BlitzMask] = 255; });
    add("All Dances", clickOn("tbsOptions1", 2, "chkDances"), [](Writes& w) { w[L::DanceMask] = 255; });
    add("All Espers", clickOn("tbsOptions1", 2, "chkEspers"),
        [](Writes& w) { fill(w, L::EsperMask, L::EsperMaskLength, 255); });
    add("All Rages", clickOn("tbsOptions1", 2, "chkRages"),
        [](Writes& w) { fill(w, L::RageMask, L::RageMaskLength, 255); });
    add("All Lores", clickOn("tbsOptions1", 2, "chkLores"),
        [](Writes& w) { fill(w, L::LoreMask, L::LoreMaskLength, 255); });
    add("All Swd T.", clickOn("tbsOptions1", 2, "chkSwdTechs"), [](Writes& w) { w[L::SwdTechMask] = 255; });
    // Sets the box's state directly, without showing its page; a partly checked box must add no
    // bytes, so the save must equal the baseline.
    add(
        "a greyed box is not ticked",
        [](EditorWindow& w) {
            auto* box = w.control<QCheckBox>("chkRages");
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
        },
        [](Writes&) {});
    // No clearInventory here: slots 0 to 255 each get id n and count 99, 256 entries, and any slot
    // past 255 stays as the baseline has it.
    add("Have 99 of all Items: slot n gets id n, slot 255 too", hoverOn("lblItems(0)"),
        [](Writes& w) { putItems(w, 0, 0, 255); });
    // Ids 0..89 fill slots 0..89, then 163..175 fill 90..102: 90 + 13 = 103 slots, the rest
    // cleared.
    add("Have 99 of all Weapons && Tools: 103 slots", hoverOn("lblItems(1)"), [](Writes& w) {
        clearInventory(w);
        putItems(w, 0, 0, 89);
        putItems(w, 90, 163, 175);
    });
    // Hovers the option rather than its label; either chooses the row. Ids 90..162 land in slots
    // 0..72.
    add("Have 99 of all Hlmts && Shlds && Armrs", hoverOn("optItems(2)"), [](Writes& w) {
        clearInventory(w);
        putItems(w, 0, 90, 162);
    });
    // Ids 176..230 land in slots 0..54, 55 slots.
    add("Have 99 of all Relics", hoverOn("lblItems(3)"), [](Writes& w) {
        clearInventory(w);
        putItems(w, 0, 176, 230);
    });
    // Chosen by a click on the option instead of a hover; ids 231..254 land in slots 0..23.
    add("Have 99 of all Normal Items", clickOn("tbsOptions1", 3, "optItems(4)"), [](Writes& w) {
        clearInventory(w);
        putItems(w, 0, 231, 254);
    });
    // Hovering the clear-out label leaves only the cleared inventory.
    add("Clear out Item List", hoverOn("lblClearout"), [](Writes& w) { clearInventory(w); });
    // Hovering row 5 after row 0 replaces the fill with the initial choice, so nothing is written.
    add(
        "Don't change anything after a fill",
        [](EditorWindow& w) {
            hoverOn("lblItems(0)")(w);
            hover(w, "lblItems(5)");
        },
        [](Writes&) {});
    // clang-format off
    static const char* const spellNames[12] = {
        "All Spells / Terra",  "All Spells / Locke", "All Spells / Cyan",   "All Spells / Shadw",
        "All Spells / Edgar",  "All Spells / Sabin", "All Spells / Celes",  "All Spells / Strago",
        "All Spells / Relm",   "All Spells / Setzer", "All Spells / Mog",   "All Spells / Gau"};
    // clang-format on
    for (int k = 0; k < 12; ++k)
        add(spellNames[k], clickOn("tbsOptions1", 4, QStringLiteral("chkSpells(%1)").arg(k)), [k](Writes& w) {
            // Character k's row starts at SpellTable.at(k) and is SpellRowLength bytes long, all
            // set to 255.
            fill(w, L::SpellTable.at(static_cast<std::size_t>(k)), L::SpellRowLength, 255);
        });
    // Exactly three bytes, each with its own value, are expected; the rest of RareItemMaskLength
    // must keep the baseline.
    add("Have all Rare Items", clickOn("tbsOptions2", 3, "chkSItems"), [](Writes& w) {
        w[L::RareItemMask] = 0xC7;
        w[L::RareItemMask + 1] = 0xFF;
        w[L::RareItemMask + 2] = 0x0F;
    });
    return cases;
}

// Every stretch of bytes that a grant may write.
// clang-format off
const L::Area GrantAreas[] = {
    {L::AirshipFlag, 1},
    {L::AirshipSpot, 2},
    {L::ItemIds, L::InventorySlots},
    {L::ItemCounts, L::InventorySlots},
    {L::EsperMask, L::EsperMaskLength},
    {L::SpellTable.first, L::SpellTable.count * L::SpellRowLength},
    {L::SwdTechMask, 1},
    {L::BlitzMask, 1},
    {L::LoreMask, L::LoreMaskLength},
    {L::RageMask, L::RageMaskLength},
    {L::DanceMask, 1},
    {L::RareItemMask, L::RareItemMaskLength},
};
// clang-format on

// The file as a save with no grant leaves it.
std::vector<std::uint8_t> savedWithoutGrants()
{
    // The baseline is a real load and save, so it already holds whatever a save changes outside
    // the grant areas; grant tests compare against this, not the fixture.
    EditorWindow w(fixture());
    w.load();
    w.save();
    return w.fileBytes();
}

// Returns an empty string when equal, the two sizes when they differ, or else up to eight entries
// like "0x01a4: 0, expected 255"; these offsets index the whole file, while Writes keys index
// WorkRamOf's view of it.
QString differences(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1, expected %2").arg(actual.size()).arg(expected.size());
    QStringList lines;
    for (std::size_t i = 0; i < actual.size() && lines.size() < 8; ++i)
        if (actual[i] != expected[i])
            lines << QStringLiteral("0x%1: %2, expected %3")
                         .arg(i, 4, 16, QLatin1Char('0'))
                         .arg(actual[i])
                         .arg(expected[i]);
    return lines.join("; ");
}

// Takes its bytes by value, so m_baseline stays as it was for the next row.
std::vector<std::uint8_t> applied(std::vector<std::uint8_t> bytes, const Writes& writes)
{
    for (const auto& [offset, value] : writes)
        WorkRamOf(bytes)[offset] = value;
    return bytes;
}

}  // namespace

// initTestCase runs once before the other slots and fills m_baseline, which every later slot
// reads.
class TestPartyGrants : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void grantReachesExactlyItsBytes_data();
    void grantReachesExactlyItsBytes();
    void secondSaveAppliesTheGrantsAgain();
    void loadKeepsTheChoices();

private:
    std::vector<std::uint8_t> m_baseline;
};

void TestPartyGrants::initTestCase()
{
    m_baseline = savedWithoutGrants();
    // A failed check here stops the whole run, since every row depends on this baseline.
    QCOMPARE(m_baseline.size(), FixtureSize);
    // With every option at "Don't change anything" and no box ticked, no grant area changes.
    const auto original = fixture();
    // Compares the saved baseline with the raw fixture only inside GrantAreas, so any later change
    // there is the grant's own.
    for (const L::Area area : GrantAreas)
        for (std::size_t i = area.first; i < area.first + area.length; ++i)
            QCOMPARE(WorkRamOf(m_baseline)[i], WorkRamOf(original)[i]);
}

void TestPartyGrants::grantReachesExactlyItsBytes_data()
{
    // Rows carry only an index into grantCases(), and the test rebuilds the case from it, so no
    // GrantCase needs to be stored in the data table.
    QTest::addColumn<int>("index");
    const auto cases = grantCases();
    for (std::size_t i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << static_cast<int>(i);
}

void TestPartyGrants::grantReachesExactlyItsBytes()
{
    QFETCH(int, index);
    const GrantCase c = grantCases()[static_cast<std::size_t>(index)];
    EditorWindow w(fixture());
    w.load();
    // The choice is only made here; the grant's bytes appear in the file at the save that follows.
    c.choose(w);
    w.save();
    QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    const auto actual = w.fileBytes();
    const auto expected = applied(m_baseline, c.writes);
    // Without this, a case whose bytes the baseline already holds would pass without any grant
    // being applied; cases with no writes are skipped.
    if (!c.writes.empty())
        QVERIFY2(expected != m_baseline, "the fixture already holds what the grant writes");
    QVERIFY2(actual == expected, qPrintable(differences(actual, expected)));
}

// Makes four choices, saves, then rewrites the file on disk and saves again without reloading,
// checking that every choice is still applied.
void TestPartyGrants::secondSaveAppliesTheGrantsAgain()
{
    EditorWindow w(fixture());
    w.load();
    clickOn("tbsOptions1", 1, "optAirship(1)")(w);
    clickOn("tbsOptions1", 2, "chkLores")(w);
    clickOn("tbsOptions1", 4, "chkSpells(6)")(w);
    hoverOn("lblItems(3)")(w);
    w.save();
    QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    const auto firstSave = w.fileBytes();

    // Put the grant areas back as they were and move the character: the next save writes
    // every grant again, the airship from the spot the file holds now.
    auto reverted = firstSave;
    const auto original = fixture();
    // Restores every grant area from the fixture, so the second save must write each grant's bytes
    // again.
    for (const L::Area area : GrantAreas)
        for (std::size_t i = area.first; i < area.first + area.length; ++i)
            WorkRamOf(reverted)[i] = WorkRamOf(original)[i];
    // A new character spot, so the airship's copy can show it was read from the file at the second
    // save.
    WorkRamOf(reverted)[L::CharacterSpot[0]] = 0x56;
    WorkRamOf(reverted)[L::CharacterSpot[1]] = 0x78;
    // Guards against a revert that changed nothing, which would let the second save pass without
    // writing anything.
    QVERIFY(reverted != firstSave);
    QVERIFY(writeFile(nativePath(w.path), reverted));

    w.save();
    QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    auto expected = firstSave;
    // spots refers into expected's bytes; the const covers the handle, not the bytes, so the
    // assignments below change expected.
    const auto spots = WorkRamOf(expected);
    spots[L::CharacterSpot[0]] = 0x56;
    spots[L::CharacterSpot[1]] = 0x78;
    // Both airship spot bytes follow the moved character spot, 0x56 and 0x78.
    spots[L::AirshipSpot] = 0x56;
    spots[L::AirshipSpot + 1] = 0x78;
    const auto actual = w.fileBytes();
    QVERIFY2(actual == expected, qPrintable(differences(actual, expected)));
}

// Choices made while one file is open stay through File, Load of another, and the next save writes
// them to that file.
void TestPartyGrants::loadKeepsTheChoices()
{
    EditorWindow w(fixture());
    w.load();
    clickOn("tbsOptions1", 1, "optAirship(2)")(w);
    clickOn("tbsOptions1", 2, "chkEspers")(w);
    clickOn("tbsOptions2", 3, "chkSItems")(w);
    hoverOn("lblClearout")(w);

    // Another file, loaded through File, Load, gets the same grants at its save.
    const QString second = w.filePath("second.zs2");
    QVERIFY(writeFile(nativePath(second), fixture()));
    w.load(second);
    QVERIFY(w.control<QRadioButton>("optAirship(2)")->isChecked());
    QVERIFY(w.control<QCheckBox>("chkEspers")->isChecked());
    QVERIFY(w.control<QCheckBox>("chkSItems")->isChecked());
    // Hovering lblClearout chose row 6, which moves the pointer to the hidden Top of -300.
    QVERIFY(w.control<QRadioButton>("optItems(6)")->isChecked());
    QCOMPARE(w.control("imgPoint")->y(), -300);

    w.save();
    QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join('\n')));
    Writes writes;
    writes[L::AirshipFlag] = 0;
    writes[L::AirshipSpot] = 0;
    writes[L::AirshipSpot + 1] = 0;
    fill(writes, L::EsperMask, L::EsperMaskLength, 255);
    writes[L::RareItemMask] = 0xC7;
    writes[L::RareItemMask + 1] = 0xFF;
    writes[L::RareItemMask + 2] = 0x0F;
    clearInventory(writes);
    // Read from disk, since the save went to the second file.
    const auto actual = readFile(nativePath(second));
    // The second file was written from fixture(), so its expected bytes are the same baseline plus
    // this grant set.
    const auto expected = applied(m_baseline, writes);
    QVERIFY2(actual == expected, qPrintable(differences(actual, expected)));
    // The first file kept what it had.
    QCOMPARE(w.fileBytes(), fixture());
}

// Creates the QApplication and runs the slots in their declared order.
QTEST_MAIN(TestPartyGrants)
#include "test_party_grants.moc"
