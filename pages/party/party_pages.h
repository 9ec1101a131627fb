#pragma once
// The party-wide pages: page switching of the two right-hand strips, the Items page,
// the clamped fields, and the values and grant choices the writer reads.

#include <QObject>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/expected.h"
#include "document/game_state.h"
#include "pages/party/party_rows.h"

class QEvent;
class QWidget;

namespace tessaril {

class TabStrip;

// The party-wide values as the texts of the fields that show them.
struct PartyTexts {
    std::string Money;
    std::string Steps;
    std::string Hours;
    std::string Minutes;
    std::string Seconds;
    std::array<std::string, layout::BattleHP.count> BattleHP;
    std::array<std::string, layout::BattleMP.count> BattleMP;
    std::array<std::string, layout::BattleTimer.count> BattleTimer;
    std::array<std::string, layout::EnemyHP.count> EnemyHP;
    std::string Morph;
    std::string Coarl;

    friend bool operator==(const PartyTexts&, const PartyTexts&) = default;
};

// Every text read as the number its field stores, the clothes as `clothes`. The first text
// that does not fit its field is the error, named by its field's caption.
Expected<PartyValues> ReadPartyTexts(const PartyTexts& texts, std::uint8_t clothes);

// The strips and the page containers the party pages are built into; tab k of a strip shows
// its page k - 1.
struct PartyContainers {
    TabStrip* tbsOptions1;
    std::array<QWidget*, 4> picOptions1;  // Airship, Misc., Items, Spells
    TabStrip* tbsOptions2;
    std::array<QWidget*, 3> picOptions2;  // Battle C, Battle E, Other
};

class PartyPages : public QObject {
    Q_OBJECT
public:
    enum class Page { Airship, Misc, Items, Spells, BattleCharacters, BattleEnemies, Other };

    // Builds every page's controls into its container.
    explicit PartyPages(const PartyContainers& containers);

    // A page's controls in the order the Tab key visits them.
    std::vector<QWidget*> focusOrder(Page page) const;

    // Puts the loaded values into the fields (their change handlers run), and the clothes entry
    // when the list has one for the clothes byte (otherwise the list stays as it is).
    void showLoaded(const GameState& state);
    PartyTexts texts() const;
    // The fields' texts as numbers (ReadPartyTexts), with the clothes shown; the clothes value
    // is 0 when the list shows no entry.
    Expected<PartyValues> values() const;
    // The id of the clothes entry shown; nothing when none is shown.
    std::optional<std::uint8_t> lockeClothes() const;
    GrantChoices grants() const;

    void tbsOptions1_Click();
    void tbsOptions1_KeyDown(int keyCode, int shift);
    void tbsOptions2_Click();
    void tbsOptions2_KeyDown(int keyCode, int shift);
    void optItems_Click(int index);
    void optItems_MouseMove(int index);
    void lblItems_MouseMove(int index);
    void lblClearout_MouseMove();
    void lblClearout_Click();
    void txtMinutes_Change();
    void txtSeconds_Change();
    void txtBTime_Change(int index);
    void txtCoarl_Change();

protected:
    // MouseMove of the Items rows and Click of lblClearout.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseClearOut() const;

    PartyContainers m_containers;
    // Where the shown page of each strip stands: where the layout put the pages.
    int m_shownLeft1;
    int m_shownLeft2;
    AirshipControls m_airship;
    MiscControls m_misc;
    ItemsControls m_items;
    SpellsControls m_spells;
    BattleCharactersControls m_battleCharacters;
    BattleEnemiesControls m_battleEnemies;
    OtherControls m_other;
};

}  // namespace tessaril
