#pragma once
// The controls of the character page, as its rows build them.

#include <QWidget>
#include <array>
#include <vector>

#include "document/layout.h"

class QCheckBox;

namespace tessaril {

class ClickCombo;
class LimitedLineEdit;

struct CharacterControls {
    LimitedLineEdit* txtName;
    LimitedLineEdit* txtLevel;
    ClickCombo* cboFace;
    LimitedLineEdit* txtHPL;
    LimitedLineEdit* txtHPR;
    LimitedLineEdit* txtMPL;
    LimitedLineEdit* txtMPR;
    LimitedLineEdit* txtExp;
    std::array<ClickCombo*, layout::record::CommandCount> cboSkill;
    QCheckBox* chkFloat;
    QCheckBox* Check1;
    LimitedLineEdit* txtVigor;
    LimitedLineEdit* txtSpeed;
    LimitedLineEdit* txtStamina;
    LimitedLineEdit* txtMPower;
    ClickCombo* cboLHand;
    ClickCombo* cboRHand;
    ClickCombo* cboHelmet;
    ClickCombo* cboArmor;
    ClickCombo* cboRelic_1;
    ClickCombo* cboRelic_2;

    // The order in which the Tab key visits them.
    std::vector<QWidget*> focusOrder() const;
};

// Builds the page's controls onto `page` (the design's picOptions).
CharacterControls BuildCharacterRows(QWidget* page);

}  // namespace tessaril
