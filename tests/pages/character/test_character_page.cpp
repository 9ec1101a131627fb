// The character page in the real window: which record a tab shows, what each control
// makes of a record, what each edit stores, and what a save puts into the file.

#include <QCheckBox>
#include <QtTest>
#include <functional>
#include <span>
#include <vector>

#include "harness/editor_window.h"
#include "pages/character/character_page.h"
#include "widgets/click_combo.h"
#include "widgets/limited_line_edit.h"
#include "widgets/tab_strip.h"

using namespace tessaril;

using Edit = std::function<void(CharacterRecord&)>;
// Registers the record edit as a metatype so that the data functions can hold it in a column and
// QFETCH can take it back out.
Q_DECLARE_METATYPE(Edit)

namespace {

// Where the records lie in a save state, stated here on their own so that a wrong
// position in the program shows up as a wrong byte.
constexpr qsizetype RecordBytes = 36;
// Slot k (1-based) starts 37 bytes after slot k-1, though a record takes 36, so one byte lies
// between records; slot 3, for example, starts at 0x2214 + 74 = 0x225E.
qsizetype slotStart(int slot)
{
    return 0x2214 + 37 * (slot - 1);
}

// Fills all six bytes with the blank 0xFF and then copies the given bytes over the front, so
// nameBytes({0x8C, 0xA8, 0xA0}) gives 8C A8 A0 FF FF FF; callers pass at most six bytes.
std::array<std::uint8_t, 6> nameBytes(std::initializer_list<std::uint8_t> bytes)
{
    std::array<std::uint8_t, 6> name{};
    name.fill(0xFF);
    std::copy(bytes.begin(), bytes.end(), name.begin());
    return name;
}

// A record in which every field differs from its neighbours' and from zero, all ids shown
// by their lists.
CharacterRecord sampleRecord(int slot)
{
    // Each field grows with the slot so that no two records match; slot 16, for instance, has
    // Level 26 and slot 2 has Level 12, the values the tab tests read back from txtLevel.
    const auto k = static_cast<std::uint8_t>(slot);
    CharacterRecord r;
    r.Face = static_cast<std::uint8_t>(slot - 1);
    r.Name = nameBytes({0x82, 0xA1, 0xAB, static_cast<std::uint8_t>(0xB4 + slot % 10)});  // "Chr" + digit
    r.Level = static_cast<std::uint8_t>(10 + k);
    r.HPL = static_cast<std::int16_t>(100 * slot);
    r.HPR = static_cast<std::int16_t>(100 * slot + 1);
    r.MPL = static_cast<std::int16_t>(10 * slot);
    r.MPR = static_cast<std::int16_t>(10 * slot + 1);
    r.ExpLow = static_cast<std::int16_t>(1000 * slot);
    r.ExpHigh = k;
    r.StatusA = static_cast<std::uint8_t>(0x40 + k);
    r.StatusB = 0x80;
    // Four distinct ids below 30, all with a list entry; slot 1 holds 1, 6, 11 and 16.
    r.Commands = {static_cast<std::uint8_t>(slot % 30), static_cast<std::uint8_t>((slot + 5) % 30),
                  static_cast<std::uint8_t>((slot + 10) % 30), static_cast<std::uint8_t>((slot + 15) % 30)};
    r.Vigor = static_cast<std::uint8_t>(30 + k);
    r.Speed = static_cast<std::uint8_t>(40 + k);
    r.Stamina = static_cast<std::uint8_t>(50 + k);
    r.MPower = static_cast<std::uint8_t>(60 + k);
    r.Unshown = static_cast<std::uint8_t>(0xA0 + k);
    r.LHand = k;
    // The modulus keeps the right hand within 90..104 for every slot 1..16, e.g. slot 15 gives 90
    // and slot 16 gives 91.
    r.RHand = static_cast<std::uint8_t>(90 + k % 15);
    r.Helmet = static_cast<std::uint8_t>(105 + k);
    r.Armor = static_cast<std::uint8_t>(132 + k);
    r.Relic1 = static_cast<std::uint8_t>(176 + k);
    r.Relic2 = static_cast<std::uint8_t>(200 + k);
    return r;
}

// Index k-1 holds slot k, the layout that stateWith and the page's Slots both use.
CharacterSlots sampleSlots()
{
    CharacterSlots all;
    for (int k = 1; k <= 16; ++k)
        all[static_cast<std::size_t>(k - 1)] = sampleRecord(k);
    return all;
}

// ToBytes fills the record's own size, and only the first RecordBytes are kept; this fixes the
// width the tests compare and write at 36 bytes.
QByteArray recordBytes(const CharacterRecord& record)
{
    std::array<std::uint8_t, CharacterRecord::Size> bytes{};
    record.ToBytes(bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), RecordBytes);
}

}  // namespace

