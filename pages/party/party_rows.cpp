/*
 * Lays out the controls of the party pages. Each Build*Rows function places controls onto its page
 * through Form, giving each one a name, a rectangle in twips, a caption, screen-reader text and a
 * tip. It returns the struct of controls that PartyPages later reads and drives. Every page but
 * Items puts its rows inside a titled frame that fills the page, while Items places its rows on
 * the page directly. The tip of each grant control is built by everySave. The focusOrder methods
 * give each page's Tab order, which on several pages differs from the order in which the controls
 * were built.
 */
#include "pages/party/party_rows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "widgets/click_combo.h"
#include "widgets/field_text.h"
#include "widgets/fonts.h"
#include "widgets/limited_line_edit.h"
#include "widgets/pictures.h"
#include "widgets/wrapping_option.h"

namespace tessaril {

namespace {

using catalogues::CharacterNames;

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
    // For example, everySave("Marks every Blitz as learnt.", Unticked) gives "Marks every Blitz as
    // learnt. Applied at every save, to whichever file is loaded, until this box is unticked."
    return what + " Applied at every save, to whichever file is loaded, until " + until + ".";
}
// The two endings: Unticked for check boxes, Unchanged for option groups, whose grant ends when
// the "Don´t change anything" row is chosen.
const QString Unticked = "this box is unticked";
const QString Unchanged = "\"Don\u00B4t change anything\" is chosen again";

// Row backgrounds on the Items page: blue behind the grant rows, violet behind the clear-out
// option on the title bar.
const QColor ItemsPanelBlue(21, 28, 142);
const QColor ItemsTitleViolet(137, 106, 227);

// The frame that fills the page; the page's rows go into it.
const Twips FramePage{0, 0, 3855, 2775};         // the pages of the upper strip
// The lower strip's frames start 120 twips down and are 1935 tall against 2775, leaving the top of
// the page free.
const Twips FrameBelowTabs{0, 120, 3855, 1935};  // the pages of the lower strip

}  // namespace

AirshipControls BuildAirshipRows(QWidget* page)
{
    AirshipControls c;
    // The outer Form builds only the frame; the inner Form places the rows inside the frame.
    Form outer(page);
    Form form(outer.frame("Frame1", FramePage, "Airship"));
    c.txtAirshipMessage = form.helpText("txtAirshipMessage", {120, 360, 2175, 2295},
                                        QString::fromUtf8(AirshipHelp), "How to get the Airship");
    // Selected at start, so a save leaves the airship alone until another row is chosen.
    c.optAirship[0] = form.option("optAirship(0)", {2520, 360, 1215, 735}, "Don\u00B4t change anything",
                                  "Leave the airship as it is",
                                  {.tip = "Saves leave the airship as the file has it.", .selected = true});
    // PartyPages::grants reads index 1 as Activate and index 2 as Deactivate, so the indices must
    // stay in this order.
    c.optAirship[1] =
        form.option("optAirship(1)", {2520, 1200, 1215, 495}, "Activate Airship", "Activate Airship",
                    {.tip = everySave("Switches the airship on and puts it where the party stands "
                                      "in the state: make the state standing on a landable tile "
                                      "of the overworld map.",
                                      Unchanged)});
    c.optAirship[2] =
        form.option("optAirship(2)", {2520, 1920, 1215, 495}, "Deactivate Airship", "Deactivate Airship",
                    {.tip = everySave("Switches the airship off and clears its landing spot.", Unchanged)});
    return c;
}

