#include "pages/party/party_pages.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QWidget>
#include <array>
#include <span>

#include "document/layout.h"
#include "widgets/click_combo.h"
#include "widgets/field_text.h"
#include "widgets/find_control.h"
#include "widgets/limited_line_edit.h"
#include "widgets/tab_strip.h"
#include "widgets/twips.h"

namespace tessaril {

namespace {

// The shown page of a strip stands at the pages' laid-out Left; the others far off the window.
constexpr int ShownLeft = px(6360);
constexpr int HiddenLeft = px(-20000);
// The Items page measures in pixels: the pointer's laid-out Left, and its Top when hidden.
constexpr int PointerLeft = 8;
constexpr int PointerHiddenTop = -300;
constexpr int ClearOutRow = 6;

void showPage(const TabStrip& strip, std::span<QWidget* const> pages)
{
    const int selected = strip.selectedIndex();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        QWidget* page = pages[i];
        const bool chosen = selected == static_cast<int>(i) + 1;
        page->move(chosen ? ShownLeft : HiddenLeft, page->y());
        page->setEnabled(chosen);
    }
}

bool ticked(const QCheckBox* box)
{
    return box->checkState() == Qt::Checked;
}

std::string textOf(const LimitedLineEdit* field)
{
    return Utf8(field->text());
}

}  // namespace

struct PartyPages::Controls {
    explicit Controls(QWidget* w)
        : tbsOptions1(NeedControl<TabStrip>(w, "tbsOptions1")),
          tbsOptions2(NeedControl<TabStrip>(w, "tbsOptions2")),
          picOptions1(NeedControlArray<QWidget, 4>(w, "picOptions1")),
          picOptions2(NeedControlArray<QWidget, 3>(w, "picOptions2")),
          optItems(NeedControlArray<QRadioButton, 7>(w, "optItems")),
          lblItems(NeedControlArray<QLabel, 6>(w, "lblItems")),
          lblClearout(NeedControl<QLabel>(w, "lblClearout")),
          imgPoint(NeedControl<QLabel>(w, "imgPoint")),
          txtMoney(NeedControl<LimitedLineEdit>(w, "txtMoney")),
          txtSteps(NeedControl<LimitedLineEdit>(w, "txtSteps")),
          txtHours(NeedControl<LimitedLineEdit>(w, "txtHours")),
          txtMinutes(NeedControl<LimitedLineEdit>(w, "txtMinutes")),
          txtSeconds(NeedControl<LimitedLineEdit>(w, "txtSeconds")),
          txtBHP(NeedControlArray<LimitedLineEdit, layout::BattleHP.count>(w, "txtBHP")),
          txtBMP(NeedControlArray<LimitedLineEdit, layout::BattleMP.count>(w, "txtBMP")),
          txtBTime(NeedControlArray<LimitedLineEdit, layout::BattleTimer.count>(w, "txtBTime")),
          txtEHP(NeedControlArray<LimitedLineEdit, layout::EnemyHP.count>(w, "txtEHP")),
          txtMorph(NeedControl<LimitedLineEdit>(w, "txtMorph")),
          txtCoarl(NeedControl<LimitedLineEdit>(w, "txtCoarl")),
          cboLocke(NeedControl<ClickCombo>(w, "cboLocke")),
          optAirship(NeedControlArray<QRadioButton, 3>(w, "optAirship")),
          chkBlitz(NeedControl<QCheckBox>(w, "chkBlitz")),
          chkDances(NeedControl<QCheckBox>(w, "chkDances")),
          chkEspers(NeedControl<QCheckBox>(w, "chkEspers")),
          chkRages(NeedControl<QCheckBox>(w, "chkRages")),
          chkLores(NeedControl<QCheckBox>(w, "chkLores")),
          chkSwdTechs(NeedControl<QCheckBox>(w, "chkSwdTechs")),
          chkSpells(NeedControlArray<QCheckBox, layout::SpellTable.count>(w, "chkSpells")),
          chkSItems(NeedControl<QCheckBox>(w, "chkSItems"))
    {
    }

    TabStrip* tbsOptions1;
    TabStrip* tbsOptions2;
    std::array<QWidget*, 4> picOptions1;
    std::array<QWidget*, 3> picOptions2;

    std::array<QRadioButton*, 7> optItems;
    std::array<QLabel*, 6> lblItems;
    QLabel* lblClearout;
    QLabel* imgPoint;

    LimitedLineEdit* txtMoney;
    LimitedLineEdit* txtSteps;
    LimitedLineEdit* txtHours;
    LimitedLineEdit* txtMinutes;
    LimitedLineEdit* txtSeconds;
    std::array<LimitedLineEdit*, layout::BattleHP.count> txtBHP;
    std::array<LimitedLineEdit*, layout::BattleMP.count> txtBMP;
    std::array<LimitedLineEdit*, layout::BattleTimer.count> txtBTime;
    std::array<LimitedLineEdit*, layout::EnemyHP.count> txtEHP;
    LimitedLineEdit* txtMorph;
    LimitedLineEdit* txtCoarl;
    ClickCombo* cboLocke;

