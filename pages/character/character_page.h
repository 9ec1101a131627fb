#pragma once
// The character page: selection of the 16 characters and the handlers of its controls.

#include <QObject>
#include <vector>

#include "pages/character/character_rows.h"
#include "pages/character/editor_state.h"

class QWidget;

namespace tessaril {

class TabStrip;

class CharacterPage : public QObject {
    Q_OBJECT
public:
    // Builds the page's controls onto `page`; the tab of `tbsOptions` picks the character shown.
    CharacterPage(TabStrip* tbsOptions, QWidget* page);
    CharacterPage(const CharacterPage&) = delete;
    CharacterPage& operator=(const CharacterPage&) = delete;

    // The page's controls in the order the Tab key visits them.
    std::vector<QWidget*> focusOrder() const;

    const EditorState& state() const { return m_state; }
    EditorState& state() { return m_state; }

    // A file was read: replaces the slots, sets JustLoaded and SelectedCharacter and
    // runs the selection for the strip's selected tab.
    void showLoaded(const CharacterSlots& slots);
    // Save: Working into its slot (when a character is selected).
    void storeWorking();
    // The reload after a save: new slots, page untouched.
    void replaceSlots(const CharacterSlots& slots);
    // The reload after a save that found another program's state: new slots, and the shown
    // character (its working copy too) filled again from them, on the same tab.
    void showReloaded(const CharacterSlots& slots);

    void tbsOptions_Click();
    void tbsOptions_KeyDown(int keyCode, int shift);
    void txtName_Change();
    void txtLevel_Change();
    void txtHPL_Change();
    void txtHPR_Change();
    void txtMPL_Change();
    void txtMPR_Change();
    void txtExp_Change();
    void txtVigor_Change();
    void txtSpeed_Change();
    void txtStamina_Change();
    void txtMPower_Change();
    void cboFace_Click();
    void cboSkill_Click(int index);
    void cboLHand_Click();
    void cboRHand_Click();
    void cboHelmet_Click();
    void cboArmor_Click();
    void cboRelic_1_Click();
    void cboRelic_2_Click();
    void Check1_Click();
    void chkFloat_Click();

private:
    TabStrip* m_tbsOptions;
    CharacterControls m_c;
    EditorState m_state;
};

}  // namespace tessaril
