#pragma once
// The frame of the main window: its client area, the page containers and the three tab strips,
// and the order in which the Tab key visits the strips and the pages. The pages' own controls
// are laid out by the pages' rows.

#include <QWidget>

#include "pages/party/party_pages.h"
#include "widgets/form.h"
#include "widgets/twips.h"

namespace tessaril {

class CharacterPage;
class TabStrip;

namespace editor_layout {

inline constexpr Twips ClientArea{0, 0, 10485, 6375};

struct Containers {
    TabStrip* tbsOptions;
    QWidget* picOptions;  // the character page
    PartyContainers party;
};

// Builds the pages and the strips onto the window's client area, in creation order: an earlier
// one lies in front of a later one.
Containers Build(QWidget* client);

// Chains the Tab key through the strips and the pages.
void SetFocusOrder(const Containers& containers, const CharacterPage& characters, const PartyPages& party);

}  // namespace editor_layout
}  // namespace tessaril
