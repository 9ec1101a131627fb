#include "shell/editor_layout.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocument>
#include <algorithm>

#include "document/layout.h"
#include "widgets/click_combo.h"
#include "widgets/field_text.h"
#include "widgets/fonts.h"
#include "widgets/limited_line_edit.h"
#include "widgets/pictures.h"
#include "widgets/twips.h"
#include "widgets/wrapping_option.h"

namespace tessaril::editor_layout {

namespace {

using catalogues::Catalogue;

ControlRow page(const QString& name, Twips rect)
{
    return {.kind = Kind::Page, .name = name, .rect = rect};
}

ControlRow frame(const QString& name, const QString& parent, Twips rect, const QString& caption)
{
    return {.kind = Kind::Frame, .name = name, .parent = parent, .rect = rect, .caption = caption};
}

ControlRow label(const QString& name, const QString& parent, Twips rect, const QString& caption)
{
    return {.kind = Kind::Label, .name = name, .parent = parent, .rect = rect, .caption = caption};
}

ControlRow text(const QString& name, const QString& parent, Twips rect, int limit, const QString& speak)
{
    return {.kind = Kind::Text, .name = name, .parent = parent, .rect = rect, .limit = limit, .speak = speak};
}

ControlRow combo(const QString& name, const QString& parent, Twips rect, const Catalogue& list,
                 const QString& speak)
{
    return {.kind = Kind::Combo, .name = name, .parent = parent, .rect = rect, .speak = speak, .list = &list};
}

ControlRow check(const QString& name, const QString& parent, Twips rect, const QString& caption,
                 const QString& speak = {})
{
    return {.kind = Kind::Check,
            .name = name,
            .parent = parent,
            .rect = rect,
            .caption = caption,
            .speak = speak};
}

ControlRow option(const QString& name, const QString& parent, Twips rect, const QString& caption,
                  const QString& speak)
{
    return {.kind = Kind::Option,
            .name = name,
            .parent = parent,
            .rect = rect,
            .caption = caption,
            .speak = speak};
}

// A line from (0, y) to (width, y).
ControlRow line(const QString& name, const QString& parent, int y, int width)
{
    return {.kind = Kind::Line, .name = name, .parent = parent, .rect = {0, y, width, TwipsPerPixel}};
}

ControlRow strip(const QString& name, Twips rect, TabStrip::Placement placement, const QStringList& tabs,
                 int (*tabImage)(int), const QString& speak)
{
    return {.kind = Kind::Strip,
            .name = name,
            .rect = rect,
            .speak = speak,
            .placement = placement,
            .tabs = tabs,
            .tabImage = tabImage};
}

QString indexed(const char* array, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

// The Airship page's help text, line breaks included; the apostrophe is an acute accent.
const char* const AirshipHelp = "How to get the Airship\n"
                                "======================\n"
                                "\n"
                                "* Go to the Overworld map\n"
                                "\n"
                                "* Place your chracter on a \n"
                                "  landable tile\n"
                                "\n"
                                "* If it doesn\u00B4t  work, please\n"
                                "  let me know.\n";

// What each grant's tip adds: a grant is written again by every save until it is undone.
QString everySave(const QString& what, const QString& until)
{
    return what + " Applied at every save, to whichever file is loaded, until " + until + ".";
}
const QString Unticked = "this box is unticked";
const QString Unchanged = "\"Don\u00B4t change anything\" is chosen again";

const QColor ItemsPanelBlue(21, 28, 142);
const QColor ItemsTitleViolet(137, 106, 227);

// The window's own children: the pages and the three tab strips.
void addPagesAndStrips(std::vector<ControlRow>& c)
{
    using P = TabStrip::Placement;
    // The window's own children in creation order (the image list and the open dialog are not
    // controls here). Each page lies in front of its strip, each strip's first page in front of
    // the strip's other pages.
    c.push_back(page("picOptions2(0)", {6360, 4080, 3855, 2055}));
    c.push_back(page("picOptions1(0)", {6360, 240, 3855, 2775}));
    c.push_back(page("picOptions", {360, 1200, 5535, 4935}));
    c.back().font = fonts::CharacterPage;
    c.push_back(strip(
        "tbsOptions", {120, 120, 5895, 6135}, P::TopRows, FromAscii(catalogues::CharacterNames),
        +[](int tab) { return std::min(tab, 15); }, "Characters"));
    c.back().band = 1200 - 120;  // the rows end where the character page begins
    c.push_back(page("picOptions1(1)", {6360, 240, 3855, 2775}));
    c.push_back(page("picOptions1(2)", {6360, 240, 3855, 2775}));
    c.back().font = fonts::ItemsPage;
    c.back().picture = pictures::ItemsBackground;
    c.push_back(page("picOptions1(3)", {6360, 240, 3855, 2895}));
    c.push_back(strip(
        "tbsOptions1", {6240, 120, 4095, 3375}, P::Bottom, {"Airship", "Misc.", "Items", "Spells"},
        +[](int) { return 17; }, "Party pages"));
    c.push_back(page("picOptions2(1)", {6360, 4080, 3855, 2055}));
    c.push_back(page("picOptions2(2)", {6360, 4080, 3855, 2055}));
    c.push_back(strip(
        "tbsOptions2", {6240, 3720, 4095, 2535}, P::Top, {"Battle C", "Battle E", "Other"},
        +[](int) { return 19; }, "Battle and other pages"));
}

// The character page.
void addCharacterPage(std::vector<ControlRow>& c)
{
    const QString ch = "picOptions";
    c.push_back(label("Label1(0)", ch, {0, 0, 600, 210}, "Name:"));
    c.push_back(text("txtName", ch, {600, 0, 855, 255}, int(layout::record::NameLength), "Name"));
    c.push_back(label("Label1(1)", ch, {1800, 0, 600, 210}, "Level:"));
    c.push_back(text("txtLevel", ch, {2400, 0, 495, 255}, 2, "Level"));
    c.push_back(label("Label1(2)", ch, {3240, 0, 600, 210}, "Face:"));
    c.push_back(combo("cboFace", ch, {3840, 0, 1575, 330}, catalogues::Portraits, "Face"));
    c.push_back(line("Line1(0)", ch, 480, 5400));
    c.push_back(label("Label1(3)", ch, {0, 720, 360, 210}, "HP:"));
    c.back().tip = "Hit points: current (left box) and maximum (right box)";
    c.push_back(text("txtHPL", ch, {360, 720, 615, 255}, 4, "HP (left)"));
    c.back().tip = "Current hit points";
    c.push_back(text("txtHPR", ch, {1080, 720, 615, 255}, 4, "HP (right)"));
    c.back().tip = "Maximum hit points";
    c.push_back(label("Label1(4)", ch, {2040, 720, 360, 210}, "MP:"));
    c.back().tip = "Magic points: current (left box) and maximum (right box)";
    c.push_back(text("txtMPL", ch, {2400, 720, 615, 255}, 4, "MP (left)"));
    c.back().tip = "Current magic points";
    c.push_back(text("txtMPR", ch, {3120, 720, 615, 255}, 4, "MP (right)"));
    c.back().tip = "Maximum magic points";
    c.push_back(label("Label1(5)", ch, {4080, 720, 480, 210}, "Exp:"));
    c.push_back(text("txtExp", ch, {4560, 720, 855, 255}, 7, "Experience"));
    c.push_back(line("Line1(1)", ch, 1200, 5400));
    c.push_back(label("Label1(6)", ch, {0, 1440, 720, 210}, "Skill #1:"));
    c.push_back(combo("cboSkill(0)", ch, {720, 1440, 1215, 330}, catalogues::Commands, "Skill #1"));
    c.push_back(label("Label1(7)", ch, {2280, 1440, 720, 210}, "Skill #2:"));
    c.push_back(combo("cboSkill(1)", ch, {3000, 1440, 1215, 330}, catalogues::Commands, "Skill #2"));
    c.push_back(check("chkFloat", ch, {4440, 1440, 735, 255}, "Float"));
    c.back().tip = "Ticked: the second status byte of the character shown is set to 255, Float "
                   "included. Unticked: that byte is set to 0.";
    c.push_back(label("Label1(8)", ch, {0, 1920, 720, 210}, "Skill #3:"));
    c.push_back(combo("cboSkill(2)", ch, {720, 1920, 1215, 330}, catalogues::Commands, "Skill #3"));
    c.push_back(label("Label1(9)", ch, {2280, 1920, 720, 210}, "Skill #4:"));
    c.push_back(combo("cboSkill(3)", ch, {3000, 1920, 1215, 330}, catalogues::Commands, "Skill #4"));
    c.push_back(check("Check1", ch, {4440, 1920, 1095, 255}, "No Ailmnts", "No Ailments"));
    c.back().tip = "No ailments: ticking it clears the first status byte of the character shown, "
                   "curing the ailments it holds. Unticking brings nothing back; to cure another "
                   "character, untick and tick it again.";
    c.push_back(line("Line1(2)", ch, 2520, 5400));
    c.push_back(label("Label1(10)", ch, {0, 2760, 480, 210}, "Vigor:"));
    c.push_back(text("txtVigor", ch, {480, 2760, 495, 255}, 0, "Vigor"));
    c.push_back(label("Label1(12)", ch, {1200, 2760, 600, 210}, "Speed:"));
    c.push_back(text("txtSpeed", ch, {1800, 2760, 495, 255}, 0, "Speed"));
    c.push_back(label("Label1(11)", ch, {2520, 2760, 720, 210}, "Stamina:"));
    c.push_back(text("txtStamina", ch, {3240, 2760, 495, 255}, 0, "Stamina"));
    c.push_back(label("Label1(13)", ch, {3960, 2760, 840, 210}, "M. Power:"));
    c.push_back(text("txtMPower", ch, {4800, 2760, 495, 255}, 0, "Magic Power"));
    c.push_back(line("Line1(3)", ch, 3240, 5400));
    c.push_back(label("Label1(14)", ch, {0, 3480, 720, 210}, "L Hand:"));
    c.push_back(combo("cboLHand", ch, {720, 3480, 1815, 330}, catalogues::Weapons, "Left Hand"));
    c.push_back(label("Label1(17)", ch, {3000, 3480, 600, 210}, "Armor:"));
    c.push_back(combo("cboArmor", ch, {3600, 3480, 1815, 330}, catalogues::Armors, "Armor"));
    c.push_back(label("Label1(15)", ch, {0, 3960, 720, 210}, "R Hand:"));
    c.push_back(combo("cboRHand", ch, {720, 3960, 1815, 330}, catalogues::Weapons, "Right Hand"));
    c.push_back(label("Label1(18)", ch, {3000, 3960, 600, 210}, "Relic 1:"));
    c.push_back(combo("cboRelic_1", ch, {3600, 3960, 1815, 330}, catalogues::Relics, "Relic 1"));
    c.push_back(label("Label1(16)", ch, {0, 4440, 720, 210}, "Helmet:"));
    c.push_back(combo("cboHelmet", ch, {720, 4440, 1815, 330}, catalogues::Helmets, "Helmet"));
    c.push_back(label("Label1(19)", ch, {3000, 4440, 600, 210}, "Relic 2:"));
    c.push_back(combo("cboRelic_2", ch, {3600, 4440, 1815, 330}, catalogues::Relics, "Relic 2"));
}

// The Airship page: its help text and the airship grant.
void addAirshipPage(std::vector<ControlRow>& c)
{
    c.push_back(frame("Frame1", "picOptions1(0)", {0, 0, 3855, 2775}, "Airship"));
    c.push_back({.kind = Kind::HelpText,
                 .name = "txtAirshipMessage",
                 .parent = "Frame1",
                 .rect = {120, 360, 2175, 2295},
                 .caption = QString::fromUtf8(AirshipHelp),
                 .speak = "How to get the Airship"});
    c.push_back(option("optAirship(0)", "Frame1", {2520, 360, 1215, 735}, "Don\u00B4t change anything",
                       "Leave the airship as it is"));
    c.back().selected = true;
    c.back().tip = "Saves leave the airship as the file has it.";
    c.push_back(
        option("optAirship(1)", "Frame1", {2520, 1200, 1215, 495}, "Activate Airship", "Activate Airship"));
    c.back().tip = everySave("Switches the airship on and puts it where the party stands in the "
                             "state: make the state standing on a landable tile of the overworld "
                             "map.",
                             Unchanged);
    c.push_back(option("optAirship(2)", "Frame1", {2520, 1920, 1215, 495}, "Deactivate Airship",
                       "Deactivate Airship"));
    c.back().tip = everySave("Switches the airship off and clears its landing spot.", Unchanged);
}

// The Misc. page: money, steps, play time and the skill-set grants.
void addMiscPage(std::vector<ControlRow>& c)
{
    c.push_back(frame("Frame2", "picOptions1(1)", {0, 0, 3855, 2775}, "Misc. Editing"));
    c.push_back(label("Label1(20)", "Frame2", {240, 360, 720, 210}, "Money:"));
    c.push_back(text("txtMoney", "Frame2", {960, 360, 2655, 315}, 7, "Money"));
    c.push_back(label("Label1(21)", "Frame2", {240, 840, 720, 210}, "Steps:"));
    c.push_back(text("txtSteps", "Frame2", {960, 840, 2655, 315}, 7, "Steps"));
    c.push_back(label("Label1(22)", "Frame2", {240, 1320, 720, 210}, "Time:"));
    c.push_back(text("txtHours", "Frame2", {960, 1320, 615, 315}, 2, "Hours"));
    c.push_back(text("txtMinutes", "Frame2", {1680, 1320, 615, 315}, 2, "Minutes"));
    c.push_back(text("txtSeconds", "Frame2", {2400, 1320, 615, 315}, 2, "Seconds"));
    c.push_back(check("chkBlitz", "Frame2", {240, 1920, 975, 255}, "All Blitzs", "All Blitzes"));
    c.back().tip = everySave("Marks every Blitz as learnt.", Unticked);
    c.push_back(check("chkEspers", "Frame2", {1440, 1920, 1095, 255}, "All Espers"));
    c.back().tip = everySave("Gives the party every Esper.", Unticked);
    c.push_back(check("chkRages", "Frame2", {2640, 1920, 1095, 255}, "All Rages"));
    c.back().tip = everySave("Marks every Rage as learnt.", Unticked);
    c.push_back(check("chkDances", "Frame2", {240, 2280, 1095, 255}, "All Dances"));
    c.back().tip = everySave("Marks every Dance as learnt.", Unticked);
    c.push_back(check("chkLores", "Frame2", {1440, 2280, 1095, 255}, "All Lores"));
    c.back().tip = everySave("Marks every Lore as learnt.", Unticked);
    c.push_back(check("chkSwdTechs", "Frame2", {2640, 2280, 1095, 255}, "All Swd T.", "All Sword Techs"));
    c.back().tip = everySave("Marks every Sword Tech as learnt.", Unticked);
}

// The Items page: captions in white on the page's picture; one group of seven options.
void addItemsPage(std::vector<ControlRow>& c)
{
    const QString it = "picOptions1(2)";
    const auto caption = [&](const QString& name, Twips rect, const QString& text, const QString& tip = {}) {
        c.push_back(label(name, it, rect, text));
        c.back().font = fonts::SmallCaption;
        c.back().foreground = Qt::white;
        c.back().tip = tip;
    };
    const auto itemOption = [&](int index, Twips rect, const QString& speak, QColor background,
                                const QString& tip) {
        c.push_back(option(indexed("optItems", index), it, rect, {}, speak));
        c.back().background = background;
        c.back().tip = tip;
    };
    const QString clearTip = everySave("Empties the inventory.", Unchanged);
    caption("lblClearout", {1320, 120, 1425, 165}, "Clear out Item List", clearTip);
    itemOption(6, {960, 120, 255, 210}, "Clear out Item List", ItemsTitleViolet, clearTip);
    caption("Label1(29)", {3360, 120, 345, 165}, "Qty");
    c.push_back({.kind = Kind::Image,
                 .name = "imgPoint",
                 .parent = it,
                 .rect = {120, 600, 240, 240},
                 .picture = pictures::PointingHand});
    // clang-format off
    const char* const itemCaptions[6] = {
        "Have 99 of all Items",  "Have 99 of all Weapons & Tools",
        "Have 99 of all Hlmts & Shlds & Armrs", "Have 99 of all Relics",
        "Have 99 of all Normal Items", "Don\u00B4t change anything"};
    // clang-format on
    // clang-format off
    const char* const itemSpeech[6] = {
        "Have 99 of all Items", "Have 99 of all Weapons and Tools",
        "Have 99 of all Helmets, Shields and Armors", "Have 99 of all Relics",
        "Have 99 of all Normal Items", "Leave the items as they are"};
    // clang-format on
    // clang-format off
    const QString itemTips[6] = {
        everySave("Fills every inventory slot with a different item, 99 of each.", Unchanged),
        everySave("Empties the inventory, then puts in 99 of every weapon and tool.", Unchanged),
        everySave("Empties the inventory, then puts in 99 of every helmet, shield and armour.",
                  Unchanged),
        everySave("Empties the inventory, then puts in 99 of every relic.", Unchanged),
        everySave("Empties the inventory, then puts in 99 of every normal item.", Unchanged),
        "Saves leave the inventory as the file has it."};
    // clang-format on
    const int itemWidths[6] = {2730, 2805, 2850, 2775, 2850, 2775};
    for (const int i : {5, 0, 1, 2, 3, 4}) {
        const int top = i == 5 ? 600 : 960 + 360 * i;
        itemOption(i, {480, top, 255, 210}, itemSpeech[i], ItemsPanelBlue, itemTips[i]);
        c.back().selected = i == 5;
        caption(indexed("lblItems", i), {840, top, itemWidths[i], 165}, itemCaptions[i], itemTips[i]);
    }
}

// The Spells page: one grant of all spells per character.
void addSpellsPage(std::vector<ControlRow>& c)
{
    c.push_back(frame("Frame3", "picOptions1(3)", {0, 0, 3855, 2775}, "Spell Editor"));
    const char* const spellNames[] = {"Terra", "Locke",  "Cyan", "Shadw",  "Edgar", "Sabin",
                                      "Celes", "Strago", "Relm", "Setzer", "Mog",   "Gau"};
    static_assert(std::size(spellNames) == layout::SpellTable.count);
    constexpr int perColumn = int(layout::SpellTable.count) / 2;
    for (int i = 0; i < int(layout::SpellTable.count); ++i) {
        const int left = i < perColumn ? 240 : 2040;
        const int top = 360 + 360 * (i % perColumn);
        c.push_back(check(indexed("chkSpells", i), "Frame3", {left, top, i == 3 ? 1695 : 1575, 255},
                          QStringLiteral("All Spells / %1").arg(QLatin1String(spellNames[i]))));
        const QString who = FromAscii(catalogues::CharacterNames[std::size_t(i)]);  // rows follow the slots
        c.back().tip = everySave(QStringLiteral("Teaches %1 every spell.").arg(who), Unticked);
    }
}

// The Battle C page: hit points, magic points and timer of the four party members in battle.
void addBattleCharactersPage(std::vector<ControlRow>& c)
{
    c.push_back(frame("Frame4", "picOptions2(0)", {0, 120, 3855, 1935}, "Your Status in Battle"));
    const int rowLabels[][4] = {{23, 24, 25, 26}, {27, 28, 30, 31}, {32, 33, 34, 35}, {36, 37, 38, 39}};
    static_assert(std::size(rowLabels) == layout::BattleHP.count);
    for (int i = 0; i < int(layout::BattleHP.count); ++i) {
        const int top = 360 + 360 * i;
        const QString chr = QStringLiteral("Chr #%1").arg(i + 1);
        c.push_back(label(indexed("Label1", rowLabels[i][0]), "Frame4", {120, top, 525, 210}, chr));
        c.back().font = fonts::RowCaption;
        c.push_back(label(indexed("Label1", rowLabels[i][1]), "Frame4", {840, top, 240, 210}, "HP:"));
        c.push_back(text(indexed("txtBHP", i), "Frame4", {1200, top, 495, 255}, 4, "HP of " + chr));
        c.push_back(label(indexed("Label1", rowLabels[i][2]), "Frame4", {1920, top, 255, 210}, "MP:"));
        c.push_back(text(indexed("txtBMP", i), "Frame4", {2280, top, 495, 255}, 4, "MP of " + chr));
        const QString timerTip = "Battle timer of " + chr + ", 0 to 255; a larger number becomes 255";
        c.push_back(label(indexed("Label1", rowLabels[i][3]), "Frame4", {3000, top, 315, 210}, "Tmr:"));
        c.back().tip = timerTip;
        c.push_back(text(indexed("txtBTime", i), "Frame4", {3360, top, 375, 255}, 0, "Tmr of " + chr));
        c.back().tip = timerTip;
    }
}

// The Battle E page: hit points of six enemies, in two columns of three.
void addBattleEnemiesPage(std::vector<ControlRow>& c)
{
    c.push_back(frame("Frame5", "picOptions2(1)", {0, 120, 3855, 1935}, "Enemies' Status"));
    constexpr int perColumn = int(layout::EnemyHP.count) / 2;
    for (int i = 0; i < int(layout::EnemyHP.count); ++i) {
        const int left = i < perColumn ? 360 : 2040;
        const int top = 480 + 480 * (i % perColumn);
        const QString hp = QStringLiteral("HP #%1").arg(i + 1);
        c.push_back(label(indexed("Label1", 40 + i), "Frame5", {left, top, 465, 210}, hp + ":"));
        c.push_back(text(indexed("txtEHP", i), "Frame5", {left + 600, top, 735, 255}, 4, hp));
    }
}

// The Other page: clothes, "Coarl", rare items and morph power.
void addOtherPage(std::vector<ControlRow>& c)
{
    c.push_back(frame("Frame6", "picOptions2(2)", {0, 120, 3855, 1935}, "Other Stuff"));
    c.push_back(label("Label1(46)", "Frame6", {240, 360, 1200, 210}, "Locke Clothes:"));
    c.push_back(combo("cboLocke", "Frame6", {1440, 360, 1335, 330}, catalogues::Clothes, "Locke Clothes"));
    const QString coarlTip = "Coarl: one byte of the game's state, 0 to 255; a larger number becomes 255";
    c.push_back(label("Label1(47)", "Frame6", {240, 960, 600, 210}, "Coarl:"));
    c.back().tip = coarlTip;
    c.push_back(text("txtCoarl", "Frame6", {840, 960, 495, 255}, 0, "Coarl"));
    c.back().tip = coarlTip;
    c.push_back(check("chkSItems", "Frame6", {1800, 960, 1815, 255}, "Have all Rare Items"));
    c.back().tip = everySave("Gives the party every rare item.", Unticked);
    const QString morphTip = "Morph power in a battle in progress, at most two digits";
    c.push_back(label("Label1(48)", "Frame6", {240, 1440, 1680, 210}, "Morph Power (Battle):"));
    c.back().tip = morphTip;
    c.push_back(text("txtMorph", "Frame6", {1920, 1440, 615, 255}, 2, "Morph Power (Battle)"));
    c.back().tip = morphTip;
}

std::vector<ControlRow> describeWindow()
{
    std::vector<ControlRow> c;
    addPagesAndStrips(c);
    addCharacterPage(c);
    addAirshipPage(c);
    addMiscPage(c);
    addItemsPage(c);
    addSpellsPage(c);
    addBattleCharactersPage(c);
    addBattleEnemiesPage(c);
    addOtherPage(c);
    return c;
}

QWidget* create(const ControlRow& row, QWidget* parent)
{
    switch (row.kind) {
    case Kind::Page: {
        auto* page = new QWidget(parent);
        page->setAutoFillBackground(true);  // a page hides the pages behind it
        if (row.picture) {
            QPalette palette = page->palette();
            palette.setBrush(QPalette::Window, QBrush(row.picture()));
            page->setPalette(palette);
        }
        return page;
    }
    case Kind::Frame: return new QGroupBox(row.caption, parent);
    case Kind::Label: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);  // "&" is a character, never an access key
        label->setText(row.caption);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case Kind::Text: return new LimitedLineEdit(row.limit, parent);
    case Kind::HelpText: {
        auto* help = new QPlainTextEdit(parent);
        help->setPlainText(row.caption);
        help->setReadOnly(true);
        // The separator line is a few pixels wider than the box in this font: it is cut at the
        // edge rather than wrapped onto a line of its own.
        help->setLineWrapMode(QPlainTextEdit::NoWrap);
        help->document()->setDocumentMargin(2);
        help->setTabChangesFocus(true);
        help->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        help->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return help;
    }
    case Kind::Combo: {
        auto* box = new ClickCombo(parent);
        box->fill(*row.list);
        return box;
    }
    case Kind::Check: return new QCheckBox(row.caption, parent);
    case Kind::Option: return new WrappingOption(row.caption, parent);
    case Kind::Line: {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setLineWidth(1);
        return line;
    }
    case Kind::Image: {
        auto* image = new QLabel(parent);
        image->setPixmap(row.picture());
        return image;
    }
    case Kind::Strip: {
        std::vector<TabStrip::Tab> tabs;
        for (int k = 1; k <= row.tabs.size(); ++k)
            tabs.push_back({row.tabs[k - 1], pictures::TabIcon(row.tabImage(k))});
        auto* strip = new TabStrip(row.placement, std::move(tabs), parent);
        if (row.band > 0)
            strip->setBandHeight(px(row.band));
        return strip;
    }
    }
    return nullptr;
}

bool editable(Kind kind)
{
    switch (kind) {
    case Kind::Text:
    case Kind::HelpText:
    case Kind::Combo:
    case Kind::Check:
    case Kind::Option:
    case Kind::Strip: return true;
    default: return false;
    }
}

// A caption that this desktop's fonts draw a few pixels wider than the design's keeps its last
// characters: the control grows to the right into free space, never over a neighbour or out of
// its container.
void growIntoFreeSpace(QWidget* control)
{
    const int wanted = control->sizeHint().width();
    if (wanted <= control->width())
        return;
    const QRect own = control->geometry();
    int limit = control->parentWidget()->contentsRect().right() + 1;
    for (QObject* object : control->parentWidget()->children()) {
        auto* sibling = qobject_cast<QWidget*>(object);
        if (!sibling || sibling == control)
            continue;
        const QRect other = sibling->geometry();
        const bool sameBand = other.top() <= own.bottom() && other.bottom() >= own.top();
        if (sameBand && other.left() > own.left())
            limit = std::min(limit, other.left());
    }
    control->resize(std::clamp(limit - own.left(), own.width(), wanted), own.height());
}

}  // namespace

const std::vector<ControlRow>& Controls()
{
    static const std::vector<ControlRow> controls = describeWindow();
    return controls;
}

const QStringList& FocusOrder()
{
    static const QStringList order = [] {
        QStringList o{"tbsOptions", "txtName", "txtLevel", "cboFace", "txtHPL",
                      "txtHPR",     "txtMPL",  "txtMPR",   "txtExp"};
        for (int i = 0; i < int(layout::record::CommandCount); ++i)
            o << indexed("cboSkill", i);
        o << "chkFloat"
          << "Check1"
          << "txtVigor"
          << "txtSpeed"
          << "txtStamina"
          << "txtMPower"
          << "cboLHand"
          << "cboRHand"
          << "cboHelmet"
          << "cboArmor"
          << "cboRelic_1"
          << "cboRelic_2"
          << "tbsOptions1"
          << "txtAirshipMessage";
        for (int i = 0; i < 3; ++i)
            o << indexed("optAirship", i);
        o << "txtMoney"
          << "txtSteps"
          << "txtHours"
          << "txtMinutes"
          << "txtSeconds"
          << "chkBlitz"
          << "chkDances"
          << "chkEspers"
          << "chkLores"
          << "chkRages"
          << "chkSwdTechs";
        for (const int i : {0, 1, 2, 3, 4, 6, 5})
            o << indexed("optItems", i);
        o << "tbsOptions2";
        for (const int i : {6, 11, 10, 9, 8, 7, 5, 4, 3, 2, 1, 0})
            o << indexed("chkSpells", i);
        for (int i = 0; i < int(layout::BattleHP.count); ++i)
            o << indexed("txtBHP", i) << indexed("txtBMP", i) << indexed("txtBTime", i);
        for (int i = 0; i < int(layout::EnemyHP.count); ++i)
            o << indexed("txtEHP", i);
        o << "cboLocke"
          << "txtCoarl"
          << "chkSItems"
          << "txtMorph";
        return o;
    }();
    return order;
}

void Build(QWidget* client)
{
    QHash<QString, QWidget*> built;
    std::vector<QWidget*> windowChildren;
    for (const ControlRow& row : Controls()) {
        QWidget* parent = row.parent.isEmpty() ? client : built.value(row.parent);
        Q_ASSERT_X(parent, "editor_layout::Build", "a container must come before its contents");
        QWidget* control = create(row, parent);
        control->setObjectName(row.name);
        control->setGeometry(twipsRect(row.rect.left, row.rect.top, row.rect.width, row.rect.height));
        if (row.font)
            control->setFont(row.font());
        if (row.background.isValid() || row.foreground.isValid()) {
            QPalette palette = control->palette();
            if (row.background.isValid()) {
                // Buttons fill with their Button role by default; the colour is the control's
                // background, not its face.
                palette.setColor(QPalette::Window, row.background);
                control->setBackgroundRole(QPalette::Window);
                control->setAutoFillBackground(true);
            }
            if (row.foreground.isValid())
                palette.setColor(QPalette::WindowText, row.foreground);
            control->setPalette(palette);
        }
        if (editable(row.kind))
            control->setAccessibleName(row.speak.isEmpty() ? row.caption : row.speak);
        if (!row.tip.isEmpty()) {
            // As rich text, so that a long tip wraps instead of running across the screen.
            control->setToolTip(QStringLiteral("<p>%1</p>").arg(row.tip.toHtmlEscaped()));
            control->setAccessibleDescription(row.tip);
        }
        built.insert(row.name, control);
        if (parent == client)
            windowChildren.push_back(control);
    }

    for (const ControlRow& row : Controls()) {
        if (row.kind == Kind::Label || row.kind == Kind::Check)
            growIntoFreeSpace(built.value(row.name));
        // Selected once the whole group exists, so that the group is one Tab stop at its choice.
        if (row.selected)
            qobject_cast<QRadioButton*>(built.value(row.name))->setChecked(true);
    }

    // Qt stacks later siblings on top; lowering each in creation order puts the first in front.
    for (QWidget* child : windowChildren)
        child->lower();

    QWidget* previous = nullptr;
    for (const QString& name : FocusOrder()) {
        QWidget* next = built.value(name);
        Q_ASSERT_X(next, "editor_layout::Build", "every control of the focus order exists");
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

}  // namespace tessaril::editor_layout
