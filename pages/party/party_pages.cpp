/*
 * Wires the party-wide pages together. The constructor builds each page's controls into its
 * container through the Build*Rows functions, then connects the two tab strips, the Items rows and
 * the clamped fields to the handler methods. Choosing a tab moves that page to its shown Left and
 * parks the others far to the left, disabled, so eventFilter and the Tab key pass them by.
 * showLoaded puts a loaded state's numbers into the fields as text. texts and values read the
 * fields back, and ReadPartyTexts stops reporting at the first text that does not fit. grants
 * collects the options and check boxes that the writer applies at every save.
 */
#include "pages/party/party_pages.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QWidget>
#include <array>
#include <span>

#include "document/catalogues.h"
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
// Unlike HiddenLeft this is not passed through px: the number is used as a pixel Top as it stands,
// and being negative it puts the pointer above the page's top edge.
constexpr int PointerHiddenTop = -300;
// The limits of the clamped fields.
constexpr int LastMinute = 59;  // minutes and seconds alike

// Tab k of the strip, as selectedIndex gives it, shows pages[k - 1]. For example, selected 2 puts
// pages[1] at shownLeft and every other page at HiddenLeft. Each page keeps its own y. If the
// index matches no page, every page is put away.
void showPage(const TabStrip& strip, std::span<QWidget* const> pages, int shownLeft)
{
    const int selected = strip.selectedIndex();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        QWidget* page = pages[i];
        const bool chosen = selected == static_cast<int>(i) + 1;
        page->move(chosen ? shownLeft : HiddenLeft, page->y());
        // Disabling the parked page also disables its children, so eventFilter ignores their rows
        // and Tab focus cannot land on a control that is off the window.
        page->setEnabled(chosen);
    }
}

// Only a full tick counts; a partly checked box reads as false.
bool ticked(const QCheckBox* box)
{
    return box->checkState() == Qt::Checked;
}

std::string textOf(const LimitedLineEdit* field)
{
    return Utf8(field->text());
}

// Each text checked and read as the number its field stores; the first that does not fit is
// the error, later ones are not looked at.
class Reader {
public:
    // A text that does not fit still yields a value, 0 by way of take, so every field can be
    // assigned before the caller looks at error().
    std::uint8_t byte(const std::string& caption, const std::string& text)
    {
        return take(TextToByte(text), caption, text, ByteRange);
    }
    std::int16_t word(const std::string& caption, const std::string& text)
    {
        return take(TextToWord(text), caption, text, WordRange);
    }
    std::uint32_t value24(const std::string& caption, const std::string& text)
    {
        return take(TextToValue24(text), caption, text, Value24Range);
    }
    const std::optional<std::string>& error() const { return m_error; }

private:
    // Keeps the first failure only. If the minutes read "abc" and the seconds read "xyz", the
    // message names only Time (minutes), because the minutes are read first. The bounds in the
    // message come from the range passed in.
    template <class T>
    T take(std::optional<T> value, const std::string& caption, const std::string& text, FieldRange range)
    {
        if (!value && !m_error)
            m_error = caption + ": \"" + text + "\" does not fit (" + std::to_string(range.low) + " to " +
                      std::to_string(range.high) + ")";
        return value.value_or(T{});
    }
    std::optional<std::string> m_error;
};

// The index is 0-based and the caption 1-based: numbered("HP of Chr #", 0) gives "HP of Chr #1".
std::string numbered(const char* caption, std::size_t index)
{
    return caption + std::to_string(index + 1);
}

// The stored value is narrowed to the field's width before it is turned to text. Word is cast to
// int16, and any width other than Word and Value24 is shown as a byte.
QString numberText(std::int32_t value, layout::Width width)
{
    switch (width) {
    case layout::Width::Word: return FromUtf8(WordToText(static_cast<std::int16_t>(value)));
    case layout::Width::Value24: return FromUtf8(Value24ToText(value));
    default: return FromUtf8(ByteToText(static_cast<std::uint8_t>(value)));
    }
}

}  // namespace

