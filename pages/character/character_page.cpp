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
#include "widgets/find_control.h"
#include "widgets/limited_line_edit.h"
#include "widgets/tab_strip.h"

namespace tessaril {

namespace {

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

struct CharacterPage::Controls {
    TabStrip* tbsOptions;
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
};

CharacterPage::CharacterPage(QWidget* window) : QObject(window), m_controls(std::make_unique<Controls>())
{
    Controls& c = *m_controls;
    c.tbsOptions = NeedControl<TabStrip>(window, QStringLiteral("tbsOptions"));
    c.txtName = NeedControl<LimitedLineEdit>(window, QStringLiteral("txtName"));
    c.txtLevel = NeedControl<LimitedLineEdit>(window, QStringLiteral("txtLevel"));
    c.cboFace = NeedControl<ClickCombo>(window, QStringLiteral("cboFace"));
    c.txtHPL = NeedControl<LimitedLineEdit>(window, QStringLiteral("txtHPL"));
    c.txtHPR = NeedControl<LimitedLineEdit>(window, QStringLiteral("txtHPR"));
    c.txtMPL = NeedControl<LimitedLineEdit>(window, QStringLiteral("txtMPL"));
    c.txtMPR = NeedControl<LimitedLineEdit>(window, QStringLiteral("txtMPR"));
    c.txtExp = NeedControl<LimitedLineEdit>(window, QStringLiteral("txtExp"));
    c.cboSkill = NeedControlArray<ClickCombo, layout::record::CommandCount>(window, "cboSkill");
    c.chkFloat = NeedControl<QCheckBox>(window, QStringLiteral("chkFloat"));
    c.Check1 = NeedControl<QCheckBox>(window, QStringLiteral("Check1"));
    c.txtVigor = NeedControl<LimitedLineEdit>(window, QStringLiteral("txtVigor"));
    c.txtSpeed = NeedControl<LimitedLineEdit>(window, QStringLiteral("txtSpeed"));
    c.txtStamina = NeedControl<LimitedLineEdit>(window, QStringLiteral("txtStamina"));
    c.txtMPower = NeedControl<LimitedLineEdit>(window, QStringLiteral("txtMPower"));
    c.cboLHand = NeedControl<ClickCombo>(window, QStringLiteral("cboLHand"));
    c.cboRHand = NeedControl<ClickCombo>(window, QStringLiteral("cboRHand"));
    c.cboHelmet = NeedControl<ClickCombo>(window, QStringLiteral("cboHelmet"));
    c.cboArmor = NeedControl<ClickCombo>(window, QStringLiteral("cboArmor"));
    c.cboRelic_1 = NeedControl<ClickCombo>(window, QStringLiteral("cboRelic_1"));
    c.cboRelic_2 = NeedControl<ClickCombo>(window, QStringLiteral("cboRelic_2"));

    connect(c.tbsOptions, &TabStrip::click, this, &CharacterPage::tbsOptions_Click);
    connect(c.tbsOptions, &TabStrip::keyDown, this, &CharacterPage::tbsOptions_KeyDown);

    const auto change = [this](LimitedLineEdit* box, void (CharacterPage::*handler)()) {
        connect(box, &QLineEdit::textChanged, this, handler);
    };
    change(c.txtName, &CharacterPage::txtName_Change);
    change(c.txtLevel, &CharacterPage::txtLevel_Change);
    change(c.txtHPL, &CharacterPage::txtHPL_Change);
    change(c.txtHPR, &CharacterPage::txtHPR_Change);
    change(c.txtMPL, &CharacterPage::txtMPL_Change);
    change(c.txtMPR, &CharacterPage::txtMPR_Change);
    change(c.txtExp, &CharacterPage::txtExp_Change);
    change(c.txtVigor, &CharacterPage::txtVigor_Change);
    change(c.txtSpeed, &CharacterPage::txtSpeed_Change);
    change(c.txtStamina, &CharacterPage::txtStamina_Change);
    change(c.txtMPower, &CharacterPage::txtMPower_Change);

    const auto click = [this](ClickCombo* box, void (CharacterPage::*handler)()) {
        connect(box, &ClickCombo::click, this, handler);
    };
    click(c.cboFace, &CharacterPage::cboFace_Click);
    for (std::size_t i = 0; i < c.cboSkill.size(); ++i)
        connect(c.cboSkill[i], &ClickCombo::click, this, [this, i] { cboSkill_Click(static_cast<int>(i)); });
    click(c.cboLHand, &CharacterPage::cboLHand_Click);
    click(c.cboRHand, &CharacterPage::cboRHand_Click);
    click(c.cboHelmet, &CharacterPage::cboHelmet_Click);
    click(c.cboArmor, &CharacterPage::cboArmor_Click);
    click(c.cboRelic_1, &CharacterPage::cboRelic_1_Click);
    click(c.cboRelic_2, &CharacterPage::cboRelic_2_Click);

    // toggled: the state changed, by the user or by the program.
    connect(c.Check1, &QCheckBox::toggled, this, &CharacterPage::Check1_Click);
    connect(c.chkFloat, &QCheckBox::toggled, this, &CharacterPage::chkFloat_Click);
}

CharacterPage::~CharacterPage() = default;  // Controls is complete here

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

void CharacterPage::tbsOptions_Click()
{
    if (m_state.SelectedCharacter == 0)
        return;
    if (!m_state.JustLoaded)
        m_state.slot(m_state.SelectedCharacter) = m_state.Working;
    m_state.SelectedCharacter = static_cast<std::uint8_t>(m_controls->tbsOptions->selectedIndex());

    // Filling the controls runs their handlers, which write into Working; the record is
    // copied first so that what they write cannot leak into what is shown next, and the
    // copy then replaces Working whole.
    const CharacterRecord shown = m_state.slot(m_state.SelectedCharacter);
    Controls& c = *m_controls;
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
    c.chkFloat->setChecked(shown.StatusB == 255);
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
    m_controls->tbsOptions->selectNextOnCtrlTab(keyCode, shift);
}

void CharacterPage::txtName_Change()
{
    const std::vector<std::uint8_t> encoded = EncodeGameText(ToCodePage(m_controls->txtName->text()));
    for (std::size_t i = 0; i < m_state.Working.Name.size(); ++i)
        m_state.Working.Name[i] = encoded[i];
}

void CharacterPage::txtLevel_Change()
{
    m_state.Working.Level = TextToByteClamped(Utf8(m_controls->txtLevel->text()));
}

void CharacterPage::txtHPL_Change()
{
    m_state.Working.HPL = TextToWordClamped(Utf8(m_controls->txtHPL->text()));
}

void CharacterPage::txtHPR_Change()
{
    m_state.Working.HPR = TextToWordClamped(Utf8(m_controls->txtHPR->text()));
}

void CharacterPage::txtMPL_Change()
{
    m_state.Working.MPL = TextToWordClamped(Utf8(m_controls->txtMPL->text()));
}

void CharacterPage::txtMPR_Change()
{
    m_state.Working.MPR = TextToWordClamped(Utf8(m_controls->txtMPR->text()));
}

void CharacterPage::txtExp_Change()
{
    const Value24Parts experience = SplitValue24(TextToValue24Clamped(Utf8(m_controls->txtExp->text())));
    m_state.Working.ExpLow = experience.word;
    m_state.Working.ExpHigh = experience.high;
}

namespace {

// The four statistics correct their own text into 0..255 first; the correction raises the
// same handler again, which stores the byte, and the outer run stores the same byte.
std::uint8_t clampedStatistic(LimitedLineEdit& box)
{
    ClampTextBox(box, 255);
    return TextToByteClamped(Utf8(box.text()));
}

}  // namespace

void CharacterPage::txtVigor_Change()
{
    m_state.Working.Vigor = clampedStatistic(*m_controls->txtVigor);
}

void CharacterPage::txtSpeed_Change()
{
    m_state.Working.Speed = clampedStatistic(*m_controls->txtSpeed);
}

void CharacterPage::txtStamina_Change()
{
    m_state.Working.Stamina = clampedStatistic(*m_controls->txtStamina);
}

void CharacterPage::txtMPower_Change()
{
    m_state.Working.MPower = clampedStatistic(*m_controls->txtMPower);
}

void CharacterPage::cboFace_Click()
{
    m_state.Working.Face = m_controls->cboFace->id();
}

void CharacterPage::cboSkill_Click(int /*index*/)
{
    // A pick in any command box rewrites all four commands from what the boxes show.
    for (std::size_t i = 0; i < m_controls->cboSkill.size(); ++i)
        m_state.Working.Commands[i] = m_controls->cboSkill[i]->id();
}

void CharacterPage::cboLHand_Click()
{
    m_state.Working.LHand = m_controls->cboLHand->id();
}

void CharacterPage::cboRHand_Click()
{
    m_state.Working.RHand = m_controls->cboRHand->id();
}

void CharacterPage::cboHelmet_Click()
{
    m_state.Working.Helmet = m_controls->cboHelmet->id();
}

void CharacterPage::cboArmor_Click()
{
    m_state.Working.Armor = m_controls->cboArmor->id();
}

void CharacterPage::cboRelic_1_Click()
{
    m_state.Working.Relic1 = m_controls->cboRelic_1->id();
}

void CharacterPage::cboRelic_2_Click()
{
    m_state.Working.Relic2 = m_controls->cboRelic_2->id();
}

void CharacterPage::Check1_Click()
{
    // Only ticking acts; unticking gives back nothing.
    if (m_controls->Check1->isChecked())
        m_state.Working.StatusA = 0;
}

void CharacterPage::chkFloat_Click()
{
    m_state.Working.StatusB = m_controls->chkFloat->isChecked() ? 255 : 0;
}

}  // namespace tessaril