namespace tessaril {

// Failures print records as their 36 bytes.
char* toString(const CharacterRecord& record)
{
    // Lives in tessaril so that QCOMPARE finds it beside CharacterRecord; the text is copied with
    // qstrdup because QTest frees the returned string with delete[].
    return qstrdup(recordBytes(record).toHex(' ').constData());
}

char* toString(const CharacterSlots& records)
{
    QByteArray text;
    for (std::size_t i = 0; i < records.size(); ++i)
        text += "\n  slot " + QByteArray::number(int(i) + 1) + ": " + recordBytes(records[i]).toHex(' ');
    return qstrdup(text.constData());
}

}  // namespace tessaril

namespace {

// A generated save state whose sixteen records are `records`.
testing::Bytes stateWith(const CharacterSlots& records)
{
    // Starts from the generated state and overwrites only each slot's 36 bytes; the byte after
    // each record keeps its generated value, which typedValuesReachTheFile checks after a save.
    testing::Bytes bytes = testing::MakeSaveStateBytes();
    for (int k = 1; k <= 16; ++k) {
        const QByteArray r = recordBytes(records[static_cast<std::size_t>(k - 1)]);
        std::copy(r.begin(), r.end(), bytes.begin() + slotStart(k));
    }
    return bytes;
}

QByteArray asData(const testing::Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The test window over a state of the given records, with the character page at hand.
class Session : public testing::EditorWindow {
public:
    // The state is built twice from the same records: once written to the file by the base, once
    // kept for comparing the file after a save; the base, and so the window, is made first.
    explicit Session(const CharacterSlots& records = sampleSlots())
        : EditorWindow(stateWith(records)),
          m_original(asData(stateWith(records)))
    {
    }

    QByteArray original() const { return m_original; }
    QByteArray fileData() const { return asData(fileBytes()); }

    // The page's state holds Working, the record the controls edit, apart from Slots, the sixteen
    // stored records; slot(k) reads the stored one.
    EditorState& state() { return frm.characterPage().state(); }
    const CharacterRecord& slot(int k) { return state().slot(k); }

    LimitedLineEdit* box(const QString& name) const { return control<LimitedLineEdit>(name); }
    ClickCombo* combo(const QString& name) const { return control<ClickCombo>(name); }
    using EditorWindow::strip;
    // The strip of the sixteen character tabs.
    TabStrip* strip() const { return control<TabStrip>(QStringLiteral("tbsOptions")); }

    // What the page's controls show, control by control.
    QMap<QString, QString> page() const;

    // A user picking a character tab with the mouse.
    using EditorWindow::clickTab;
    void clickTab(int index) { clickTab(QStringLiteral("tbsOptions"), index); }

private:
    QByteArray m_original;
};

// The object names of every control the page fills; page() reads them in this order into a map
// keyed by name.
const QStringList PageControls = {
    "txtName",  "txtLevel", "cboFace",     "txtHPL",      "txtHPR",      "txtMPL",
    "txtMPR",   "txtExp",   "cboSkill(0)", "cboSkill(1)", "cboSkill(2)", "cboSkill(3)",
    "chkFloat", "Check1",   "txtVigor",    "txtSpeed",    "txtStamina",  "txtMPower",
    "cboLHand", "cboRHand", "cboHelmet",   "cboArmor",    "cboRelic_1",  "cboRelic_2",
};

// A combo with no current entry shows "(none)", and a name with no control of a known kind shows
// "(missing)", so a missing or wrongly typed control makes the page maps differ rather than crash.
QString shownBy(QWidget* control)
{
    if (auto* box = qobject_cast<LimitedLineEdit*>(control))
        return box->text();
    if (auto* combo = qobject_cast<ClickCombo*>(control))
        return combo->currentIndex() < 0 ? QStringLiteral("(none)") : combo->currentText();
    if (auto* check = qobject_cast<QCheckBox*>(control))
        return check->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    return QStringLiteral("(missing)");
}

QMap<QString, QString> Session::page() const
{
    QMap<QString, QString> shown;
    for (const QString& name : PageControls)
        shown[name] = shownBy(control<QWidget>(name));
    return shown;
}

// The user replacing a box's text: select all, erase, type.
void retype(LimitedLineEdit* box, const QString& text)
{
    // Focus first, so the keys and the backspace reach this box; the backspace erases the selected
    // whole text, and an empty `text` leaves the box empty.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    for (const QChar ch : text) {
        // ASCII goes through keyClick; other characters are sent with their upper-case key code
        // and the character as text, e.g. é as the key É with text "é".
        if (ch.unicode() < 0x80)
            QTest::keyClick(box, ch.toLatin1());
        else  // keyClick takes ASCII only; a key of a latin keyboard with its text
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key(ch.toUpper().unicode()), QString(ch),
                                Qt::NoModifier);
    }
}

// The user picking an entry with the keyboard; the last key always chooses the entry
// itself, also when it was shown already.
void pick(ClickCombo* combo, const QString& entry)
{
    // A missing entry fails the test at once, naming the entry.
    const int index = combo->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    combo->setFocus();
    // End then Home moves the selection away and back, so even index 0 is reached by a key and the
    // combo reports a choice; then Down steps to the entry, and the compare checks that each step
    // moved one entry.
    QTest::keyClick(combo, Qt::Key_End);
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), index);
}

