#include "pages/character/character_page.h"

#include <QCheckBox>
#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <array>
#include <string>
#include <vector>

#include "document/game_text.h"
#include "document/layout.h"
#include "document/numeric.h"
#include "widgets/click_combo.h"
#include "widgets/field_text.h"
#include "widgets/limited_line_edit.h"
#include "widgets/tab_strip.h"

namespace tessaril {

namespace {

// The second status byte with every bit set, Float among them: what a ticked "Float" stores.
constexpr std::uint8_t EveryStatusB = 0xFF;

// What the name box shows of six name bytes: the decoded text up to its first code 0,
// which is what the game's blank 0xFF decodes to.
QString nameText(const std::array<std::uint8_t, layout::record::NameLength>& name)
{
    std::string text = DecodeGameText(std::vector<std::uint8_t>(name.begin(), name.end()));
    const auto end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return FromCodePage(text);
}

}  // namespace

CharacterPage::CharacterPage(TabStrip* tbsOptions, QWidget* page)
    : QObject(page),
      m_tbsOptions(tbsOptions),
      m_c(BuildCharacterRows(page))
{
    connect(m_tbsOptions, &TabStrip::click, this, &CharacterPage::tbsOptions_Click);
    connect(m_tbsOptions, &TabStrip::keyDown, this, &CharacterPage::tbsOptions_KeyDown);

    const auto change = [this](LimitedLineEdit* box, void (CharacterPage::*handler)()) {
        connect(box, &QLineEdit::textChanged, this, handler);
    };
    change(m_c.txtName, &CharacterPage::txtName_Change);
    change(m_c.txtLevel, &CharacterPage::txtLevel_Change);
    change(m_c.txtHPL, &CharacterPage::txtHPL_Change);
    change(m_c.txtHPR, &CharacterPage::txtHPR_Change);
    change(m_c.txtMPL, &CharacterPage::txtMPL_Change);
    change(m_c.txtMPR, &CharacterPage::txtMPR_Change);
    change(m_c.txtExp, &CharacterPage::txtExp_Change);
    change(m_c.txtVigor, &CharacterPage::txtVigor_Change);
    change(m_c.txtSpeed, &CharacterPage::txtSpeed_Change);
    change(m_c.txtStamina, &CharacterPage::txtStamina_Change);
    change(m_c.txtMPower, &CharacterPage::txtMPower_Change);

    const auto click = [this](ClickCombo* box, void (CharacterPage::*handler)()) {
        connect(box, &ClickCombo::click, this, handler);
    };
    click(m_c.cboFace, &CharacterPage::cboFace_Click);
    for (std::size_t i = 0; i < m_c.cboSkill.size(); ++i)
        connect(m_c.cboSkill[i], &ClickCombo::click, this,
                [this, i] { cboSkill_Click(static_cast<int>(i)); });
    click(m_c.cboLHand, &CharacterPage::cboLHand_Click);
    click(m_c.cboRHand, &CharacterPage::cboRHand_Click);
    click(m_c.cboHelmet, &CharacterPage::cboHelmet_Click);
    click(m_c.cboArmor, &CharacterPage::cboArmor_Click);
    click(m_c.cboRelic_1, &CharacterPage::cboRelic_1_Click);
    click(m_c.cboRelic_2, &CharacterPage::cboRelic_2_Click);

    // toggled: the state changed, by the user or by the program.
    connect(m_c.Check1, &QCheckBox::toggled, this, &CharacterPage::Check1_Click);
    connect(m_c.chkFloat, &QCheckBox::toggled, this, &CharacterPage::chkFloat_Click);
}

std::vector<QWidget*> CharacterPage::focusOrder() const
{
    return m_c.focusOrder();
}

void CharacterPage::showLoaded(const CharacterSlots& records)
{
    m_state.Slots = records;
    m_state.JustLoaded = true;
    m_state.SelectedCharacter = 1;
    tbsOptions_Click();
}

void CharacterPage::storeWorking()
{
    if (m_state.SelectedCharacter >= 1 && m_state.SelectedCharacter <= layout::SlotCount)
        m_state.slot(m_state.SelectedCharacter) = m_state.Working;
}

void CharacterPage::replaceSlots(const CharacterSlots& records)
{
    m_state.Slots = records;
}

void CharacterPage::showReloaded(const CharacterSlots& records)
{
    m_state.Slots = records;
    // The working copy is the old state's: it is not stored back over the new slots.
    m_state.JustLoaded = true;
    tbsOptions_Click();
}

void CharacterPage::tbsOptions_Click()
{
    if (m_state.SelectedCharacter == 0)
        return;
    if (!m_state.JustLoaded)
        m_state.slot(m_state.SelectedCharacter) = m_state.Working;
    m_state.SelectedCharacter = static_cast<std::uint8_t>(m_tbsOptions->selectedIndex());

    // Filling the controls runs their handlers, which write into Working; the record is
    // copied first so that what they write cannot leak into what is shown next, and the
    // copy then replaces Working whole.
    const CharacterRecord shown = m_state.slot(m_state.SelectedCharacter);
    const CharacterControls& c = m_c;
    c.txtName->setText(nameText(shown.Name));
    c.txtLevel->setText(FromUtf8(ByteToText(shown.Level)));
    c.cboFace->showId(shown.Face);
    c.txtHPL->setText(FromUtf8(WordToText(shown.HPL)));
    c.txtHPR->setText(FromUtf8(WordToText(shown.HPR)));
    c.txtMPL->setText(FromUtf8(WordToText(shown.MPL)));
    c.txtMPR->setText(FromUtf8(WordToText(shown.MPR)));
    c.txtExp->setText(FromUtf8(Value24ToText(JoinValue24(WordToUnsigned(shown.ExpLow), shown.ExpHigh))));
    for (std::size_t i = 0; i < c.cboSkill.size(); ++i)
        c.cboSkill[i]->showId(shown.Commands[i]);
    c.chkFloat->setChecked(shown.StatusB == EveryStatusB);
    c.txtVigor->setText(FromUtf8(ByteToText(shown.Vigor)));
    c.txtSpeed->setText(FromUtf8(ByteToText(shown.Speed)));
    c.txtStamina->setText(FromUtf8(ByteToText(shown.Stamina)));
    c.txtMPower->setText(FromUtf8(ByteToText(shown.MPower)));
    c.cboLHand->showId(shown.LHand);
    c.cboRHand->showId(shown.RHand);
    c.cboHelmet->showId(shown.Helmet);
    c.cboArmor->showId(shown.Armor);
    c.cboRelic_1->showId(shown.Relic1);
    c.cboRelic_2->showId(shown.Relic2);

    m_state.Working = shown;
    m_state.JustLoaded = false;
}

void CharacterPage::tbsOptions_KeyDown(int keyCode, int shift)
{
    m_tbsOptions->selectNextOnCtrlTab(keyCode, shift);
}

void CharacterPage::txtName_Change()
{
    const std::vector<std::uint8_t> encoded = EncodeGameText(ToCodePage(m_c.txtName->text()));
    for (std::size_t i = 0; i < m_state.Working.Name.size(); ++i)
        m_state.Working.Name[i] = encoded[i];
}

void CharacterPage::txtLevel_Change()
{
    m_state.Working.Level = TextToByteClamped(Utf8(m_c.txtLevel->text()));
}

void CharacterPage::txtHPL_Change()
{
    m_state.Working.HPL = TextToWordClamped(Utf8(m_c.txtHPL->text()));
}

void CharacterPage::txtHPR_Change()
{
    m_state.Working.HPR = TextToWordClamped(Utf8(m_c.txtHPR->text()));
}

void CharacterPage::txtMPL_Change()
{
    m_state.Working.MPL = TextToWordClamped(Utf8(m_c.txtMPL->text()));
}

void CharacterPage::txtMPR_Change()
{
    m_state.Working.MPR = TextToWordClamped(Utf8(m_c.txtMPR->text()));
}

void CharacterPage::txtExp_Change()
{
    const Value24Parts experience = SplitValue24(TextToValue24Clamped(Utf8(m_c.txtExp->text())));
    m_state.Working.ExpLow = experience.word;
    m_state.Working.ExpHigh = experience.high;
}

namespace {

// The four statistics correct their own text into the byte's range first; the correction raises
// the same handler again, which stores the byte, and the outer run stores the same byte.
std::uint8_t clampedStatistic(LimitedLineEdit& box)
{
    ClampTextBox(box, ByteRange.high);
    return TextToByteClamped(Utf8(box.text()));
}

}  // namespace

void CharacterPage::txtVigor_Change()
{
    m_state.Working.Vigor = clampedStatistic(*m_c.txtVigor);
}

void CharacterPage::txtSpeed_Change()
{
    m_state.Working.Speed = clampedStatistic(*m_c.txtSpeed);
}

void CharacterPage::txtStamina_Change()
{
    m_state.Working.Stamina = clampedStatistic(*m_c.txtStamina);
}

void CharacterPage::txtMPower_Change()
{
    m_state.Working.MPower = clampedStatistic(*m_c.txtMPower);
}

void CharacterPage::cboFace_Click()
{
    m_state.Working.Face = m_c.cboFace->id();
}

void CharacterPage::cboSkill_Click(int /*index*/)
{
    // A pick in any command box rewrites all four commands from what the boxes show.
    for (std::size_t i = 0; i < m_c.cboSkill.size(); ++i)
        m_state.Working.Commands[i] = m_c.cboSkill[i]->id();
}

void CharacterPage::cboLHand_Click()
{
    m_state.Working.LHand = m_c.cboLHand->id();
}

void CharacterPage::cboRHand_Click()
{
    m_state.Working.RHand = m_c.cboRHand->id();
}

void CharacterPage::cboHelmet_Click()
{
    m_state.Working.Helmet = m_c.cboHelmet->id();
}

void CharacterPage::cboArmor_Click()
{
    m_state.Working.Armor = m_c.cboArmor->id();
}

void CharacterPage::cboRelic_1_Click()
{
    m_state.Working.Relic1 = m_c.cboRelic_1->id();
}

void CharacterPage::cboRelic_2_Click()
{
    m_state.Working.Relic2 = m_c.cboRelic_2->id();
}

void CharacterPage::Check1_Click()
{
    // Only ticking acts; unticking gives back nothing.
    if (m_c.Check1->isChecked())
        m_state.Working.StatusA = 0;
}

void CharacterPage::chkFloat_Click()
{
    m_state.Working.StatusB = m_c.chkFloat->isChecked() ? EveryStatusB : 0;
}

}  // namespace tessaril