    std::array<QRadioButton*, 3> optAirship;
    QCheckBox* chkBlitz;
    QCheckBox* chkDances;
    QCheckBox* chkEspers;
    QCheckBox* chkRages;
    QCheckBox* chkLores;
    QCheckBox* chkSwdTechs;
    std::array<QCheckBox*, layout::SpellTable.count> chkSpells;
    QCheckBox* chkSItems;

    // Row 6 has no place for the pointer: it goes above the page, keeping its Left.
    void chooseClearOut() const
    {
        optItems[ClearOutRow]->setChecked(true);
        imgPoint->move(imgPoint->x(), PointerHiddenTop);
    }
};

PartyPages::PartyPages(QWidget* window) : QObject(window), m_controls(std::make_unique<Controls>(window))
{
    Controls& c = *m_controls;

    connect(c.tbsOptions1, &TabStrip::click, this, &PartyPages::tbsOptions1_Click);
    connect(c.tbsOptions1, &TabStrip::keyDown, this, &PartyPages::tbsOptions1_KeyDown);
    connect(c.tbsOptions2, &TabStrip::click, this, &PartyPages::tbsOptions2_Click);
    connect(c.tbsOptions2, &TabStrip::keyDown, this, &PartyPages::tbsOptions2_KeyDown);

    for (int i = 0; i < static_cast<int>(c.optItems.size()); ++i) {
        connect(c.optItems[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optItems_Click(i);
        });
        c.optItems[i]->installEventFilter(this);
    }
    for (QLabel* label : c.lblItems) {
        label->setMouseTracking(true);
        label->installEventFilter(this);
    }
    c.lblClearout->setMouseTracking(true);
    c.lblClearout->installEventFilter(this);

    connect(c.txtMinutes, &QLineEdit::textChanged, this, &PartyPages::txtMinutes_Change);
    connect(c.txtSeconds, &QLineEdit::textChanged, this, &PartyPages::txtSeconds_Change);
    for (int i = 0; i < static_cast<int>(c.txtBTime.size()); ++i)
        connect(c.txtBTime[i], &QLineEdit::textChanged, this, [this, i] { txtBTime_Change(i); });
    connect(c.txtCoarl, &QLineEdit::textChanged, this, &PartyPages::txtCoarl_Change);
}

PartyPages::~PartyPages() = default;  // Controls is complete here

bool PartyPages::eventFilter(QObject* watched, QEvent* event)
{
    const Controls& c = *m_controls;
    // Filters see the events of disabled controls too; a row on a page put away takes none.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isEnabled())
        return false;

    if (event->type() == QEvent::MouseMove) {
        for (int i = 0; i < static_cast<int>(c.optItems.size()); ++i)
            if (watched == c.optItems[i])
                optItems_MouseMove(i);
        for (int i = 0; i < static_cast<int>(c.lblItems.size()); ++i)
            if (watched == c.lblItems[i])
                lblItems_MouseMove(i);
        if (watched == c.lblClearout)
            lblClearout_MouseMove();
    } else if (event->type() == QEvent::MouseButtonRelease && watched == c.lblClearout) {
        // A click is a left press and release over the label.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && c.lblClearout->rect().contains(mouse->position().toPoint()))
            lblClearout_Click();
    }
    return false;
}

// ---- Loaded values and what the writer reads

void PartyPages::showLoaded(const LoadedState& state)
{
    const Controls& c = *m_controls;
    const PartyTexts& p = state.Party;
    c.txtMoney->setText(FromUtf8(p.Money));
    c.txtSteps->setText(FromUtf8(p.Steps));
    c.txtHours->setText(FromUtf8(p.Hours));
    c.txtMinutes->setText(FromUtf8(p.Minutes));
    c.txtSeconds->setText(FromUtf8(p.Seconds));
    for (std::size_t i = 0; i < c.txtBHP.size(); ++i)
        c.txtBHP[i]->setText(FromUtf8(p.BattleHP[i]));
    for (std::size_t i = 0; i < c.txtBMP.size(); ++i)
        c.txtBMP[i]->setText(FromUtf8(p.BattleMP[i]));
    for (std::size_t i = 0; i < c.txtBTime.size(); ++i)
        c.txtBTime[i]->setText(FromUtf8(p.BattleTimer[i]));
    for (std::size_t i = 0; i < c.txtEHP.size(); ++i)
        c.txtEHP[i]->setText(FromUtf8(p.EnemyHP[i]));
    if (state.LockeClothesEntry)
        c.cboLocke->setListIndex(*state.LockeClothesEntry);
    c.txtMorph->setText(FromUtf8(p.Morph));
    c.txtCoarl->setText(FromUtf8(p.Coarl));
}