// The record slot `k` holds once edit has been applied to the sample.
CharacterRecord edited(int k, const Edit& edit)
{
    // Applies `edit` to a fresh sample record of slot k, giving the record expected after the
    // edit.
    CharacterRecord r = sampleRecord(k);
    edit(r);
    return r;
}

}  // namespace

class TestCharacterPage : public QObject {
    Q_OBJECT
private slots:
    void beforeAnyFileTabsChangeNothing();
    void leavingACharacterStoresIt();
    void clickOnTheShownTabStoresAndRefills();
    void loadDropsUnstoredEditsCancelKeepsThem();
    void ctrlTabSteps_data();
    void ctrlTabSteps();
    void fillShowsRecord_data();
    void fillShowsRecord();
    void textBoxStores_data();
    void textBoxStores();
    void listPickStores_data();
    void listPickStores();
    void checkBoxesSetWholeBytes();
    void typedValuesReachTheFile();
};

// Before any load, typing still changes Working while a tab click only moves the strip: nothing is
// stored, SelectedCharacter stays 0 and Slots stay empty; the first load then shows tab 16's
// record, whose Level 10 + 16 gives "26".
void TestCharacterPage::beforeAnyFileTabsChangeNothing()
{
    Session s;
    QVERIFY(s.ready());
    const QMap<QString, QString> initial = s.page();
    retype(s.box("txtLevel"), "45");  // edits still go into Working
    QCOMPARE(s.state().Working.Level, 45);
    const QMap<QString, QString> typed = s.page();

    s.clickTab(16);
    QCOMPARE(s.strip()->selectedIndex(), 16);
    QCOMPARE(s.page(), typed);
    QCOMPARE(s.state().SelectedCharacter, 0);
    QCOMPARE(s.state().Slots, CharacterSlots{});
    CharacterRecord onlyLevel;
    onlyLevel.Level = 45;
    QCOMPARE(s.state().Working, onlyLevel);
    QVERIFY(initial != typed);

    // The first load skips the store and shows the tab still selected.
    s.load();
    QVERIFY(s.errors.isEmpty());
    QCOMPARE(s.state().SelectedCharacter, 16);
    QCOMPARE(s.state().Working, sampleRecord(16));
    QCOMPARE(s.state().Slots, sampleSlots());
    QCOMPARE(s.box("txtLevel")->text(), QString("26"));
}

// The typed level stays in Working until the tab changes; leaving slot 1 stores it, and coming
// back refills the box from the stored record.
void TestCharacterPage::leavingACharacterStoresIt()
{
    Session s;
    s.load();
    QCOMPARE(s.state().SelectedCharacter, 1);
    retype(s.box("txtLevel"), "45");
    QCOMPARE(s.slot(1), sampleRecord(1));  // typing alone reaches no slot

    s.clickTab(2);
    QCOMPARE(s.state().SelectedCharacter, 2);
    QCOMPARE(s.slot(1), edited(1, [](CharacterRecord& r) { r.Level = 45; }));
    QCOMPARE(s.state().Working, sampleRecord(2));
    QCOMPARE(s.box("txtLevel")->text(), QString("12"));

    s.clickTab(1);
    QCOMPARE(s.box("txtLevel")->text(), QString("45"));
    QCOMPARE(s.slot(2), sampleRecord(2));
}

// "9x" stores the leading 9 while the box keeps its text; a click on the tab already shown stores
// Working and refills the box, which then shows "9".
void TestCharacterPage::clickOnTheShownTabStoresAndRefills()
{
    Session s;
    s.load();
    retype(s.box("txtLevel"), "9x");
    QCOMPARE(s.state().Working.Level, 9);
    QCOMPARE(s.box("txtLevel")->text(), QString("9x"));

    s.clickTab(1);
    QCOMPARE(s.slot(1), edited(1, [](CharacterRecord& r) { r.Level = 9; }));
    QCOMPARE(s.box("txtLevel")->text(), QString("9"));
    QCOMPARE(s.state().Working, s.slot(1));
}

// A second load reads the file again: the unstored 77 is lost and the strip stays on tab 5,
// showing the file's Level 15.
void TestCharacterPage::loadDropsUnstoredEditsCancelKeepsThem()
{
    Session s;
    s.load();
    s.clickTab(5);
    retype(s.box("txtLevel"), "77");

    s.load();
    QCOMPARE(s.strip()->selectedIndex(), 5);
    QCOMPARE(s.state().SelectedCharacter, 5);
    QCOMPARE(s.state().Slots, sampleSlots());
    QCOMPARE(s.state().Working, sampleRecord(5));
    QCOMPARE(s.box("txtLevel")->text(), QString("15"));

    // A cancelled load leaves the page and its edit alone; leaving stores the edit.
    retype(s.box("txtLevel"), "66");
    // The open dialog answers nothing, so the load does nothing and the 66 typed stays in Working
    // until leaving tab 5 stores it.
    s.cancelLoad();
    QCOMPARE(s.box("txtLevel")->text(), QString("66"));
    QCOMPARE(s.state().Working.Level, 66);
    s.clickTab(6);
    QCOMPARE(s.slot(5).Level, 66);
}

