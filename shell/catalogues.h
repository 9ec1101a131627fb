#pragma once
// The fixed lists of the window: entries read "id-name"; ids run consecutively from the
// list's first id, and the equipment and command lists end with "255-Nothing".

#include <QString>
#include <QStringList>

namespace tessaril::catalogues {

struct Catalogue {
    QStringList entries;
    int firstId;
    bool endsWithNothing;  // last entry "255-Nothing"
    int idChars;           // characters an entry's id is read from: 3, or 2 for portraits and clothes
};

const Catalogue& Weapons();    // cboLHand, cboRHand
const Catalogue& Helmets();    // cboHelmet
const Catalogue& Armors();     // cboArmor
const Catalogue& Relics();     // cboRelic_1, cboRelic_2
const Catalogue& Commands();   // cboSkill(0..3)
const Catalogue& Portraits();  // cboFace
const Catalogue& Clothes();    // cboLocke (32, 40, 48: not consecutive)
const QStringList& CharacterNames();  // the 16 slots, tab captions

// Position that shows a stored id: id - firstId inside the run, else the last entry
// ("255-Nothing"), or -1 (nothing shown) for a list without that entry.
int PositionForId(const Catalogue& catalogue, int id);
// Id of an entry text, read from its first idChars characters.
int IdOfEntry(const Catalogue& catalogue, const QString& entryText);

}  // namespace tessaril::catalogues
