// The fixed lists: every entry, the ids they stand for, and the stored id -> entry rule.
#include <QtTest>

#include "shell/catalogues.h"

using namespace tessaril::catalogues;

namespace {

// Maps a data row's catalogue name to its list. Any name not matched falls through to Clothes.
const Catalogue& byName(const QString& name)
{
    if (name == "Weapons") return Weapons();
    if (name == "Helmets") return Helmets();
    if (name == "Armors") return Armors();
    if (name == "Relics") return Relics();
    if (name == "Commands") return Commands();
    if (name == "Portraits") return Portraits();
    return Clothes();
}

}  // namespace

class CataloguesTest : public QObject {
    Q_OBJECT
private slots:
    void entries_data();
    void entries();
    void positionForId_data();
    void positionForId();
    void idOfEntry_data();
    void idOfEntry();
    void characterNames();
};

// The counts include the trailing "255-Nothing" entry where there is one. For example, weapons 0
// to 104 are 105 entries plus Nothing, which makes 106, and helmets 105 to 131 are 27 plus
// Nothing, which makes 28. Clothes has no Nothing entry and steps by 8.
void CataloguesTest::entries_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstId");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("endsWithNothing");
    QTest::addColumn<QStringList>("samples");  // entries that must appear somewhere in the list

    QTest::newRow("weapons and shields: 0 to 104, then nothing")
        << "Weapons" << 106 << 0 << 1 << true
        << QStringList{"0-Dirk", "12-Rune Edge", "61-Chocobo Brsh", "89-Tiger Fangs", "90-Buckler",
                       "101-TortoiseShld", "104-Force Shld"};
    QTest::newRow("helmets: 105 to 131, then nothing")
        << "Helmets" << 28 << 105 << 1 << true
        << QStringList{"105-Leather Hat", "113-Bard's Hat", "131-Titanium"};
    QTest::newRow("armor: 132 to 162, then nothing")
        << "Armors" << 32 << 132 << 1 << true
        << QStringList{"132-LeatherArmor", "155-Imp's Armor", "162-Snow Muffler"};
    QTest::newRow("relics: 176 to 230, then nothing")
        << "Relics" << 56 << 176 << 1 << true
        << QStringList{"176-Goggles", "186-Running Shoes", "228-Exp. Egg", "230-Sprint Shoes"};
    QTest::newRow("battle commands: 0 to 29, then nothing")
        << "Commands" << 31 << 0 << 1 << true
        << QStringList{"0-Fight", "7-SwdTech", "21-Def.", "23-X Magic", "29-Magitek"};
    QTest::newRow("portraits: 0 to 20, two Terras, no empty entry")
        << "Portraits" << 21 << 0 << 1 << false
        << QStringList{"0-Terra", "7-Strago", "14-Vicks", "18-Terra", "20-Ghost"};
    QTest::newRow("clothes: 32, 40, 48")
        << "Clothes" << 3 << 32 << 8 << false
        << QStringList{"32-Normal", "40-Soldier", "48-Merchant"};
}

void CataloguesTest::entries()
{
    QFETCH(QString, catalogue);
    QFETCH(int, count);
    QFETCH(int, firstId);
    QFETCH(int, step);
    QFETCH(bool, endsWithNothing);
    QFETCH(QStringList, samples);

    // Each field of the catalogue is compared with the row's values before the per-entry walk
    // below.
    const Catalogue& c = byName(catalogue);
    QCOMPARE(c.entries.size(), count);
    QCOMPARE(c.firstId, firstId);
    QCOMPARE(c.endsWithNothing, endsWithNothing);
    // idChars is 2 for portraits and clothes, whose ids go up to 20 and 48. It is 3 for the other
    // lists, whose ids, with Nothing's 255, can take three digits.
    QCOMPARE(c.idChars, catalogue == "Portraits" || catalogue == "Clothes" ? 2 : 3);
    for (const QString& sample : samples)
        QVERIFY2(c.entries.contains(sample), qPrintable(sample));

    // Every entry is "id-name" with the id its position stands for, read back by the id rule.
    for (int p = 0; p < count; ++p) {
        const QString& entry = c.entries[p];
        const bool nothing = endsWithNothing && p == count - 1;
        // Position p stands for firstId plus step times p, except the last entry of a list that
        // ends with nothing, which is 255. For example, clothes at p = 2 is 32 + 8 × 2 = 48, and
        // helmets at p = 27 is 255.
        const int id = nothing ? 255 : firstId + step * p;
        QVERIFY2(entry.startsWith(QString::number(id) + "-"), qPrintable(entry));
        // The name follows the id's digits and the dash. It must have 1 to 13 characters.
        const QString name = entry.mid(QString::number(id).size() + 1);
        QVERIFY2(!name.isEmpty() && name.size() <= 13, qPrintable(entry));
        // Both directions must agree: the entry reads back as its id, and the id finds the entry's
        // position.
        QCOMPARE(IdOfEntry(c, entry), id);
        QCOMPARE(PositionForId(c, id), p);
    }
    if (endsWithNothing)
        QCOMPARE(c.entries.last(), QStringLiteral("255-Nothing"));
}