// Each row starts on tab `from`, presses one key with its modifiers and names the tab reached, or
// 0 when the strip must not move.
void TestCharacterPage::ctrlTabSteps_data()
{
    // clang-format off
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("to");  // 0: the strip stays

    QTest::newRow("Ctrl+Tab on the last tab wraps to the first") << 16 << int(Qt::Key_Tab)
                                                                  << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+Tab on tab 3 goes to tab 4") << 3 << int(Qt::Key_Tab)
                                                     << Qt::KeyboardModifiers(Qt::ControlModifier) << 4;
    QTest::newRow("Ctrl+Shift+Tab is ignored")
        << 3 << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << 0;
    QTest::newRow("Ctrl+Alt+Tab is ignored")
        << 3 << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << 0;
    // clang-format on
}

// The key goes through the window handle, so the window must be active and the strip focused; the
// level 88 typed before the key tells whether the step stored the record it left.
void TestCharacterPage::ctrlTabSteps()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, to);

    Session s;
    QVERIFY(QTest::qWaitForWindowActive(&s.frm));
    s.load();
    s.clickTab(from);
    retype(s.box("txtLevel"), "88");
    s.strip()->setFocus();
    QVERIFY(s.strip()->hasFocus());

    // Through the window, as the platform delivers it, to the focused strip.
    QTest::keyClick(s.frm.windowHandle(), Qt::Key(key), modifiers);

    // When the strip stays, the 88 must remain only in Working and slot `from` must still hold its
    // sample.
    if (to == 0) {
        QCOMPARE(s.strip()->selectedIndex(), from);
        QCOMPARE(s.slot(from), sampleRecord(from));
        QCOMPARE(s.state().Working.Level, 88);
    } else {
        QCOMPARE(s.strip()->selectedIndex(), to);
        QCOMPARE(s.state().SelectedCharacter, to);
        QCOMPARE(s.slot(from), edited(from, [](CharacterRecord& r) { r.Level = 88; }));
        QCOMPARE(s.state().Working, sampleRecord(to));
        QCOMPARE(s.box("txtLevel")->text(), QString::number(sampleRecord(to).Level));
    }
}

