#include "pages/party/party_pages.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QWidget>
#include <array>
#include <span>

#include "document/layout.h"
#include "document/numeric.h"
#include "widgets/click_combo.h"
#include "widgets/field_text.h"
#include "widgets/limited_line_edit.h"
#include "widgets/tab_strip.h"
#include "widgets/twips.h"

namespace tessaril {

namespace {

// A page put away stands far off the window.
constexpr int HiddenLeft = px(-20000);
// The Items page measures in pixels: the pointer's Left on every row, and its Top when hidden.
constexpr int PointerLeft = px(PointerPlace.left);
constexpr int PointerHiddenTop = -300;
// The limits of the clamped fields.
constexpr int LastMinute = 59;  // minutes and seconds alike

void showPage(const TabStrip& strip, std::span<QWidget* const> pages, int shownLeft)
{
    const int selected = strip.selectedIndex();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        QWidget* page = pages[i];
        const bool chosen = selected == static_cast<int>(i) + 1;
        page->move(chosen ? shownLeft : HiddenLeft, page->y());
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

PartyPages::PartyPages(const PartyContainers& containers)
    : QObject(containers.tbsOptions1),
      m_containers(containers),
      m_shownLeft1(containers.picOptions1[0]->x()),
      m_shownLeft2(containers.picOptions2[0]->x()),
      m_airship(BuildAirshipRows(containers.picOptions1[0])),
      m_misc(BuildMiscRows(containers.picOptions1[1])),
      m_items(BuildItemsRows(containers.picOptions1[2])),
      m_spells(BuildSpellsRows(containers.picOptions1[3])),
      m_battleCharacters(BuildBattleCharactersRows(containers.picOptions2[0])),
      m_battleEnemies(BuildBattleEnemiesRows(containers.picOptions2[1])),
      m_other(BuildOtherRows(containers.picOptions2[2]))
{
    connect(m_containers.tbsOptions1, &TabStrip::click, this, &PartyPages::tbsOptions1_Click);
    connect(m_containers.tbsOptions1, &TabStrip::keyDown, this, &PartyPages::tbsOptions1_KeyDown);
    connect(m_containers.tbsOptions2, &TabStrip::click, this, &PartyPages::tbsOptions2_Click);
    connect(m_containers.tbsOptions2, &TabStrip::keyDown, this, &PartyPages::tbsOptions2_KeyDown);

    const ItemsControls& items = m_items;
    for (int i = 0; i < static_cast<int>(items.optItems.size()); ++i) {
        connect(items.optItems[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optItems_Click(i);
        });
        items.optItems[i]->installEventFilter(this);
    }
    for (QLabel* label : items.lblItems) {
        label->setMouseTracking(true);
        label->installEventFilter(this);
    }
    items.lblClearout->setMouseTracking(true);
    items.lblClearout->installEventFilter(this);

    connect(m_misc.txtMinutes, &QLineEdit::textChanged, this, &PartyPages::txtMinutes_Change);
    connect(m_misc.txtSeconds, &QLineEdit::textChanged, this, &PartyPages::txtSeconds_Change);
    const auto& timers = m_battleCharacters.txtBTime;
    for (int i = 0; i < static_cast<int>(timers.size()); ++i)
        connect(timers[i], &QLineEdit::textChanged, this, [this, i] { txtBTime_Change(i); });
    connect(m_other.txtCoarl, &QLineEdit::textChanged, this, &PartyPages::txtCoarl_Change);
}

std::vector<QWidget*> PartyPages::focusOrder(Page page) const
{
    switch (page) {
    case Page::Airship: return m_airship.focusOrder();
    case Page::Misc: return m_misc.focusOrder();
    case Page::Items: return m_items.focusOrder();
    case Page::Spells: return m_spells.focusOrder();
    case Page::BattleCharacters: return m_battleCharacters.focusOrder();
    case Page::BattleEnemies: return m_battleEnemies.focusOrder();
    case Page::Other: return m_other.focusOrder();
    }
    return {};
}

bool PartyPages::eventFilter(QObject* watched, QEvent* event)
{
    const ItemsControls& c = m_items;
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
    const PartyTexts& p = state.Party;
    m_misc.txtMoney->setText(FromUtf8(p.Money));
    m_misc.txtSteps->setText(FromUtf8(p.Steps));
    m_misc.txtHours->setText(FromUtf8(p.Hours));
    m_misc.txtMinutes->setText(FromUtf8(p.Minutes));
    m_misc.txtSeconds->setText(FromUtf8(p.Seconds));
    const BattleCharactersControls& battle = m_battleCharacters;
    for (std::size_t i = 0; i < battle.txtBHP.size(); ++i)
        battle.txtBHP[i]->setText(FromUtf8(p.BattleHP[i]));
    for (std::size_t i = 0; i < battle.txtBMP.size(); ++i)
        battle.txtBMP[i]->setText(FromUtf8(p.BattleMP[i]));
    for (std::size_t i = 0; i < battle.txtBTime.size(); ++i)
        battle.txtBTime[i]->setText(FromUtf8(p.BattleTimer[i]));
    for (std::size_t i = 0; i < m_battleEnemies.txtEHP.size(); ++i)
        m_battleEnemies.txtEHP[i]->setText(FromUtf8(p.EnemyHP[i]));
    if (state.LockeClothes)
        m_other.cboLocke->showId(*state.LockeClothes);
    m_other.txtMorph->setText(FromUtf8(p.Morph));
    m_other.txtCoarl->setText(FromUtf8(p.Coarl));
}

PartyTexts PartyPages::texts() const
{
    PartyTexts p;
    p.Money = textOf(m_misc.txtMoney);
    p.Steps = textOf(m_misc.txtSteps);
    p.Hours = textOf(m_misc.txtHours);
    p.Minutes = textOf(m_misc.txtMinutes);
    p.Seconds = textOf(m_misc.txtSeconds);
    const BattleCharactersControls& battle = m_battleCharacters;
    for (std::size_t i = 0; i < battle.txtBHP.size(); ++i)
        p.BattleHP[i] = textOf(battle.txtBHP[i]);
    for (std::size_t i = 0; i < battle.txtBMP.size(); ++i)
        p.BattleMP[i] = textOf(battle.txtBMP[i]);
    for (std::size_t i = 0; i < battle.txtBTime.size(); ++i)
        p.BattleTimer[i] = textOf(battle.txtBTime[i]);
    for (std::size_t i = 0; i < m_battleEnemies.txtEHP.size(); ++i)
        p.EnemyHP[i] = textOf(m_battleEnemies.txtEHP[i]);
    p.Morph = textOf(m_other.txtMorph);
    p.Coarl = textOf(m_other.txtCoarl);
    return p;
}

std::optional<std::uint8_t> PartyPages::lockeClothes() const
{
    if (m_other.cboLocke->currentIndex() < 0)
        return std::nullopt;
    return m_other.cboLocke->id();
}

GrantChoices PartyPages::grants() const
{
    GrantChoices g;
    if (m_airship.optAirship[1]->isChecked())
        g.Airship = AirshipChoice::Activate;
    else if (m_airship.optAirship[2]->isChecked())
        g.Airship = AirshipChoice::Deactivate;
    g.Blitz = ticked(m_misc.chkBlitz);
    g.Dances = ticked(m_misc.chkDances);
    g.Espers = ticked(m_misc.chkEspers);
    g.Rages = ticked(m_misc.chkRages);
    g.Lores = ticked(m_misc.chkLores);
    g.SwdTechs = ticked(m_misc.chkSwdTechs);
    // The group has one chosen row.
    for (std::size_t row = 0; row < m_items.optItems.size(); ++row)
        if (m_items.optItems[row]->isChecked())
            g.Items = ItemRowChoices[row];
    for (std::size_t k = 0; k < m_spells.chkSpells.size(); ++k)
        g.Spells[k] = ticked(m_spells.chkSpells[k]);
    g.RareItems = ticked(m_other.chkSItems);
    return g;
}

// ---- Page switching

void PartyPages::tbsOptions1_Click()
{
    showPage(*m_containers.tbsOptions1, m_containers.picOptions1, m_shownLeft1);
}

void PartyPages::tbsOptions1_KeyDown(int keyCode, int shift)
{
    m_containers.tbsOptions1->selectNextOnCtrlTab(keyCode, shift);
}

void PartyPages::tbsOptions2_Click()
{
    showPage(*m_containers.tbsOptions2, m_containers.picOptions2, m_shownLeft2);
}

void PartyPages::tbsOptions2_KeyDown(int keyCode, int shift)
{
    m_containers.tbsOptions2->selectNextOnCtrlTab(keyCode, shift);
}

// ---- Items page: the row under the mouse is chosen, the pointer marks it

// The clear-out row has no place for the pointer: it goes above the page, keeping its Left.
void PartyPages::chooseClearOut() const
{
    m_items.optItems[ClearOutRow]->setChecked(true);
    m_items.imgPoint->move(m_items.imgPoint->x(), PointerHiddenTop);
}

void PartyPages::optItems_Click(int index)
{
    if (index == ClearOutRow)
        return;
    m_items.imgPoint->move(PointerLeft, m_items.optItems[index]->y());
}

void PartyPages::optItems_MouseMove(int index)
{
    if (index == ClearOutRow) {
        chooseClearOut();
        return;
    }
    m_items.imgPoint->move(PointerLeft, m_items.optItems[index]->y());
    m_items.optItems[index]->setChecked(true);
}

void PartyPages::lblItems_MouseMove(int index)
{
    m_items.imgPoint->move(PointerLeft, m_items.lblItems[index]->y());
    m_items.optItems[index]->setChecked(true);
}

void PartyPages::lblClearout_MouseMove()
{
    chooseClearOut();
}

void PartyPages::lblClearout_Click()
{
    chooseClearOut();
}

// ---- Clamped fields: typed or loaded, the number stays within the byte it goes to

void PartyPages::txtMinutes_Change()
{
    ClampTextBox(*m_misc.txtMinutes, LastMinute);
}

void PartyPages::txtSeconds_Change()
{
    ClampTextBox(*m_misc.txtSeconds, LastMinute);
}

void PartyPages::txtBTime_Change(int index)
{
    ClampTextBox(*m_battleCharacters.txtBTime[index], ByteRange.high);
}

void PartyPages::txtCoarl_Change()
{
    ClampTextBox(*m_other.txtCoarl, ByteRange.high);
}

}  // namespace tessaril