PartyTexts PartyPages::texts() const
{
    const Controls& c = *m_controls;
    PartyTexts p;
    p.Money = textOf(c.txtMoney);
    p.Steps = textOf(c.txtSteps);
    p.Hours = textOf(c.txtHours);
    p.Minutes = textOf(c.txtMinutes);
    p.Seconds = textOf(c.txtSeconds);
    for (std::size_t i = 0; i < c.txtBHP.size(); ++i)
        p.BattleHP[i] = textOf(c.txtBHP[i]);
    for (std::size_t i = 0; i < c.txtBMP.size(); ++i)
        p.BattleMP[i] = textOf(c.txtBMP[i]);
    for (std::size_t i = 0; i < c.txtBTime.size(); ++i)
        p.BattleTimer[i] = textOf(c.txtBTime[i]);
    for (std::size_t i = 0; i < c.txtEHP.size(); ++i)
        p.EnemyHP[i] = textOf(c.txtEHP[i]);
    p.Morph = textOf(c.txtMorph);
    p.Coarl = textOf(c.txtCoarl);
    return p;
}

std::string PartyPages::lockeClothesText() const
{
    return Utf8(m_controls->cboLocke->currentText());
}

GrantChoices PartyPages::grants() const
{
    const Controls& c = *m_controls;
    GrantChoices g;
    if (c.optAirship[1]->isChecked())
        g.Airship = AirshipChoice::Activate;
    else if (c.optAirship[2]->isChecked())
        g.Airship = AirshipChoice::Deactivate;
    g.Blitz = ticked(c.chkBlitz);
    g.Dances = ticked(c.chkDances);
    g.Espers = ticked(c.chkEspers);
    g.Rages = ticked(c.chkRages);
    g.Lores = ticked(c.chkLores);
    g.SwdTechs = ticked(c.chkSwdTechs);
    // Row 5 ("Don't change anything") is never asked: it is what remains.
    for (const int row : {6, 0, 1, 2, 3, 4}) {
        if (c.optItems[row]->isChecked()) {
            g.Items = static_cast<ItemChoice>(row);
            break;
        }
    }
    for (std::size_t k = 0; k < c.chkSpells.size(); ++k)
        g.Spells[k] = ticked(c.chkSpells[k]);
    g.RareItems = ticked(c.chkSItems);
    return g;
}

// ---- Page switching

void PartyPages::tbsOptions1_Click()
{
    showPage(*m_controls->tbsOptions1, m_controls->picOptions1);
}

void PartyPages::tbsOptions1_KeyDown(int keyCode, int shift)
{
    m_controls->tbsOptions1->selectNextOnCtrlTab(keyCode, shift);
}

void PartyPages::tbsOptions2_Click()
{
    showPage(*m_controls->tbsOptions2, m_controls->picOptions2);
}

void PartyPages::tbsOptions2_KeyDown(int keyCode, int shift)
{
    m_controls->tbsOptions2->selectNextOnCtrlTab(keyCode, shift);
}

// ---- Items page: the row under the mouse is chosen, the pointer marks it

void PartyPages::optItems_Click(int index)
{
    if (index == ClearOutRow)
        return;
    m_controls->imgPoint->move(PointerLeft, m_controls->optItems[index]->y());
}

void PartyPages::optItems_MouseMove(int index)
{
    const Controls& c = *m_controls;
    if (index == ClearOutRow) {
        c.chooseClearOut();
        return;
    }
    c.imgPoint->move(PointerLeft, c.optItems[index]->y());
    c.optItems[index]->setChecked(true);
}

void PartyPages::lblItems_MouseMove(int index)
{
    const Controls& c = *m_controls;
    c.imgPoint->move(PointerLeft, c.lblItems[index]->y());
    c.optItems[index]->setChecked(true);
}

void PartyPages::lblClearout_MouseMove()
{
    m_controls->chooseClearOut();
}

void PartyPages::lblClearout_Click()
{
    m_controls->chooseClearOut();
}

// ---- Clamped fields: typed or loaded, the number stays within the byte it goes to

void PartyPages::txtMinutes_Change()
{
    ClampTextBox(*m_controls->txtMinutes, 59);
}

void PartyPages::txtSeconds_Change()
{
    ClampTextBox(*m_controls->txtSeconds, 59);
}

void PartyPages::txtBTime_Change(int index)
{
    ClampTextBox(*m_controls->txtBTime[index], 255);
}

void PartyPages::txtCoarl_Change()
{
    ClampTextBox(*m_controls->txtCoarl, 255);
}

}  // namespace tessaril