// Each edit is applied to slot 1's sample and the map lists only the controls it affects;
// experience shows as ExpHigh * 65536 plus ExpLow read unsigned, so 0x98 and 0x967F give 152 *
// 65536 + 38527 = 9999999.
void TestCharacterPage::fillShowsRecord_data()
{
    // clang-format off
    using Shown = QMap<QString, QString>;
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Shown>("shown");

    QTest::newRow("words show signed")
        << Edit([](CharacterRecord& r) { r.HPL = -1; r.HPR = -32768; r.MPL = 32767; r.MPR = 0; })
        << Shown{{"txtHPL", "-1"}, {"txtHPR", "-32768"}, {"txtMPL", "32767"}, {"txtMPR", "0"}};
    QTest::newRow("experience at its top")
        << Edit([](CharacterRecord& r) { r.ExpLow = -1; r.ExpHigh = 0xFF; }) << Shown{{"txtExp", "16777215"}};
    QTest::newRow("experience word with its top bit set counts unsigned")
        << Edit([](CharacterRecord& r) { r.ExpLow = -32768; r.ExpHigh = 0; }) << Shown{{"txtExp", "32768"}};
    QTest::newRow("experience 9999999")
        << Edit([](CharacterRecord& r) { r.ExpLow = static_cast<std::int16_t>(0x967F); r.ExpHigh = 0x98; }) << Shown{{"txtExp", "9999999"}};
    QTest::newRow("bytes show unsigned")
        << Edit([](CharacterRecord& r) { r.Level = 255; r.Vigor = 255; r.Speed = 0; r.Stamina = 128; r.MPower = 99; })
        << Shown{{"txtLevel", "255"}, {"txtVigor", "255"}, {"txtSpeed", "0"}, {"txtStamina", "128"}, {"txtMPower", "99"}};
    // Ids with no list entry show the "255-Nothing" entry, while a face above 20 leaves the face
    // box with no entry at all.
    QTest::newRow("ids without an entry show Nothing, a face above 20 shows none")
        << Edit([](CharacterRecord& r) {
               r.Face = 21;
               r.Commands[2] = 40;
               r.LHand = 163;
               r.Helmet = 0;
               r.Armor = 163;
               r.Relic1 = 163;
           })
        << Shown{{"cboFace", "(none)"}, {"cboSkill(2)", "255-Nothing"}, {"cboLHand", "255-Nothing"},
                 {"cboHelmet", "255-Nothing"}, {"cboArmor", "255-Nothing"}, {"cboRelic_1", "255-Nothing"}};
    QTest::newRow("ids just outside each run show Nothing")
        << Edit([](CharacterRecord& r) {
               r.Face = 255;
               r.Commands = {30, 255, 29, 0};
               r.RHand = 105;
               r.Helmet = 132;
               r.Armor = 131;
               r.Relic1 = 175;
               r.Relic2 = 231;
           })
        << Shown{{"cboFace", "(none)"}, {"cboSkill(0)", "255-Nothing"}, {"cboSkill(1)", "255-Nothing"},
                 {"cboSkill(2)", "29-Magitek"}, {"cboSkill(3)", "0-Fight"}, {"cboRHand", "255-Nothing"},
                 {"cboHelmet", "255-Nothing"}, {"cboArmor", "255-Nothing"}, {"cboRelic_1", "255-Nothing"},
                 {"cboRelic_2", "255-Nothing"}};
    QTest::newRow("first and last id of each run")
        << Edit([](CharacterRecord& r) {
               r.Face = 20;
               r.LHand = 0;
               r.RHand = 104;
               r.Helmet = 131;
               r.Armor = 162;
               r.Relic1 = 176;
               r.Relic2 = 230;
           })
        << Shown{{"cboFace", "20-Ghost"}, {"cboLHand", "0-Dirk"}, {"cboRHand", "104-Force Shld"},
                 {"cboHelmet", "131-Titanium"}, {"cboArmor", "162-Snow Muffler"}, {"cboRelic_1", "176-Goggles"},
                 {"cboRelic_2", "230-Sprint Shoes"}};
    // Float is ticked only when StatusB is a whole 0xFF; 0x80 and 0xFE both leave it unticked.
    QTest::newRow("StatusB 0x80 leaves Float unticked")
        << Edit([](CharacterRecord& r) { r.StatusB = 0x80; }) << Shown{{"chkFloat", "unchecked"}};
    QTest::newRow("StatusB 0xFE leaves Float unticked")
        << Edit([](CharacterRecord& r) { r.StatusB = 0xFE; }) << Shown{{"chkFloat", "unchecked"}};
    QTest::newRow("StatusB 0xFF ticks Float")
        << Edit([](CharacterRecord& r) { r.StatusB = 0xFF; }) << Shown{{"chkFloat", "checked"}};
    // The first blank ends the shown name, so the letters after it stay in the record but not in
    // the box.
    QTest::newRow("a blank inside the name hides the rest")
        << Edit([](CharacterRecord& r) { r.Name = {0x93, 0x9E, 0xFF, 0xAB, 0x9A, 0xFF}; })
        << Shown{{"txtName", "Te"}};
    QTest::newRow("six letters fill the name")
        << Edit([](CharacterRecord& r) { r.Name = {0x8A, 0x9E, 0x9F, 0xA4, 0x9A, 0xB5}; })
        << Shown{{"txtName", "Kefka1"}};
    // Bytes the letter table lacks show as the character of the same code: 0x20 a space, 0x2E a
    // dot, 0xE9 an é.
    QTest::newRow("bytes outside the letter table show as themselves")
        << Edit([](CharacterRecord& r) { r.Name = {0x82, 0x20, 0x2E, 0xE9, 0xFF, 0xFF}; })
        << Shown{{"txtName", QString::fromUtf8("C .\u00e9")}};
    QTest::newRow("a name of blanks shows an empty box")
        << Edit([](CharacterRecord& r) { r.Name = nameBytes({}); }) << Shown{{"txtName", ""}};
    // clang-format on
}

// Slot 1 is shown right after the load, so its controls carry the edited record.
void TestCharacterPage::fillShowsRecord()
{
    using Shown = QMap<QString, QString>;
    QFETCH(Edit, edit);
    QFETCH(Shown, shown);

    CharacterSlots records = sampleSlots();
    edit(records[0]);
    Session s(records);
    s.load();

    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        QCOMPARE(shownBy(s.control<QWidget>(it.key())), it.value());
    // Leaving and returning stores Working and refills the page; both must keep bytes the controls
    // cannot show, such as a face of 21 or letters after a blank, and the page must look the same.
    const QMap<QString, QString> page = s.page();
    // What the controls cannot show stays in the record, through leaving and coming back.
    QCOMPARE(s.state().Working, records[0]);
    s.clickTab(2);
    s.clickTab(1);
    QCOMPARE(s.slot(1), records[0]);
    QCOMPARE(s.state().Working, records[0]);
    QCOMPARE(s.page(), page);
}