MiscControls BuildMiscRows(QWidget* page)
{
    MiscControls c;
    Form outer(page);
    Form form(outer.frame("Frame2", FramePage, "Misc. Editing"));
    form.label("Label1(20)", {240, 360, 720, 210}, "Money:");
    c.txtMoney = form.text("txtMoney", {960, 360, 2655, 315}, 7, "Money");
    form.label("Label1(21)", {240, 840, 720, 210}, "Steps:");
    c.txtSteps = form.text("txtSteps", {960, 840, 2655, 315}, 7, "Steps");
    form.label("Label1(22)", {240, 1320, 720, 210}, "Time:");
    c.txtHours = form.text("txtHours", {960, 1320, 615, 315}, 2, "Hours");
    c.txtMinutes = form.text("txtMinutes", {1680, 1320, 615, 315}, 2, "Minutes");
    c.txtSeconds = form.text("txtSeconds", {2400, 1320, 615, 315}, 2, "Seconds");
    // Blitz and Sword Techs give a spoken name written out in full beside their short captions.
    c.chkBlitz = form.check("chkBlitz", {240, 1920, 975, 255}, "All Blitzs", "All Blitzes",
                            {.tip = everySave("Marks every Blitz as learnt.", Unticked)});
    c.chkEspers = form.check("chkEspers", {1440, 1920, 1095, 255}, "All Espers", {},
                             {.tip = everySave("Gives the party every Esper.", Unticked)});
    c.chkRages = form.check("chkRages", {2640, 1920, 1095, 255}, "All Rages", {},
                            {.tip = everySave("Marks every Rage as learnt.", Unticked)});
    c.chkDances = form.check("chkDances", {240, 2280, 1095, 255}, "All Dances", {},
                             {.tip = everySave("Marks every Dance as learnt.", Unticked)});
    c.chkLores = form.check("chkLores", {1440, 2280, 1095, 255}, "All Lores", {},
                            {.tip = everySave("Marks every Lore as learnt.", Unticked)});
    c.chkSwdTechs = form.check("chkSwdTechs", {2640, 2280, 1095, 255}, "All Swd T.", "All Sword Techs",
                               {.tip = everySave("Marks every Sword Tech as learnt.", Unticked)});
    return c;
}

ItemsControls BuildItemsRows(QWidget* page)
{
    ItemsControls c;
    Form form(page);
    // Small white captions, to stand out on the coloured backgrounds of the Items page.
    const auto caption = [&](const QString& name, Twips rect, const QString& text, const QString& tip = {}) {
        return form.label(name, rect, text,
                          {.tip = tip, .font = fonts::SmallCaption, .foreground = Qt::white});
    };
    const QString clearTip = everySave("Empties the inventory.", Unchanged);
    // The clear-out option has no text of its own; this label, to its right on the title bar,
    // carries the caption, and the option shares its tip.
    c.lblClearout = caption("lblClearout", {1320, 120, 1425, 165}, "Clear out Item List", clearTip);
    // The clear-out option is violet, the title bar's colour, while the grant rows below use the
    // panel blue.
    c.optItems[ClearOutRow] =
        form.option(Indexed("optItems", ClearOutRow), {960, 120, 255, 210}, {}, "Clear out Item List",
                    {.tip = clearTip, .background = ItemsTitleViolet});
    caption("Label1(29)", {3360, 120, 345, 165}, "Qty");
    // The pointer starts at PointerPlace; PartyPages moves it as rows are chosen.
    c.imgPoint = form.image("imgPoint", PointerPlace, pictures::PointingHand());

    // The rows below the title bar, from the top: the grant the row chooses, its Top, the
    // caption's width, the caption, what a screen reader says, and what the grant does.
    struct Row {
        ItemChoice choice;
        // Top in twips, shared by the option and its caption.
        int top;
        int width;
        const char* caption;
        const char* speech;
        const char* grant;  // nothing for the row that leaves the inventory alone
    };
    // clang-format off
    const Row rows[] = {
        {ItemChoice::Unchanged,              600, 2775, "Don\u00B4t change anything",
         "Leave the items as they are", nullptr},
        {ItemChoice::AllItems,               960, 2730, "Have 99 of all Items",
         "Have 99 of all Items", "Fills every inventory slot with a different item, 99 of each."},
        {ItemChoice::WeaponsAndTools,       1320, 2805, "Have 99 of all Weapons & Tools",
         "Have 99 of all Weapons and Tools", "Empties the inventory, then puts in 99 of every weapon and tool."},
        {ItemChoice::HelmetsShieldsArmours, 1680, 2850, "Have 99 of all Hlmts & Shlds & Armrs",
         "Have 99 of all Helmets, Shields and Armors",
         "Empties the inventory, then puts in 99 of every helmet, shield and armour."},
        {ItemChoice::Relics,                2040, 2775, "Have 99 of all Relics",
         "Have 99 of all Relics", "Empties the inventory, then puts in 99 of every relic."},
        {ItemChoice::NormalItems,           2400, 2850, "Have 99 of all Normal Items",
         "Have 99 of all Normal Items", "Empties the inventory, then puts in 99 of every normal item."},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Only the Unchanged row has no grant, so its tip says saves leave the inventory alone
        // instead of going through everySave.
        const QString tip = row.grant ? everySave(row.grant, Unchanged)
                                      : QStringLiteral("Saves leave the inventory as the file has it.");
        // ItemRow maps a choice to its slot, so a row's option and caption share an index, which
        // lblItems_MouseMove and grants rely on.
        const int index = ItemRow(row.choice);
        c.optItems[std::size_t(index)] = form.option(
            Indexed("optItems", index), {480, row.top, 255, 210}, {}, row.speech,
            {.tip = tip, .background = ItemsPanelBlue, .selected = row.choice == ItemChoice::Unchanged});
        c.lblItems[std::size_t(index)] =
            caption(Indexed("lblItems", index), {840, row.top, row.width, 165}, row.caption, tip);
    }
    return c;
}

