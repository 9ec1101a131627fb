#pragma once
// The fixed lists of the window: entries read "id-name"; ids run from the list's first id,
// and the equipment and command lists end with "255-Nothing".

#include <cstddef>
#include <span>
#include <string_view>

namespace tessaril::catalogues {

struct Catalogue {
    std::span<const std::string_view> entries;
    int firstId;
    bool endsWithNothing;  // last entry "255-Nothing"
    std::size_t idChars;   // characters an entry's id is read from: 3, or 2 for portraits and clothes
};

extern const Catalogue Weapons;                                 // cboLHand, cboRHand
extern const Catalogue Helmets;                                 // cboHelmet
extern const Catalogue Armors;                                  // cboArmor
extern const Catalogue Relics;                                  // cboRelic_1, cboRelic_2
extern const Catalogue Commands;                                // cboSkill(0..3)
extern const Catalogue Portraits;                               // cboFace
extern const Catalogue Clothes;                                 // cboLocke (32, 40, 48: not consecutive)
extern const std::span<const std::string_view> CharacterNames;  // the 16 slots, tab captions

// Position that shows a stored id: its place in the run, else the last entry ("255-Nothing"),
// or -1 (nothing shown) for a list without that entry.
int PositionForId(const Catalogue& catalogue, int id);
// Id of an entry text, read from its first idChars characters; "" (no entry shown) reads 0.
int IdOfEntry(const Catalogue& catalogue, std::string_view entryText);

}  // namespace tessaril::catalogues