// `after` is the box's text once typing ends; the rows expect a one-byte box to rewrite its text
// only when the number lies outside 0 to 255 (255.4 and -0.4 are rewritten, 254.5 is kept), and
// every number to round half to even, so 2.5 stores 2 and 3.5 stores 4.
void TestCharacterPage::textBoxStores_data()
{
    // clang-format off
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");  // the box's text once typing is done
    QTest::addColumn<Edit>("edit");

    const auto row = [](const char* name, const char* box, const QString& typed, const QString& after, Edit edit) {
        QTest::newRow(name) << QString(box) << typed << after << edit;
    };
    row("level 7", "txtLevel", "7", "7", [](CharacterRecord& r) { r.Level = 7; });
    row("empty level stores 0", "txtLevel", "", "", [](CharacterRecord& r) { r.Level = 0; });
    row("level with trailing letter", "txtLevel", "9x", "9x", [](CharacterRecord& r) { r.Level = 9; });
    row("negative level stores 0", "txtLevel", "-1", "-1", [](CharacterRecord& r) { r.Level = 0; });
    row("HP 9999", "txtHPL", "9999", "9999", [](CharacterRecord& r) { r.HPL = 0x270F; });
    row("HP -1 stores 0xFFFF", "txtHPL", "-1", "-1", [](CharacterRecord& r) { r.HPL = -1; });
    row("HP with exponent", "txtHPR", "1e2", "1e2", [](CharacterRecord& r) { r.HPR = 100; });
    row("HP in hexadecimal", "txtHPR", "&H7F", "&H7F", [](CharacterRecord& r) { r.HPR = 127; });
    row("MP above the word stores 32767", "txtMPL", "9e9", "9e9", [](CharacterRecord& r) { r.MPL = 32767; });
    row("MP below the word stores -32768", "txtMPR", "-9e9", "-9e9", [](CharacterRecord& r) { r.MPR = -32768; });
    row("MP not a number stores 0", "txtMPL", "abc", "abc", [](CharacterRecord& r) { r.MPL = 0; });
    row("a half rounds to even, down", "txtMPR", "2.5", "2.5", [](CharacterRecord& r) { r.MPR = 2; });
    row("a half rounds to even, up", "txtMPR", "3.5", "3.5", [](CharacterRecord& r) { r.MPR = 4; });
    // Experience splits into a high byte and a low word: 65536 gives ExpHigh 1 and ExpLow 0, and
    // 40000 = 0x9C40 lands in the word as a negative int16.
    row("experience 65536", "txtExp", "65536", "65536", [](CharacterRecord& r) { r.ExpHigh = 1; r.ExpLow = 0; });
    row("experience 9999999", "txtExp", "9999999", "9999999",
        [](CharacterRecord& r) { r.ExpHigh = 0x98; r.ExpLow = static_cast<std::int16_t>(0x967F); });
    row("experience 40000 fills the word's top bit", "txtExp", "40000", "40000",
        [](CharacterRecord& r) { r.ExpHigh = 0; r.ExpLow = static_cast<std::int16_t>(0x9C40); });
    row("empty experience", "txtExp", "", "", [](CharacterRecord& r) { r.ExpHigh = 0; r.ExpLow = 0; });
    row("negative experience stores 0", "txtExp", "-1", "-1", [](CharacterRecord& r) { r.ExpHigh = 0; r.ExpLow = 0; });
    // Experience is clamped to 0..16777215, so 2e7 and an overflowing 1e999 both store 0xFF and
    // 0xFFFF.
    row("experience above 24 bits stores the top", "txtExp", "2e7", "2e7",
        [](CharacterRecord& r) { r.ExpHigh = 0xFF; r.ExpLow = -1; });
    row("experience beyond a double stores the top", "txtExp", "1e999", "1e999",
        [](CharacterRecord& r) { r.ExpHigh = 0xFF; r.ExpLow = -1; });
    row("experience below a double stores 0", "txtExp", "-1e999", "-1e999",
        [](CharacterRecord& r) { r.ExpHigh = 0; r.ExpLow = 0; });
    row("vigor 300 becomes 255", "txtVigor", "300", "255", [](CharacterRecord& r) { r.Vigor = 255; });
    row("vigor -5 becomes 0", "txtVigor", "-5", "0", [](CharacterRecord& r) { r.Vigor = 0; });
    row("vigor 254.5 stays and stores 254", "txtVigor", "254.5", "254.5", [](CharacterRecord& r) { r.Vigor = 254; });
    row("vigor 255.4 becomes 255", "txtVigor", "255.4", "255", [](CharacterRecord& r) { r.Vigor = 255; });
    row("speed abc stays and stores 0", "txtSpeed", "abc", "abc", [](CharacterRecord& r) { r.Speed = 0; });
    row("stamina beyond a double becomes 255", "txtStamina", "1e999", "255",
        [](CharacterRecord& r) { r.Stamina = 255; });
    row("m. power 3.5 stays and stores 4", "txtMPower", "3.5", "3.5", [](CharacterRecord& r) { r.MPower = 4; });
    row("m. power -0.4 becomes 0", "txtMPower", "-0.4", "0", [](CharacterRecord& r) { r.MPower = 0; });
    row("name Terra", "txtName", "Terra", "Terra",
        [](CharacterRecord& r) { r.Name = {0x93, 0x9E, 0xAB, 0xAB, 0x9A, 0xFF}; });
    row("empty name stores six blanks", "txtName", "", "", [](CharacterRecord& r) { r.Name = nameBytes({}); });
    row("a space inside a name stores a blank", "txtName", "A b", "A b",
        [](CharacterRecord& r) { r.Name = nameBytes({0x80, 0xFF, 0x9B}); });
    row("marks of the table", "txtName", "Cid!?", "Cid!?",
        [](CharacterRecord& r) { r.Name = nameBytes({0x82, 0xA2, 0x9D, 0xBE, 0xBF}); });
    row("more marks of the table", "txtName", "R2/D:", "R2/D:",
        [](CharacterRecord& r) { r.Name = nameBytes({0x91, 0xB6, 0xC0, 0x83, 0xC1}); });
    row("characters outside the table store their code", "txtName", QString::fromUtf8("Zo\u00e9.-"),
        QString::fromUtf8("Zo\u00e9.-"), [](CharacterRecord& r) { r.Name = nameBytes({0x99, 0xA8, 0xE9, 0x2E, 0x2D}); });
    // The name box takes at most six characters, so the seventh key is refused and the stored name
    // has no blank.
    row("a seventh letter is refused", "txtName", "Celes12", "Celes1",
        [](CharacterRecord& r) { r.Name = {0x82, 0x9E, 0xA5, 0x9E, 0xAC, 0xB5}; });
    // clang-format on
}

