// The fixed lists: every entry, the ids they stand for, and the stored id -> entry rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/catalogues.h"

using namespace tessaril::catalogues;

namespace {

// One row per list: how many entries it has, the id of its first entry, the step between
// neighbouring ids, whether its last entry is the "255-Nothing" slot, and how many leading
// characters IdOfEntry reads. The catalogue is held by reference, so each row points at the list
// itself.
struct ListCase {
    const char* what;
    const Catalogue& catalogue;
    std::size_t count;
    int firstId;
    int step;
    bool endsWithNothing;
    std::size_t idChars;
    std::vector<std::string_view> samples;  // entries that must appear somewhere in the list
};

// Each row is checked against its list in full. For clothes, with first id 32 and step 8,
// positions 0, 1 and 2 must read 32, 40 and 48. For weapons, positions 0 to 104 must read ids 0 to
// 104, and position 105 must read 255.
TEST(Catalogues, EveryEntryIsItsIdAndAName)
{
    // clang-format off
    const ListCase cases[] = {
        {"weapons and shields: 0 to 104, then nothing", Weapons, 106, 0, 1, true, 3,
         {"0-Dirk", "12-Rune Edge", "61-Chocobo Brsh", "89-Tiger Fangs", "90-Buckler", "101-TortoiseShld",
          "104-Force Shld"}},
        {"helmets: 105 to 131, then nothing", Helmets, 28, 105, 1, true, 3,
         {"105-Leather Hat", "113-Bard's Hat", "131-Titanium"}},
        {"armor: 132 to 162, then nothing", Armors, 32, 132, 1, true, 3,
         {"132-LeatherArmor", "155-Imp's Armor", "162-Snow Muffler"}},
        {"relics: 176 to 230, then nothing", Relics, 56, 176, 1, true, 3,
         {"176-Goggles", "186-Running Shoes", "228-Exp. Egg", "230-Sprint Shoes"}},
        {"battle commands: 0 to 29, then nothing", Commands, 31, 0, 1, true, 3,
         {"0-Fight", "7-SwdTech", "21-Def.", "23-X Magic", "29-Magitek"}},
        {"portraits: 0 to 20, two Terras, no empty entry", Portraits, 21, 0, 1, false, 2,
         {"0-Terra", "7-Strago", "14-Vicks", "18-Terra", "20-Ghost"}},
        {"clothes: 32, 40, 48", Clothes, 3, 32, 8, false, 2, {"32-Normal", "40-Soldier", "48-Merchant"}},
    };
    // clang-format on
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Catalogue& list = c.catalogue;
        // ASSERT rather than EXPECT: the loop below indexes entries up to count - 1, so a shorter
        // list would be read past its end.
        ASSERT_EQ(list.entries.size(), c.count);
        EXPECT_EQ(list.firstId, c.firstId);
        EXPECT_EQ(list.endsWithNothing, c.endsWithNothing);
        EXPECT_EQ(list.idChars, c.idChars);
        for (const std::string_view sample : c.samples)
            EXPECT_NE(std::find(list.entries.begin(), list.entries.end(), sample), list.entries.end())
                << sample;

        // Every entry is "id-name" with the id its position stands for, read back by the id rule.
        for (std::size_t p = 0; p < c.count; ++p) {
            const std::string_view entry = list.entries[p];
            // Only the final position of a list that ends with nothing takes id 255. Every other
            // position follows firstId + step * position.
            const bool nothing = c.endsWithNothing && p == c.count - 1;
            const int id = nothing ? 255 : c.firstId + c.step * static_cast<int>(p);
            const std::string prefix = std::to_string(id) + "-";
            ASSERT_TRUE(entry.starts_with(prefix)) << entry;
            const std::string_view name = entry.substr(prefix.size());
            // Each name after the "id-" prefix must be non-empty and at most 13 characters long.
            EXPECT_TRUE(!name.empty() && name.size() <= 13) << entry;
            // The id is checked both ways: read back from the entry's text, and mapped from the id
            // to this same position.
            EXPECT_EQ(IdOfEntry(list, entry), id) << entry;
            EXPECT_EQ(PositionForId(list, id), static_cast<int>(p)) << entry;
        }
        if (c.endsWithNothing) {
            EXPECT_EQ(list.entries.back(), "255-Nothing");
        }
    }
}

// For ids that no entry stands for, lists ending with nothing give the index of that last slot:
// weapons 105, helmets 27, armor 31, relics 55, commands 30. Portraits and clothes have no such
// slot and give -1.
TEST(Catalogues, IdsOutsideAListShowNothingOrNoEntry)
{
    const struct {
        const char* what;
        const Catalogue& catalogue;
        int id;
        int position;
    } cases[] = {
        {"a tool id in a hand shows nothing", Weapons, 163, 105},
        {"a helmet id in a hand shows nothing", Weapons, 105, 105},
        {"a normal item in a hand shows nothing", Weapons, 254, 105},
        {"a shield id in the helmet slot shows nothing", Helmets, 104, 27},
        {"the first armor id in the helmet slot shows nothing", Helmets, 132, 27},
        {"last armor", Armors, 162, 30},
        {"a tool id as armor shows nothing", Armors, 163, 31},
        {"below the relics shows nothing", Relics, 175, 55},
        {"above the relics shows nothing", Relics, 231, 55},
        {"command 30 shows nothing", Commands, 30, 30},
        {"a negative id shows nothing", Commands, -1, 30},
        {"portrait 21 shows no entry", Portraits, 21, -1},
        {"portrait 255 shows no entry", Portraits, 255, -1},
        {"clothes between two outfits leave the list", Clothes, 36, -1},
        {"clothes one past an outfit leave the list", Clothes, 33, -1},
        {"clothes one step past the last", Clothes, 56, -1},
        {"clothes one step before the first", Clothes, 24, -1},
        {"clothes 0", Clothes, 0, -1},
    };
    // "last armor" (162 at position 30) is a real entry, kept as the edge just below the tool id
    // 163 that falls to position 31.
    for (const auto& c : cases)
        EXPECT_EQ(PositionForId(c.catalogue, c.id), c.position) << c.what;
}

// IdOfEntry reads only the list's idChars leading characters. "0-Dirk" read as "0-D" still gives
// 0, and an empty entry gives 0.
TEST(Catalogues, IdOfEntryReadsTheListsIdCharacters)
{
    const struct {
        const char* what;
        const Catalogue& catalogue;
        std::string_view entry;
        int id;
    } cases[] = {
        {"one digit, three characters read", Weapons, "0-Dirk", 0},
        {"two digits", Weapons, "12-Rune Edge", 12},
        {"three digits", Relics, "255-Nothing", 255},
        {"portrait: two characters", Portraits, "7-Strago", 7},
        {"portrait 20", Portraits, "20-Ghost", 20},
        {"clothes", Clothes, "48-Merchant", 48},
        {"no entry chosen reads 0", Weapons, "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IdOfEntry(c.catalogue, c.entry), c.id) << c.what;
}

TEST(Catalogues, CharacterNamesAreTheSixteenTabs)
{
    const std::vector<std::string_view> expected{"Terra", "Locke",  "Cyan", "Shadow", "Edgar", "Sabin",
                                                 "Celes", "Strago", "Relm", "Setzer", "Mog",   "Gau",
                                                 "Gogo",  "Umaro",  "Leo",  "Kefka"};
    // The names are compared as a whole vector, so both the order and the count of sixteen must
    // match.
    EXPECT_EQ(std::vector<std::string_view>(CharacterNames.begin(), CharacterNames.end()), expected);
}

}  // namespace
