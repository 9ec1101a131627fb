/*
 * Holds the fixed lists the editor shows values with, each entry written as its id, a dash and its
 * text, and finds entries by id. Each list becomes a Catalogue that records its first id and
 * whether it ends in "255-Nothing". The character names are a bare span without ids. PositionForId
 * works out the step of a list's ids from its first and last entries and maps an id to its place
 * in the list. IdOfEntry reads the id back out of an entry's text through EntryId.
 */
#include "document/catalogues.h"

#include <iterator>

#include "document/layout.h"
#include "document/numeric.h"

namespace tessaril::catalogues {

namespace {

// Every entry as the list shows it; ids run from the list's first id in steps of one (the
// clothes: of eight), and the equipment and command lists end with "255-Nothing".
// clang-format off
constexpr std::string_view WeaponsEntries[] = {
    "0-Dirk", "1-MithrilKnife", "2-Guardian", "3-Air Lancet", "4-ThiefKnife",
    "5-Assassin", "6-Man Eater", "7-SwordBreaker", "8-Graedus", "9-ValiantKnife",
    "10-MithrilBlade", "11-RegalCutlass", "12-Rune Edge", "13-Flame Sabre",
    "14-Blizzard", "15-ThunderBlade", "16-Epee", "17-Break Blade", "18-Drainer",
    "19-Enhancer", "20-Crystal", "21-Falchion", "22-Soul Sabre", "23-Ogre Nix",
    "24-Excalibur", "25-Scimitar", "26-Illumina", "27-Ragnarok", "28-Atma Weapon",
    "29-Mithril Pike", "30-Trident", "31-Stout Spear", "32-Partisan",
    "33-Pearl Lance", "34-Gold Lance", "35-Aura Lance", "36-Imp Halbred",
    "37-Imperial", "38-Kodachi", "39-Blossom", "40-Hardened", "41-Striker",
    "42-Stunner", "43-Ashura", "44-Kotetsu", "45-Forged", "46-Tempest",
    "47-Murasame", "48-Aura", "49-Strato", "50-Sky Render", "51-Heal Rod",
    "52-Mithril Rod", "53-Fire Rod", "54-Ice Rod", "55-Thunder Rod", "56-Poison Rod",
    "57-Pearl Rod", "58-Gravity Rod", "59-Punisher", "60-Magus Rod",
    "61-Chocobo Brsh", "62-DaVinci Brsh", "63-Magical Brsh", "64-Rainbow Brsh",
    "65-Shuriken", "66-Ninja Star", "67-Tack Star", "68-Flail", "69-Full Moon",
    "70-Morning Star", "71-Boomerang", "72-Rising Sun", "73-Hawk Eye",
    "74-Bone Club", "75-Sniper", "76-Wing Edge", "77-Cards", "78-Darts",
    "79-Doom Darts", "80-Trump", "81-Dice", "82-Fixed Dice", "83-MetalKnuckle",
    "84-Mithril Claw", "85-Kaiser", "86-Poison Claw", "87-Fire Knuckle",
    "88-Dragon Claw", "89-Tiger Fangs", "90-Buckler", "91-Heavy Shld",
    "92-Mithril Shld", "93-Gold Shld", "94-Aegis Shld", "95-Diamond Shld",
    "96-Flame Shld", "97-Ice Shld", "98-Thunder Shld", "99-Crystal Shld",
    "100-Genji Shld", "101-TortoiseShld", "102-Cursed Shld", "103-Paladin Shld",
    "104-Force Shld", "255-Nothing"};
// clang-format on

// clang-format off
constexpr std::string_view HelmetsEntries[] = {
    "105-Leather Hat", "106-Hair Band", "107-Plumed Hat", "108-Beret",
    "109-Magus Hat", "110-Bandana", "111-Iron Helmet", "112-Coronet",
    "113-Bard's Hat", "114-Green Beret", "115-Head Band", "116-Mithril Helm",
    "117-Tiara", "118-Gold Helmet", "119-Tiger Mask", "120-Red Cap",
    "121-Mystery Veil", "122-Circlet", "123-Regal Crown", "124-Diamond Helm",
    "125-Dark Hood", "126-Crystal Helm", "127-Oath Veil", "128-Cat Hood",
    "129-Genji Helmet", "130-Thornlet", "131-Titanium", "255-Nothing"};
// clang-format on

// clang-format off
constexpr std::string_view ArmorsEntries[] = {
    "132-LeatherArmor", "133-Cotton Robe", "134-Kung Fu Suit", "135-Iron Armor",
    "136-Silk Robe", "137-Mithril Vest", "138-Ninja Gear", "139-White Dress",
    "140-Mithril Mail", "141-Gaia Gear", "142-Mirage Vest", "143-Gold Armor",
    "144-Power Sash", "145-Light Robe", "146-Diamond Vest", "147-Red Jacket",
    "148-Force Armor", "149-Diamond Armor", "150-Dark Gear", "151-Tao Robe",
    "152-Crystal Mail", "153-Czarina Gown", "154-Genji Armor", "155-Imp's Armor",
    "156-Minerva", "157-Tabby Suit", "158-Chocobo Suit", "159-Moogle Suit",
    "160-Nutkin Suit", "161-BehemothSuit", "162-Snow Muffler", "255-Nothing"};
// clang-format on

// clang-format off
constexpr std::string_view RelicsEntries[] = {
    "176-Goggles", "177-Star Pendant", "178-Peace Ring", "179-Amulet",
    "180-White Cape", "181-Jewel Ring", "182-Fairy Ring", "183-Barrier Ring",
    "184-MithrilGlove", "185-Guard Ring", "186-Running Shoes", "187-Wall Ring",
    "188-Cherub Down", "189-Cure Ring", "190-True Knight", "191-DragoonBoots",
    "192-Zephyr Cape", "193-Czarina Cape", "194-Cursed Ring", "195-Earrings",
    "196-Atlas Armlet", "197-Blizzard Orb", "198-Rage Ring", "199-Sneak Ring",
    "200-Pod Bracelet", "201-Hero Ring", "202-Ribbon", "203-Muscle Belt",
    "204-Crystal Orb", "205-Gold Hairpin", "206-Economizer", "207-Thief Glove",
    "208-Gauntlet", "209-Genji Glove", "210-Hyper Wrist", "211-Offering",
    "212-Beads", "213-Black Belt", "214-Coin Toss", "215-FakeMustache",
    "216-Gem Box", "217-Dragon Horn", "218-Merit Award", "219-Memento Ring",
    "220-Safety Bit", "221-Relic Ring", "222-Moogle Charm", "223-Charm Bangle",
    "224-Marvel Shoes", "225-Back Guard", "226-Gale Hairpin", "227-Sniper Sight",
    "228-Exp. Egg", "229-Tintinabar", "230-Sprint Shoes", "255-Nothing"};
// clang-format on

// clang-format off
constexpr std::string_view CommandsEntries[] = {
    "0-Fight", "1-Items", "2-Magic", "3-Morph", "4-Revert", "5-Steal", "6-Capture",
    "7-SwdTech", "8-Throw", "9-Tools", "10-Blitz", "11-Runic", "12-Lore",
    "13-Sketch", "14-Control", "15-Slot", "16-Rage", "17-Leap", "18-Mimic",
    "19-Dance", "20-Row", "21-Def.", "22-Jump", "23-X Magic", "24-GP Rain",
    "25-Summon", "26-Health", "27-Shock", "28-Possess", "29-Magitek", "255-Nothing"};
// clang-format on

// clang-format off
constexpr std::string_view PortraitsEntries[] = {
    "0-Terra", "1-Locke", "2-Cyan", "3-Shadow", "4-Edgar", "5-Sabin", "6-Celes",
    "7-Strago", "8-Relm", "9-Setzer", "10-Mog", "11-Gau", "12-Gogo", "13-Umaro",
    "14-Vicks", "15-Imp", "16-Leo", "17-Banon", "18-Terra", "19-Wedge", "20-Ghost"};
// clang-format on

// clang-format off
constexpr std::string_view ClothesEntries[] = {
    "32-Normal", "40-Soldier", "48-Merchant"};
// clang-format on

// clang-format off
constexpr std::string_view CharacterNameEntries[] = {
    "Terra", "Locke", "Cyan", "Shadow", "Edgar", "Sabin", "Celes", "Strago", "Relm",
    "Setzer", "Mog", "Gau", "Gogo", "Umaro", "Leo", "Kefka"};
// clang-format on

static_assert(std::size(CharacterNameEntries) == layout::SlotCount);

}  // namespace

// The second value is each list's first id and matches its first entry. The third value is true
// for the lists that end in "255-Nothing".
constexpr Catalogue Weapons{WeaponsEntries, 0, true, 3};
constexpr Catalogue Helmets{HelmetsEntries, 105, true, 3};
constexpr Catalogue Armors{ArmorsEntries, 132, true, 3};
constexpr Catalogue Relics{RelicsEntries, 176, true, 3};
constexpr Catalogue Commands{CommandsEntries, 0, true, 3};
// Portraits and clothes have no Nothing entry, so an id outside their runs finds no position and
// gives -1.
constexpr Catalogue Portraits{PortraitsEntries, 0, false, 2};
constexpr Catalogue Clothes{ClothesEntries, 32, false, 2};
// Names in slot order, with no ids. The static_assert above holds their count to
// layout::SlotCount.
constexpr std::span<const std::string_view> CharacterNames{CharacterNameEntries};

int PositionForId(const Catalogue& catalogue, int id)
{
    const int count = static_cast<int>(catalogue.entries.size());
    // The run leaves out the closing Nothing entry, whose id of 255 would break the even step of
    // the ids.
    const int run = count - (catalogue.endsWithNothing ? 1 : 0);
    // Ids of a run step evenly: by one in every list but the clothes, whose ids go 32, 40, 48.
    const int step =
        run > 1 ? (IdOfEntry(catalogue, catalogue.entries[run - 1]) - catalogue.firstId) / (run - 1) : 1;
    // For the clothes the run is 3, the last id is 48 and the step is (48 - 32) / 2 = 8. Id 40
    // gives offset 8 and position 1, while id 36 gives offset 4, which is no multiple of 8. A run
    // of a single entry takes step 1, which avoids dividing by zero.
    const int offset = id - catalogue.firstId;
    // For the weapons the run is 105 and the step is (104 - 0) / 104 = 1. So id 12 is position 12,
    // while 200 and 255 both fall past the run, as does any id below the first id.
    if (offset >= 0 && offset % step == 0 && offset / step < run)
        return offset / step;
    // Every id outside the run, 255 included, maps to the Nothing entry in the lists that have
    // one, so an unknown equipment id shows as Nothing. The other lists give -1.
    return catalogue.endsWithNothing ? count - 1 : -1;
}

int IdOfEntry(const Catalogue& catalogue, std::string_view entryText)
{
    // The id comes from the entry's text, read by EntryId with the catalogue's idChars, not from
    // the entry's position.
    return EntryId(entryText, catalogue.idChars);
}

}  // namespace tessaril::catalogues