// Typing changes Working only; slot 1 must still hold its sample, since nothing has left the tab.
void TestCharacterPage::textBoxStores()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(Edit, edit);

    Session s;
    s.load();
    LimitedLineEdit* field = s.box(box);
    QVERIFY(field);
    retype(field, typed);

    QCOMPARE(field->text(), after);
    QCOMPARE(s.state().Working, edited(1, edit));
    QCOMPARE(s.slot(1), sampleRecord(1));
}

// Slot 1's commands are 1, 6, 40, 16, and 40 has no entry; a pick in any command box rewrites all
// four from the boxes, so the 40 shown as 255-Nothing becomes 255.
void TestCharacterPage::listPickStores_data()
{
    // clang-format off
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<Edit>("edit");

    const auto row = [](const char* name, const char* combo, const char* entry, Edit edit) {
        QTest::newRow(name) << QString(combo) << QString(entry) << edit;
    };
    // Slot 1 holds the commands 1, 6, 40, 16 here.
    row("a command pick rewrites all four, an unknown one as 255", "cboSkill(0)", "1-Items",
        [](CharacterRecord& r) { r.Commands = {1, 6, 255, 16}; });
    row("a pick in the last command box", "cboSkill(3)", "255-Nothing",
        [](CharacterRecord& r) { r.Commands = {1, 6, 255, 255}; });
    row("a pick in the box of the unknown command", "cboSkill(2)", "29-Magitek",
        [](CharacterRecord& r) { r.Commands = {1, 6, 29, 16}; });
    row("face 20-Ghost", "cboFace", "20-Ghost", [](CharacterRecord& r) { r.Face = 20; });
    row("face 0-Terra", "cboFace", "0-Terra", [](CharacterRecord& r) { r.Face = 0; });
    row("face 18-Terra", "cboFace", "18-Terra", [](CharacterRecord& r) { r.Face = 18; });
    row("left hand", "cboLHand", "104-Force Shld", [](CharacterRecord& r) { r.LHand = 104; });
    row("right hand takes the left hand's id", "cboRHand", "1-MithrilKnife", [](CharacterRecord& r) { r.RHand = 1; });
    row("right hand nothing", "cboRHand", "255-Nothing", [](CharacterRecord& r) { r.RHand = 255; });
    row("helmet", "cboHelmet", "131-Titanium", [](CharacterRecord& r) { r.Helmet = 131; });
    row("armor", "cboArmor", "132-LeatherArmor", [](CharacterRecord& r) { r.Armor = 132; });
    row("relic 1", "cboRelic_1", "230-Sprint Shoes", [](CharacterRecord& r) { r.Relic1 = 230; });
    row("relic 2 Goggles", "cboRelic_2", "176-Goggles", [](CharacterRecord& r) { r.Relic2 = 176; });
    row("relic 2 nothing", "cboRelic_2", "255-Nothing", [](CharacterRecord& r) { r.Relic2 = 255; });
    // clang-format on
}

// Replaces slot 1's commands before the window is made, so the file holds the id without an entry.
void TestCharacterPage::listPickStores()
{
    QFETCH(QString, combo);
    QFETCH(QString, entry);
    QFETCH(Edit, edit);

    CharacterSlots records = sampleSlots();
    records[0].Commands = {1, 6, 40, 16};
    Session s(records);
    s.load();
    ClickCombo* box = s.combo(combo);
    QVERIFY(box);
    pick(box, entry);

    CharacterRecord expected = records[0];
    edit(expected);
    QCOMPARE(s.state().Working, expected);
    QCOMPARE(s.slot(1), records[0]);
}

