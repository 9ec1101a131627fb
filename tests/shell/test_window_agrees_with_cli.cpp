// The window and tessaril-state agree: each real state loaded into the window shows in every
// field and list what `tessaril-state dump` prints of it.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/state_tool.h"
#include "document/catalogues.h"
#include "fixture/state_forms.h"
#include "harness/editor_window.h"

using namespace tessaril;
using nlohmann::json;

namespace {

// Runs the dump command of the state tool in-process on path and parses what it printed as JSON. A
// non-zero exit records a test failure with the tool's error output.
json dumped(const QString& path)
{
    std::ostringstream out, err;
    if (cli::RunStateTool({"dump", path.toStdString()}, out, err) != 0)
        QTest::qFail(err.str().c_str(), __FILE__, __LINE__);
    return json::parse(out.str());
}

// Formats a dumped integer as a line edit shows it. Reading it as long long keeps wide values
// whole.
QString number(const json& value)
{
    return QString::number(value.get<long long>());
}

// What a list shows of a list value of the dump: its entry, or for an id the list has no
// entry for, what the list shows then ("255-Nothing", or nothing).
QString entry(const json& value, const catalogues::Catalogue& list)
{
    // A value with text shows as that text. Otherwise its id is looked up in the list, and a
    // negative position stands for a list that shows nothing.
    if (!value["text"].is_null())
        return QString::fromStdString(value["text"].get<std::string>());
    const int position = catalogues::PositionForId(list, value["id"].get<int>());
    return position < 0 ? QString() : QString::fromLatin1(list.entries[std::size_t(position)].data());
}

}  // namespace

class WindowAgreesWithCliTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlShowsWhatDumpPrints_data();
    void everyControlShowsWhatDumpPrints();
};

void WindowAgreesWithCliTest::everyControlShowsWhatDumpPrints_data()
{
    QTest::addColumn<QString>("file");
    // There is one row per real state, named by its file.
    for (const testing::RealForm& form : testing::RealForms)
        QTest::newRow(form.file) << QString::fromLatin1(form.file);
}

void WindowAgreesWithCliTest::everyControlShowsWhatDumpPrints()
{
    QFETCH(QString, file);
    testing::EditorWindow w;
    const QString path = w.filePath(file);
    // The real state is written to a file of the window's, so the window and the tool read the
    // same bytes.
    QVERIFY(testing::writeFile(testing::nativePath(path), testing::realState(file.toStdString())));
    w.takeNewestState = true;  // as tessaril-state reads an archive of several
    w.load(path);
    // Loading must report no errors before any field is compared.
    QCOMPARE(w.errors, QStringList());
    const json state = dumped(path);
    // Both lambdas find controls by their object names, which must match the window's control
    // names.
    const auto text = [&](const char* name) {
        return w.control<QLineEdit>(QString::fromLatin1(name))->text();
    };
    const auto shown = [&](const QString& name) { return w.control<QComboBox>(name)->currentText(); };

    // The party's fields; minutes and seconds above 59 show as 59, as the window clamps them.
    const json& party = state["party"];
    QCOMPARE(text("txtMoney"), number(party["money"]));
    QCOMPARE(text("txtSteps"), number(party["steps"]));
    QCOMPARE(text("txtHours"), number(party["play_time"]["hours"]));
    // For example, a dumped 75 minutes is expected as 59, while 12 stays 12.
    QCOMPARE(text("txtMinutes"), QString::number(std::min(party["play_time"]["minutes"].get<int>(), 59)));
    QCOMPARE(text("txtSeconds"), QString::number(std::min(party["play_time"]["seconds"].get<int>(), 59)));
    // There are four battle slots each for HP, MP and timer, and six slots for the enemies' HP.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(text(qPrintable(QStringLiteral("txtBHP(%1)").arg(i))), number(party["battle"]["hp"][i]));
        QCOMPARE(text(qPrintable(QStringLiteral("txtBMP(%1)").arg(i))), number(party["battle"]["mp"][i]));
        QCOMPARE(text(qPrintable(QStringLiteral("txtBTime(%1)").arg(i))),
                 number(party["battle"]["timer"][i]));
    }
    for (int i = 0; i < 6; ++i)
        QCOMPARE(text(qPrintable(QStringLiteral("txtEHP(%1)").arg(i))), number(party["enemies"]["hp"][i]));
    QCOMPARE(text("txtMorph"), number(party["morph_power"]));
    QCOMPARE(text("txtCoarl"), number(party["coarl"]));
    // cboLocke is compared only when the dump gives a text for the clothes.
    if (!party["locke_clothes"]["text"].is_null())
        QCOMPARE(shown("cboLocke"), entry(party["locke_clothes"], catalogues::Clothes));

    // Every character's fields and lists, tab by tab.
    const std::pair<const char*, const char*> numbers[] = {{"txtLevel", "/level"},
                                                           {"txtHPL", "/hp"},
                                                           {"txtHPR", "/max_hp"},
                                                           {"txtMPL", "/mp"},
                                                           {"txtMPR", "/max_mp"},
                                                           {"txtExp", "/experience"},
                                                           {"txtVigor", "/statistics/vigor"},
                                                           {"txtSpeed", "/statistics/speed"},
                                                           {"txtStamina", "/statistics/stamina"},
                                                           {"txtMPower", "/statistics/magic_power"}};
    // Each list control also names the catalogue that entry() uses to turn an id into what the
    // list shows.
    const std::tuple<const char*, const char*, const catalogues::Catalogue*> lists[] = {
        {"cboFace", "/face", &catalogues::Portraits},
        {"cboLHand", "/equipment/left_hand", &catalogues::Weapons},
        {"cboRHand", "/equipment/right_hand", &catalogues::Weapons},
        {"cboHelmet", "/equipment/helmet", &catalogues::Helmets},
        {"cboArmor", "/equipment/armor", &catalogues::Armors},
        {"cboRelic_1", "/equipment/relic_1", &catalogues::Relics},
        {"cboRelic_2", "/equipment/relic_2", &catalogues::Relics}};
    // There are sixteen characters, one for each tab of tbsOptions.
    QCOMPARE(state["characters"].size(), std::size_t(16));
    for (int tab = 1; tab <= 16; ++tab) {
        // The controls show one character at a time, so the tab is clicked first. Tab n shows
        // character n - 1 of the dump.
        w.clickTab(QStringLiteral("tbsOptions"), tab);
        const json& character = state["characters"][std::size_t(tab - 1)];
        // where names the file and the character in every failure message of the loop.
        const QByteArray where = QStringLiteral("%1, character %2").arg(file).arg(tab).toUtf8();
        QVERIFY2(text("txtName") == QString::fromStdString(character["name"].get<std::string>()), where);
        for (const auto& [control, pointer] : numbers)
            QVERIFY2(text(control) == number(character[json::json_pointer(pointer)]), where + " " + control);
        for (const auto& [control, pointer, list] : lists)
            QVERIFY2(shown(QString::fromLatin1(control)) ==
                         entry(character[json::json_pointer(pointer)], *list),
                     where + " " + control);
        // Each character has four command lists, checked against the Commands catalogue.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(shown(QStringLiteral("cboSkill(%1)").arg(i)) ==
                         entry(character["commands"][std::size_t(i)], catalogues::Commands),
                     where);
        // chkFloat must be checked exactly when the character's second status value is 255.
        QVERIFY2(w.control<QCheckBox>(QStringLiteral("chkFloat"))->isChecked() ==
                     (character["status"][1] == 255),
                 where);
    }
}

QTEST_MAIN(WindowAgreesWithCliTest)
#include "test_window_agrees_with_cli.moc"