// The shown Lefts are taken from the first page of each strip before any switching, so every page
// of a strip is later shown where the layout put that strip's first page. The strip tbsOptions1 is
// the QObject parent.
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
        // toggled fires for the row being unchecked as well; only the row turning on reaches
        // optItems_Click, so each choice moves the pointer once.
        connect(items.optItems[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optItems_Click(i);
        });
        // The filter delivers MouseMove over the option itself to optItems_MouseMove.
        items.optItems[i]->installEventFilter(this);
    }
    for (QLabel* label : items.lblItems) {
        // Without mouse tracking a label gets MouseMove only while a button is held, and hovering
        // would choose nothing.
        label->setMouseTracking(true);
        label->installEventFilter(this);
    }
    items.lblClearout->setMouseTracking(true);
    items.lblClearout->installEventFilter(this);

    // These run on every text change, including those showLoaded makes, so a loaded number is
    // clamped as well as a typed one.
    connect(m_misc.txtMinutes, &QLineEdit::textChanged, this, &PartyPages::txtMinutes_Change);
    connect(m_misc.txtSeconds, &QLineEdit::textChanged, this, &PartyPages::txtSeconds_Change);
    const auto& timers = m_battleCharacters.txtBTime;
    for (int i = 0; i < static_cast<int>(timers.size()); ++i)
        connect(timers[i], &QLineEdit::textChanged, this, [this, i] { txtBTime_Change(i); });
    connect(m_other.txtCoarl, &QLineEdit::textChanged, this, &PartyPages::txtCoarl_Change);
}

// A value outside the enum falls through to an empty order.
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

// Returns false on every path, so each watched control still handles the event itself after the
// handlers here run.
bool PartyPages::eventFilter(QObject* watched, QEvent* event)
{
    const ItemsControls& c = m_items;
    // Filters see the events of disabled controls too; a row on a page put away takes none.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isEnabled())
        return false;

    // Hovering over a row chooses it; a click is not needed.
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
        // Pressing on the label, dragging off and releasing outside its rect is not a click.
        if (mouse->button() == Qt::LeftButton && c.lblClearout->rect().contains(mouse->position().toPoint()))
            lblClearout_Click();
    }
    return false;
}

// ---- Loaded values and what the writer reads

Expected<PartyValues> ReadPartyTexts(const PartyTexts& t, std::uint8_t clothes)
{
    // Fields are read in this order, and it decides which error is reported: a bad Hours text
    // hides a bad Money text.
    Reader in;
    PartyValues v;
    v[layout::PlayHours] = in.byte("Time (hours)", t.Hours);
    v[layout::PlayMinutes] = in.byte("Time (minutes)", t.Minutes);
    v[layout::PlaySeconds] = in.byte("Time (seconds)", t.Seconds);
    v[layout::MorphPower] = in.byte("Morph Power (Battle)", t.Morph);
    v[layout::Coarl] = in.byte("Coarl", t.Coarl);
    for (std::size_t i = 0; i < layout::BattleHP.count; ++i)
        v[layout::BattleHP.at(i)] = in.word(numbered("HP of Chr #", i), t.BattleHP[i]);
    for (std::size_t i = 0; i < layout::BattleMP.count; ++i)
        v[layout::BattleMP.at(i)] = in.word(numbered("MP of Chr #", i), t.BattleMP[i]);
    for (std::size_t i = 0; i < layout::BattleTimer.count; ++i)
        v[layout::BattleTimer.at(i)] = in.byte(numbered("Tmr of Chr #", i), t.BattleTimer[i]);
    for (std::size_t i = 0; i < layout::EnemyHP.count; ++i)
        v[layout::EnemyHP.at(i)] = in.word(numbered("HP #", i), t.EnemyHP[i]);
    // value24 results are stored as int32 alongside the narrower fields.
    v[layout::Money] = static_cast<std::int32_t>(in.value24("Money", t.Money));
    v[layout::Steps] = static_cast<std::int32_t>(in.value24("Steps", t.Steps));
    // The clothes byte is taken as given, not parsed from a text, so it never produces an error.
    v[layout::LockeClothes] = clothes;
    // The values filled so far are dropped when any text failed.
    if (in.error())
        return DocumentError{*in.error()};
    return v;
}