// Slot 1 starts with StatusB 0x80 (Float unticked) and slot 2 with 0xFF; each click writes a whole
// byte rather than a bit, 0xFF or 0 for Float.
void TestCharacterPage::checkBoxesSetWholeBytes()
{
    CharacterSlots records = sampleSlots();
    records[1].StatusB = 0xFF;
    Session s(records);
    s.load();
    auto* floating = s.control<QCheckBox>("chkFloat");
    auto* noAilments = s.control<QCheckBox>("Check1");
    QVERIFY(floating && noAilments);
    const auto working = [](Edit edit) { return edited(1, edit); };

    QTest::mouseClick(floating, Qt::LeftButton);
    QCOMPARE(s.state().Working, working([](CharacterRecord& r) { r.StatusB = 0xFF; }));
    QTest::mouseClick(floating, Qt::LeftButton);
    QCOMPARE(s.state().Working, working([](CharacterRecord& r) { r.StatusB = 0; }));

    // Ticking No Ailmnts zeroes both StatusA and StatusB; unticking restores neither.
    QTest::mouseClick(noAilments, Qt::LeftButton);
    QVERIFY(noAilments->isChecked());
    QCOMPARE(s.state().Working, working([](CharacterRecord& r) {
                 r.StatusB = 0;
                 r.StatusA = 0;
             }));
    QTest::mouseClick(noAilments, Qt::LeftButton);
    QVERIFY(!noAilments->isChecked());
    QCOMPARE(s.state().Working.StatusA, 0);  // unticking gives nothing back

    // The selection shows Float from the record but leaves No Ailmnts as the user left it.
    QTest::mouseClick(noAilments, Qt::LeftButton);
    // Leaving slot 1 stores the zeroed bytes; the refill ticks Float from slot 2's 0xFF but leaves
    // No Ailmnts ticked, and slot 2's record is unchanged.
    s.clickTab(2);
    QVERIFY(noAilments->isChecked());
    QVERIFY(floating->isChecked());
    QCOMPARE(s.state().Working, records[1]);
    QCOMPARE(s.slot(1), working([](CharacterRecord& r) {
                 r.StatusB = 0;
                 r.StatusA = 0;
             }));
    QTest::mouseClick(noAilments, Qt::LeftButton);  // unticking touches no byte
    QCOMPARE(s.state().Working, records[1]);
}

// Slot 1 holds values the page cannot show and is left unedited, so its bytes must reach the file
// unchanged; edits on slot 2 are stored by leaving it, those on slot 3 by the save itself.
void TestCharacterPage::typedValuesReachTheFile()
{
    // Slot 1 holds what the page cannot show; it is shown first and left without edits.
    CharacterSlots records = sampleSlots();
    records[0].Face = 21;
    records[0].Name = {0x93, 0x9E, 0xFF, 0xAB, 0x9A, 0xFF};
    records[0].Commands[2] = 40;
    records[0].Relic1 = 163;
    records[0].HPL = -1;
    Session s(records);
    s.load();
    QVERIFY(s.errors.isEmpty());

    s.clickTab(2);
    retype(s.box("txtLevel"), "45");
    retype(s.box("txtVigor"), "300");
    s.clickTab(3);
    retype(s.box("txtHPL"), "-1");
    retype(s.box("txtName"), "Mog");
    retype(s.box("txtExp"), "65536");
    pick(s.combo("cboRelic_2"), "255-Nothing");
    s.save();  // slot 3 is still shown: the save stores it
    QVERIFY(s.errors.isEmpty());

    const QByteArray file = s.fileData();
    const QByteArray before = s.original();
    QCOMPARE(file.size(), before.size());
    // Reads one byte of a record at a field offset within it, as the file holds it.
    const auto at = [&file](int slot, int field) {
        return static_cast<std::uint8_t>(file[slotStart(slot) + field]);
    };
    // Offset 7 holds the level and 25 the vigor; the vigor typed as 300 is stored as 255.
    QCOMPARE(at(2, 7), 45);
    QCOMPARE(at(2, 25), 255);
    // The name takes offsets 1..6, "Mog" then blanks; the HP word takes 8..9; experience takes
    // 16..18, low word first, so 65536 gives 00 00 01.
    QCOMPARE(file.mid(slotStart(3) + 1, 6), QByteArray::fromHex("8CA8A0FFFFFF"));
    QCOMPARE(file.mid(slotStart(3) + 8, 2), QByteArray::fromHex("FFFF"));
    QCOMPARE(file.mid(slotStart(3) + 16, 3), QByteArray::fromHex("000001"));
    QCOMPARE(at(3, 35), 255);

    CharacterSlots expected = records;
    expected[1].Level = 45;
    expected[1].Vigor = 255;
    expected[2].HPL = -1;
    expected[2].Name = nameBytes({0x8C, 0xA8, 0xA0});
    expected[2].ExpHigh = 1;
    expected[2].ExpLow = 0;
    expected[2].Relic2 = 255;
    // Every record must match the expected bytes, and the byte after each record must keep its
    // generated value.
    for (int k = 1; k <= 16; ++k) {
        QCOMPARE(file.mid(slotStart(k), RecordBytes), recordBytes(expected[static_cast<std::size_t>(k - 1)]));
        QCOMPARE(file[slotStart(k) + RecordBytes], before[slotStart(k) + RecordBytes]);
    }
    // The save's reload leaves the page as it was.
    QCOMPARE(s.state().SelectedCharacter, 3);
    QCOMPARE(s.state().Working, expected[2]);
    QCOMPARE(s.state().Slots, expected);
    QCOMPARE(s.box("txtName")->text(), QString("Mog"));
}

// Runs each private slot as a test, each `_data` function supplying its test's rows.
QTEST_MAIN(TestCharacterPage)
#include "test_character_page.moc"
