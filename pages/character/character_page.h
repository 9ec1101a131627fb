#pragma once
// The character page: selection of the 16 characters and the handlers of its controls.
// It finds its controls in the window by their object names.

#include <QObject>
#include <memory>

#include "pages/character/editor_state.h"

class QWidget;

namespace tessaril {

class CharacterPage : public QObject {
    Q_OBJECT
public:
    explicit CharacterPage(QWidget* window);
    ~CharacterPage() override;
    CharacterPage(const CharacterPage&) = delete;
    CharacterPage& operator=(const CharacterPage&) = delete;

    const EditorState& state() const { return m_state; }
    EditorState& state() { return m_state; }

    // A file was read: replaces the slots, sets JustLoaded and SelectedCharacter and
    // runs the selection for the strip's selected tab.
    void showLoaded(const CharacterSlots& slots);
    // Save: Working into its slot (when a character is selected).
    void storeWorking();
    // The reload after a save: new slots, page untouched.
    void replaceSlots(const CharacterSlots& slots);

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
    struct Controls;
    std::unique_ptr<Controls> m_controls;
    EditorState m_state;
};

}  // namespace tessaril