// For a list ending with nothing, any id it has no entry for maps to the Nothing position, which
// is count - 1: weapons 105, helmets 27, armors 31, relics 55 and commands 30. Portraits and
// clothes have no such entry, so ids they lack map to -1.
void CataloguesTest::positionForId_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("position");

    QTest::newRow("a tool id in a hand shows nothing") << "Weapons" << 163 << 105;
    QTest::newRow("a helmet id in a hand shows nothing") << "Weapons" << 105 << 105;
    QTest::newRow("a normal item in a hand shows nothing") << "Weapons" << 254 << 105;
    QTest::newRow("a shield id in the helmet slot shows nothing") << "Helmets" << 104 << 27;
    QTest::newRow("the first armor id in the helmet slot shows nothing") << "Helmets" << 132 << 27;
    // 162 - 132 = 30, the last real armor. It sits just before Nothing at 31.
    QTest::newRow("last armor") << "Armors" << 162 << 30;
    QTest::newRow("a tool id as armor shows nothing") << "Armors" << 163 << 31;
    QTest::newRow("below the relics shows nothing") << "Relics" << 175 << 55;
    QTest::newRow("above the relics shows nothing") << "Relics" << 231 << 55;
    QTest::newRow("command 30 shows nothing") << "Commands" << 30 << 30;
    QTest::newRow("a negative id shows nothing") << "Commands" << -1 << 30;
    QTest::newRow("portrait 21 shows no entry") << "Portraits" << 21 << -1;
    QTest::newRow("portrait 255 shows no entry") << "Portraits" << 255 << -1;
    // Clothes ids off the step-of-8 grid from 32, such as 33 and 36, or outside 32 to 48, such as
    // 24, 56 and 0, all map to -1.
    QTest::newRow("clothes between two outfits leave the list") << "Clothes" << 36 << -1;
    QTest::newRow("clothes one past an outfit leave the list") << "Clothes" << 33 << -1;
    QTest::newRow("clothes one step past the last") << "Clothes" << 56 << -1;
    QTest::newRow("clothes one step before the first") << "Clothes" << 24 << -1;
    QTest::newRow("clothes 0") << "Clothes" << 0 << -1;
}

void CataloguesTest::positionForId()
{
    QFETCH(QString, catalogue);
    QFETCH(int, id);
    QFETCH(int, position);
    QCOMPARE(PositionForId(byName(catalogue), id), position);
}

// The row names say the id is read from the catalogue's first idChars characters. So "0-Dirk"
// reads "0-D" as 0, "20-Ghost" reads "20", and an empty entry reads 0.
void CataloguesTest::idOfEntry_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("id");

    QTest::newRow("one digit, three characters read") << "Weapons" << "0-Dirk" << 0;
    QTest::newRow("two digits") << "Weapons" << "12-Rune Edge" << 12;
    QTest::newRow("three digits") << "Relics" << "255-Nothing" << 255;
    QTest::newRow("portrait: two characters") << "Portraits" << "7-Strago" << 7;
    QTest::newRow("portrait 20") << "Portraits" << "20-Ghost" << 20;
    QTest::newRow("clothes") << "Clothes" << "48-Merchant" << 48;
    QTest::newRow("no entry chosen reads 0") << "Weapons" << "" << 0;
}

void CataloguesTest::idOfEntry()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, entry);
    QFETCH(int, id);
    QCOMPARE(IdOfEntry(byName(catalogue), entry), id);
}

// The whole list is compared, so the count of sixteen names and their order both matter.
void CataloguesTest::characterNames()
{
    QCOMPARE(CharacterNames(),
             (QStringList{"Terra", "Locke", "Cyan", "Shadow", "Edgar", "Sabin", "Celes", "Strago",
                          "Relm", "Setzer", "Mog", "Gau", "Gogo", "Umaro", "Leo", "Kefka"}));
}

QTEST_MAIN(CataloguesTest)
#include "test_catalogues.moc"
