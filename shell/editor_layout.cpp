#include "shell/editor_layout.h"

#include <algorithm>
#include <vector>

#include "document/catalogues.h"
#include "pages/character/character_page.h"
#include "widgets/field_text.h"
#include "widgets/fonts.h"
#include "widgets/pictures.h"
#include "widgets/tab_strip.h"

namespace tessaril::editor_layout {

namespace {

// Pictures of the image list that the tabs show: the portraits run up to image 15, which the
// last two character tabs share; images 17 and 19 are the pointing hand.
constexpr int LastPortrait = 15;
constexpr int UpperHand = 17;
constexpr int LowerHand = 19;

constexpr Twips CharacterStrip{120, 120, 5895, 6135};
constexpr Twips CharacterArea{360, 1200, 5535, 4935};
// The pages of each right-hand strip stand at one place; page switching moves all but one away.
constexpr Twips UpperArea{6360, 240, 3855, 2775};
constexpr Twips SpellsArea{6360, 240, 3855, 2895};  // taller than its siblings
constexpr Twips LowerArea{6360, 4080, 3855, 2055};

}  // namespace

Containers Build(QWidget* client)
{
    using P = TabStrip::Placement;
    Containers c;
    std::array<QWidget*, 4>& upper = c.party.picOptions1;
    std::array<QWidget*, 3>& lower = c.party.picOptions2;
    Form form(client);
    // The window's own children in creation order (the image list and the open dialog are not
    // controls here). Each page lies in front of its strip, each strip's first page in front of
    // the strip's other pages.
    lower[0] = form.page("picOptions2(0)", LowerArea);
    upper[0] = form.page("picOptions1(0)", UpperArea);
    c.picOptions = form.page("picOptions", CharacterArea);
    // The character tabs fill the band down to the character page; the last two share a picture.
    c.tbsOptions = form.strip(
        "tbsOptions", CharacterStrip, P::TopRows, FromAscii(catalogues::CharacterNames),
        +[](int tab) { return std::min(tab, LastPortrait); }, "Characters",
        CharacterArea.top - CharacterStrip.top);
    upper[1] = form.page("picOptions1(1)", UpperArea);
    upper[2] = form.page("picOptions1(2)", UpperArea, fonts::ItemsPage, pictures::ItemsBackground);
    upper[3] = form.page("picOptions1(3)", SpellsArea);
    c.party.tbsOptions1 = form.strip(
        "tbsOptions1", {6240, 120, 4095, 3375}, P::Bottom, {"Airship", "Misc.", "Items", "Spells"},
        +[](int) { return UpperHand; }, "Party pages");
    lower[1] = form.page("picOptions2(1)", LowerArea);
    lower[2] = form.page("picOptions2(2)", LowerArea);
    c.party.tbsOptions2 = form.strip(
        "tbsOptions2", {6240, 3720, 4095, 2535}, P::Top, {"Battle C", "Battle E", "Other"},
        +[](int) { return LowerHand; }, "Battle and other pages");

    // Qt stacks later siblings on top; lowering each in creation order puts the first in front.
    for (QObject* child : client->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            widget->lower();
    return c;
}

void SetFocusOrder(const Containers& containers, const CharacterPage& characters, const PartyPages& party)
{
    using Page = PartyPages::Page;
    std::vector<QWidget*> order{containers.tbsOptions};
    const auto add = [&order](const std::vector<QWidget*>& page) {
        order.insert(order.end(), page.begin(), page.end());
    };
    add(characters.focusOrder());
    order.push_back(containers.party.tbsOptions1);
    add(party.focusOrder(Page::Airship));
    add(party.focusOrder(Page::Misc));
    add(party.focusOrder(Page::Items));
    order.push_back(containers.party.tbsOptions2);
    for (const Page page : {Page::Spells, Page::BattleCharacters, Page::BattleEnemies, Page::Other})
        add(party.focusOrder(page));
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace tessaril::editor_layout
