#pragma once
// The controls of the seven party-wide pages, as their rows build them, and the grant each row
// of the Items page stands for.

#include <QWidget>
#include <array>
#include <cstddef>
#include <vector>

#include "document/grants.h"
#include "document/layout.h"
#include "widgets/form.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace tessaril {

class ClickCombo;
class LimitedLineEdit;

// The inventory grant of each option button of the Items page, by the index of optItems.
// clang-format off
inline constexpr std::array<ItemChoice, 7> ItemRowChoices{
    ItemChoice::AllItems,   ItemChoice::WeaponsAndTools, ItemChoice::HelmetsShieldsArmours,
    ItemChoice::Relics,     ItemChoice::NormalItems,     ItemChoice::Unchanged,
    ItemChoice::ClearOut};
// clang-format on

// The row of a choice on the Items page.
constexpr int ItemRow(ItemChoice choice)
{
    for (std::size_t row = 0; row < ItemRowChoices.size(); ++row)
        if (ItemRowChoices[row] == choice)
            return static_cast<int>(row);
    return -1;
}

// "Clear out Item List" sits on the page's title bar: it has a label of its own (lblClearout),
// and the pointer never marks it.
inline constexpr int ClearOutRow = ItemRow(ItemChoice::ClearOut);
static_assert(std::size_t(ClearOutRow) == ItemRowChoices.size() - 1, "lblItems: one for every row before it");

struct AirshipControls {
    QPlainTextEdit* txtAirshipMessage;
    std::array<QRadioButton*, 3> optAirship;  // leave, activate, deactivate
    std::vector<QWidget*> focusOrder() const;
};

struct MiscControls {
    LimitedLineEdit* txtMoney;
    LimitedLineEdit* txtSteps;
    LimitedLineEdit* txtHours;
    LimitedLineEdit* txtMinutes;
    LimitedLineEdit* txtSeconds;
    QCheckBox* chkBlitz;
    QCheckBox* chkEspers;
    QCheckBox* chkRages;
    QCheckBox* chkDances;
    QCheckBox* chkLores;
    QCheckBox* chkSwdTechs;
    std::vector<QWidget*> focusOrder() const;
};

struct ItemsControls {
    std::array<QRadioButton*, ItemRowChoices.size()> optItems;
    std::array<QLabel*, ClearOutRow> lblItems;
    QLabel* lblClearout;
    QLabel* imgPoint;  // the pointer that marks the chosen row
    std::vector<QWidget*> focusOrder() const;
};

struct SpellsControls {
    std::array<QCheckBox*, layout::SpellTable.count> chkSpells;  // by character slot
    std::vector<QWidget*> focusOrder() const;
};

struct BattleCharactersControls {
    std::array<LimitedLineEdit*, layout::BattleHP.count> txtBHP;
    std::array<LimitedLineEdit*, layout::BattleMP.count> txtBMP;
    std::array<LimitedLineEdit*, layout::BattleTimer.count> txtBTime;
    std::vector<QWidget*> focusOrder() const;
};

struct BattleEnemiesControls {
    std::array<LimitedLineEdit*, layout::EnemyHP.count> txtEHP;
    std::vector<QWidget*> focusOrder() const;
};

struct OtherControls {
    ClickCombo* cboLocke;
    LimitedLineEdit* txtCoarl;
    QCheckBox* chkSItems;
    LimitedLineEdit* txtMorph;
    std::vector<QWidget*> focusOrder() const;
};

// Each builds its page's controls onto `page` (the design's picOptions1(0..3), picOptions2(0..2)).
AirshipControls BuildAirshipRows(QWidget* page);
MiscControls BuildMiscRows(QWidget* page);
ItemsControls BuildItemsRows(QWidget* page);
SpellsControls BuildSpellsRows(QWidget* page);
BattleCharactersControls BuildBattleCharactersRows(QWidget* page);
BattleEnemiesControls BuildBattleEnemiesRows(QWidget* page);
OtherControls BuildOtherRows(QWidget* page);

// The pointer of the Items page as laid out, beside the row chosen at start; every placement
// puts it back at this Left.
inline constexpr Twips PointerPlace{120, 600, 240, 240};

}  // namespace tessaril