SpellsControls BuildSpellsRows(QWidget* page)
{
    SpellsControls c;
    Form outer(page);
    Form form(outer.frame("Frame3", FramePage, "Spell Editor"));
    // The short captions shown on the boxes; the tips name the character from CharacterNames
    // instead.
    const char* const spellNames[] = {"Terra", "Locke",  "Cyan", "Shadw",  "Edgar", "Sabin",
                                      "Celes", "Strago", "Relm", "Setzer", "Mog",   "Gau"};
    // Keeps the captions in step with the spell table: a different count fails to compile.
    static_assert(std::size(spellNames) == layout::SpellTable.count);
    // Half the boxes per column. With twelve names that is six, so i = 7 goes to the right column
    // at left 2040 and top 360 + 360 * 1 = 720.
    constexpr int perColumn = int(layout::SpellTable.count) / 2;
    for (int i = 0; i < int(layout::SpellTable.count); ++i) {
        const int left = i < perColumn ? 240 : 2040;
        const int top = 360 + 360 * (i % perColumn);
        const QString who = FromAscii(CharacterNames[std::size_t(i)]);  // rows follow the slots
        c.chkSpells[std::size_t(i)] =
            form.check(Indexed("chkSpells", i), {left, top, i == 3 ? 1695 : 1575, 255},
                       QStringLiteral("All Spells / %1").arg(QLatin1String(spellNames[i])), {},
                       {.tip = everySave(QStringLiteral("Teaches %1 every spell.").arg(who), Unticked)});
    }
    return c;
}

BattleCharactersControls BuildBattleCharactersRows(QWidget* page)
{
    BattleCharactersControls c;
    Form outer(page);
    Form form(outer.frame("Frame4", FrameBelowTabs, "Your Status in Battle"));
    // These numbers go only into the labels' names. Row 2 skips 29, which the Items page already
    // uses for its Qty caption.
    const int rowLabels[][4] = {{23, 24, 25, 26}, {27, 28, 30, 31}, {32, 33, 34, 35}, {36, 37, 38, 39}};
    // One row of label numbers for each character's battle HP, or the build fails.
    static_assert(std::size(rowLabels) == layout::BattleHP.count);
    for (std::size_t i = 0; i < layout::BattleHP.count; ++i) {
        // Rows are 360 twips apart: the third row, i = 2, sits at Top 1080.
        const int top = 360 + 360 * int(i);
        const QString chr = QStringLiteral("Chr #%1").arg(i + 1);
        const int* label = rowLabels[i];
        form.label(Indexed("Label1", label[0]), {120, top, 525, 210}, chr, {.font = fonts::RowCaption});
        form.label(Indexed("Label1", label[1]), {840, top, 240, 210}, "HP:");
        c.txtBHP[i] = form.text(Indexed("txtBHP", int(i)), {1200, top, 495, 255}, 4, "HP of " + chr);
        form.label(Indexed("Label1", label[2]), {1920, top, 255, 210}, "MP:");
        c.txtBMP[i] = form.text(Indexed("txtBMP", int(i)), {2280, top, 495, 255}, 4, "MP of " + chr);
        const QString timerTip = "Battle timer of " + chr + ", 0 to 255; a larger number becomes 255";
        form.label(Indexed("Label1", label[3]), {3000, top, 315, 210}, "Tmr:", {.tip = timerTip});
        c.txtBTime[i] = form.text(Indexed("txtBTime", int(i)), {3360, top, 375, 255}, 0, "Tmr of " + chr,
                                  {.tip = timerTip});
    }
    return c;
}