void PartyPages::showLoaded(const GameState& state)
{
    const PartyValues& p = state.Party;
    // setText fires textChanged, so the clamping handlers run on the loaded numbers.
    const auto show = [&p](LimitedLineEdit* box, std::size_t address, layout::Width width) {
        box->setText(numberText(p[address], width));
    };
    using layout::Width;
    show(m_misc.txtMoney, layout::Money, Width::Value24);
    show(m_misc.txtSteps, layout::Steps, Width::Value24);
    show(m_misc.txtHours, layout::PlayHours, Width::Byte);
    show(m_misc.txtMinutes, layout::PlayMinutes, Width::Byte);
    show(m_misc.txtSeconds, layout::PlaySeconds, Width::Byte);
    const BattleCharactersControls& battle = m_battleCharacters;
    for (std::size_t i = 0; i < battle.txtBHP.size(); ++i)
        show(battle.txtBHP[i], layout::BattleHP.at(i), Width::Word);
    for (std::size_t i = 0; i < battle.txtBMP.size(); ++i)
        show(battle.txtBMP[i], layout::BattleMP.at(i), Width::Word);
    for (std::size_t i = 0; i < battle.txtBTime.size(); ++i)
        show(battle.txtBTime[i], layout::BattleTimer.at(i), Width::Byte);
    for (std::size_t i = 0; i < m_battleEnemies.txtEHP.size(); ++i)
        show(m_battleEnemies.txtEHP[i], layout::EnemyHP.at(i), Width::Word);
    // A clothes byte that the list has no entry for leaves the list as it was.
    const std::int32_t clothes = p[layout::LockeClothes];
    // A negative position means the Clothes list has no entry for this id.
    if (catalogues::PositionForId(catalogues::Clothes, clothes) >= 0)
        m_other.cboLocke->showId(static_cast<std::uint8_t>(clothes));
    show(m_other.txtMorph, layout::MorphPower, Width::Byte);
    show(m_other.txtCoarl, layout::Coarl, Width::Byte);
}

// The raw texts, unparsed, as ReadPartyTexts takes them.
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

Expected<PartyValues> PartyPages::values() const
{
    // With no clothes entry shown, 0 is passed as the clothes byte.
    return ReadPartyTexts(texts(), lockeClothes().value_or(0));
}

std::optional<std::uint8_t> PartyPages::lockeClothes() const
{
    // currentIndex is -1 when the list shows no entry.
    if (m_other.cboLocke->currentIndex() < 0)
        return std::nullopt;
    return m_other.cboLocke->id();
}

GrantChoices PartyPages::grants() const
{
    GrantChoices g;
    // Row 0, "Don´t change anything", sets nothing, so Airship keeps GrantChoices' default.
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
    // Spell box k fills Spells[k] in the same order the Spells page builds them.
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
    // Ctrl+Tab handling is left to the strip; the key code and shift state are passed on
    // unchanged.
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
    // Checking the row fires toggled, which calls optItems_Click(ClearOutRow); that returns at
    // once, so the move below is the only move of the pointer.
    m_items.optItems[ClearOutRow]->setChecked(true);
    m_items.imgPoint->move(m_items.imgPoint->x(), PointerHiddenTop);
}

void PartyPages::optItems_Click(int index)
{
    // The clear-out row is handled by chooseClearOut; letting it fall through would put the
    // pointer beside the title bar.
    if (index == ClearOutRow)
        return;
    // The Left stays fixed and the Top follows the chosen row.
    m_items.imgPoint->move(PointerLeft, m_items.optItems[index]->y());
}

void PartyPages::optItems_MouseMove(int index)
{
    if (index == ClearOutRow) {
        chooseClearOut();
        return;
    }
    m_items.imgPoint->move(PointerLeft, m_items.optItems[index]->y());
    // setChecked fires toggled and then optItems_Click, which moves the pointer to the same place
    // again.
    m_items.optItems[index]->setChecked(true);
}

void PartyPages::lblItems_MouseMove(int index)
{
    // A caption and its option share an index, since both are stored under ItemRow of the same
    // choice, so hovering a caption chooses the option on its row.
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
    // Minutes and seconds take 59 as their upper limit.
    ClampTextBox(*m_misc.txtMinutes, LastMinute);
}

void PartyPages::txtSeconds_Change()
{
    ClampTextBox(*m_misc.txtSeconds, LastMinute);
}

void PartyPages::txtBTime_Change(int index)
{
    // Battle timers and Coarl take the byte's full upper limit, ByteRange.high, instead of 59.
    ClampTextBox(*m_battleCharacters.txtBTime[index], ByteRange.high);
}

void PartyPages::txtCoarl_Change()
{
    ClampTextBox(*m_other.txtCoarl, ByteRange.high);
}

}  // namespace tessaril