BattleEnemiesControls BuildBattleEnemiesRows(QWidget* page)
{
    BattleEnemiesControls c;
    Form outer(page);
    Form form(outer.frame("Frame5", FrameBelowTabs, "Enemies' Status"));
    // Two columns of three.
    constexpr int perColumn = int(layout::EnemyHP.count) / 2;
    for (int i = 0; i < int(layout::EnemyHP.count); ++i) {
        const int left = i < perColumn ? 360 : 2040;
        const int top = 480 + 480 * (i % perColumn);
        const QString hp = QStringLiteral("HP #%1").arg(i + 1);
        // These labels are named Label1(40) onward, after the numbers the Battle C page uses.
        form.label(Indexed("Label1", 40 + i), {left, top, 465, 210}, hp + ":");
        c.txtEHP[std::size_t(i)] = form.text(Indexed("txtEHP", i), {left + 600, top, 735, 255}, 4, hp);
    }
    return c;
}

OtherControls BuildOtherRows(QWidget* page)
{
    OtherControls c;
    Form outer(page);
    Form form(outer.frame("Frame6", FrameBelowTabs, "Other Stuff"));
    QLabel* clothes = form.label("Label1(46)", {240, 360, 1200, 210}, "Locke Clothes:");
    // The list comes from catalogues::Clothes; PartyPages::showLoaded picks an entry in it by id,
    // and lockeClothes reads the id back.
    c.cboLocke =
        form.combo("cboLocke", {1440, 360, 1335, 330}, catalogues::Clothes, "Locke Clothes", clothes);
    const QString coarlTip = "Coarl: one byte of the game's state, 0 to 255; a larger number becomes 255";
    form.label("Label1(47)", {240, 960, 600, 210}, "Coarl:", {.tip = coarlTip});
    c.txtCoarl = form.text("txtCoarl", {840, 960, 495, 255}, 0, "Coarl", {.tip = coarlTip});
    c.chkSItems = form.check("chkSItems", {1800, 960, 1815, 255}, "Have all Rare Items", {},
                             {.tip = everySave("Gives the party every rare item.", Unticked)});
    const QString morphTip = "Morph power in a battle in progress, at most two digits";
    form.label("Label1(48)", {240, 1440, 1680, 210}, "Morph Power (Battle):", {.tip = morphTip});
    c.txtMorph = form.text("txtMorph", {1920, 1440, 615, 255}, 2, "Morph Power (Battle)", {.tip = morphTip});
    return c;
}

// The help text comes first, then the three options from top to bottom.
std::vector<QWidget*> AirshipControls::focusOrder() const
{
    return {txtAirshipMessage, optAirship[0], optAirship[1], optAirship[2]};
}

std::vector<QWidget*> MiscControls::focusOrder() const
{
    // Down each column of check boxes in turn: Blitz and Dances on the left, then Espers and
    // Lores, then Rages and Sword Techs.
    return {txtMoney,  txtSteps,  txtHours, txtMinutes, txtSeconds, chkBlitz,
            chkDances, chkEspers, chkLores, chkRages,   chkSwdTechs};
}

std::vector<QWidget*> ItemsControls::focusOrder() const
{
    // The fills from the top, then the clear-out on the title bar, then the row chosen at start.
    std::vector<QWidget*> order;
    for (const ItemChoice choice :
         {ItemChoice::AllItems, ItemChoice::WeaponsAndTools, ItemChoice::HelmetsShieldsArmours,
          ItemChoice::Relics, ItemChoice::NormalItems, ItemChoice::ClearOut, ItemChoice::Unchanged})
        order.push_back(optItems[std::size_t(ItemRow(choice))]);
    return order;
}

std::vector<QWidget*> SpellsControls::focusOrder() const
{
    const auto& s = chkSpells;
    // Starts at the top of the right column, index 6, then climbs from the bottom of the right
    // column, index 11 up to 7, then from the bottom of the left column, index 5 up to 0.
    return {s[6], s[11], s[10], s[9], s[8], s[7], s[5], s[4], s[3], s[2], s[1], s[0]};
}

std::vector<QWidget*> BattleCharactersControls::focusOrder() const
{
    std::vector<QWidget*> order;
    // Across each character's row: HP, then MP, then timer, before going down to the next row.
    for (std::size_t i = 0; i < txtBHP.size(); ++i)
        order.insert(order.end(), {txtBHP[i], txtBMP[i], txtBTime[i]});
    return order;
}

std::vector<QWidget*> BattleEnemiesControls::focusOrder() const
{
    // In index order: down the left column, then down the right.
    return {txtEHP.begin(), txtEHP.end()};
}

std::vector<QWidget*> OtherControls::focusOrder() const
{
    // In reading order: the clothes list and Coarl, the rare-items box, then Morph Power.
    return {cboLocke, txtCoarl, chkSItems, txtMorph};
}

}  // namespace tessaril
