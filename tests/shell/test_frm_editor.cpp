// The main window as built: its frame, menus, controls, initial state, focus order,
// shortcuts, About and Exit.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <memory>

#include "document/catalogues.h"
#include "harness/editor_window.h"
#include "shell/frm_about.h"
#include "widgets/click_combo.h"
#include "widgets/field_text.h"
#include "widgets/limited_line_edit.h"
#include "widgets/tab_strip.h"

using namespace tessaril;

namespace {

// Converts a rectangle given in twips to pixels at 15 twips per pixel, using integer division that
// truncates each part. For example, (6360, 4080, 3855, 2055) becomes QRect(424, 272, 257, 137).
// The expected rectangles in controls_data and the About size are built the same way.
QRect fromTwips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Returns the text a user sees on a widget. Labels return their text, check boxes, option buttons
// and other buttons return their button text, and group boxes return their title. Any other widget
// returns an empty string, so data rows without a caption expect "".
QString captionOf(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(w))
        return frame->title();
    return {};
}

// Width a single-line caption needs to show whole (0 for other controls).
int neededWidth(const QWidget* w)
{
    // A label that shows a pixmap skips this branch and reaches the final 0, so its text width is
    // never counted against it.
    if (auto* label = qobject_cast<const QLabel*>(w); label && label->pixmap().isNull())
        return label->fontMetrics().horizontalAdvance(label->text());
    // A check box needs room for its indicator, the gap after it and the caption itself. The style
    // supplies the first two, so the sum follows the desktop style rather than fixed numbers.
    if (auto* box = qobject_cast<const QCheckBox*>(w))
        return box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
               box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) +
               box->fontMetrics().horizontalAdvance(box->text());
    // Option buttons and all other controls give 0 and always pass the clipping check.
    return 0;
}

// The help text of the Airship page, line by line.
const QString AirshipHelp = QStringLiteral("How to get the Airship\n"
                                           "======================\n"
                                           "\n"
                                           "* Go to the Overworld map\n"
                                           "\n"
                                           "* Place your chracter on a \n"
                                           "  landable tile\n"
                                           "\n"
                                           "* If it doesn\u00B4t  work, please\n"
                                           "  let me know.\n");

// Tab order of the window, as the user meets it.
QStringList expectedFocusOrder()
{
    // The order is compared exactly, including the non-sorted stretches such as optItems(6) before
    // optItems(5) and chkSpells(6) and (11) before the descending run. If the window's tab order
    // changes, this list must change with it.
    QStringList o{"tbsOptions",    "txtName",       "txtLevel",
                  "cboFace",       "txtHPL",        "txtHPR",
                  "txtMPL",        "txtMPR",        "txtExp",
                  "cboSkill(0)",   "cboSkill(1)",   "cboSkill(2)",
                  "cboSkill(3)",   "chkFloat",      "Check1",
                  "txtVigor",      "txtSpeed",      "txtStamina",
                  "txtMPower",     "cboLHand",      "cboRHand",
                  "cboHelmet",     "cboArmor",      "cboRelic_1",
                  "cboRelic_2",    "tbsOptions1",   "txtAirshipMessage",
                  "optAirship(0)", "optAirship(1)", "optAirship(2)",
                  "txtMoney",      "txtSteps",      "txtHours",
                  "txtMinutes",    "txtSeconds",    "chkBlitz",
                  "chkDances",     "chkEspers",     "chkLores",
                  "chkRages",      "chkSwdTechs",   "optItems(0)",
                  "optItems(1)",   "optItems(2)",   "optItems(3)",
                  "optItems(4)",   "optItems(6)",   "optItems(5)",
                  "tbsOptions2",   "chkSpells(6)",  "chkSpells(11)",
                  "chkSpells(10)", "chkSpells(9)",  "chkSpells(8)",
                  "chkSpells(7)",  "chkSpells(5)",  "chkSpells(4)",
                  "chkSpells(3)",  "chkSpells(2)",  "chkSpells(1)",
                  "chkSpells(0)"};
    // The battle fields go character by character: txtBHP(0), txtBMP(0), txtBTime(0), then
    // txtBHP(1), and so on, which adds 12 names.
    for (int i = 0; i < 4; ++i)
        o << QString("txtBHP(%1)").arg(i) << QString("txtBMP(%1)").arg(i) << QString("txtBTime(%1)").arg(i);
    // The six enemy HP fields follow the battle fields in index order.
    for (int i = 0; i < 6; ++i)
        o << QString("txtEHP(%1)").arg(i);
    o << "cboLocke"
      << "txtCoarl"
      << "chkSItems"
      << "txtMorph";
    // With the 61 names written out above, the list holds 83 names in all.
    return o;
}

}  // namespace

// Each test function, and each data row, runs against a newly built harness window. No test sees
// focus, counters or closed state left behind by another.
class FrmEditorTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before every test function and every data row. The counters checked later
    // (opens starting at 0, errors empty) therefore begin from a fresh window.
    void init();
    // Destroys the window after each test, so one closed by exitClosesWithoutQuestions or left
    // with a modal dialog does not leak into the next.
    void cleanup();

    void windowFrame();
    void menus();
    void controls_data();
    void controls();
    void fonts_data();
    void fonts();
    void typingLimits_data();
    void typingLimits();
    void lists_data();
    void lists();
    void strips();
    void initialState();
    void firstPagesLieInFront();
    void captionsFitAndControlsDoNotOverlap();
    void focusOrder();
    void accessibleNames_data();
    void accessibleNames();
    void ctrlOReachesLoadFromAnyControl_data();
    void ctrlOReachesLoadFromAnyControl();
    void aboutIsModalAndFreshEachTime();
    void exitClosesWithoutQuestions();

private:
    // Looks a control up by its object name through the harness. Indexed names such as
    // "cboSkill(2)" are passed as written.
    template <class T = QWidget>
    T* control(const QString& name) const
    {
        return m_w->control<T>(name);
    }

    // Owned here, created in init and released in cleanup.
    std::unique_ptr<testing::EditorWindow> m_w;
};

void FrmEditorTest::init()
{
    m_w = std::make_unique<testing::EditorWindow>();
}

void FrmEditorTest::cleanup()
{
    m_w.reset();
}

// The client area is fixed at 699 by 425 pixels, and the window is that plus the menu bar. Because
// the minimum and maximum sizes are equal, the user cannot resize it.
void FrmEditorTest::windowFrame()
{
    QCOMPARE(m_w->frm.windowTitle(), QStringLiteral("Tessaril Save State Editor v1.0"));
    QVERIFY(!m_w->frm.windowIcon().isNull());
    QCOMPARE(m_w->frm.centralWidget()->size(), QSize(699, 425));
    // The bar height comes from the style and font at run time, so the test reads it instead of
    // fixing a number.
    const int bar = m_w->frm.menuBar()->sizeHint().height();
    QVERIFY(bar > 0);
    QCOMPARE(m_w->frm.minimumSize(), QSize(699, 425 + bar));
    QCOMPARE(m_w->frm.maximumSize(), QSize(699, 425 + bar));
    QCOMPARE(m_w->frm.font().family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(m_w->frm.font().pixelSize(), 11);

    // Size, client geometry and frame position are only final once the window is shown and active.
    QVERIFY(m_w->showActive());
    QCOMPARE(m_w->frm.size(), QSize(699, 425 + bar));
    QCOMPARE(m_w->frm.centralWidget()->geometry(), QRect(0, bar, 699, 425));
    const QPoint centre = m_w->frm.screen()->availableGeometry().center();
    // Allows up to 2 pixels in total, because an odd-sized rectangle's centre rounds by one pixel
    // on each axis.
    QVERIFY2((m_w->frm.frameGeometry().center() - centre).manhattanLength() <= 2, "centred on the screen");
}

// A non-native bar keeps the menus inside the window. The Alt+F path in exitClosesWithoutQuestions
// relies on that.
void FrmEditorTest::menus()
{
    QMenuBar* bar = m_w->frm.menuBar();
    QVERIFY(!bar->isNativeMenuBar());
    const QList<QAction*> top = bar->actions();
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0]->text(), QStringLiteral("&File"));
    QVERIFY(top[0]->menu());
    QCOMPARE(top[0]->menu()->objectName(), QStringLiteral("mnuFile"));
    QCOMPARE(top[1]->objectName(), QStringLiteral("mnuFileAbout"));
    QCOMPARE(top[1]->text(), QStringLiteral("&About"));
    // About is an action placed straight on the bar, so triggering it runs its handler at once,
    // without opening a menu.
    QVERIFY2(!top[1]->menu(), "About acts from the bar, without a drop-down");

    const QList<QAction*> file = top[0]->menu()->actions();
    QCOMPARE(file.size(), 4);
    const QStringList names{"mnuFileLoad", "mnuFileSave", "mnuFileSep2", "mnuFileExit"};
    // The separator has empty text and sits between Save and Exit.
    const QStringList texts{"&Load", "&Save", "", "&Exit"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(file[i]->objectName(), names[i]);
        QCOMPARE(file[i]->text(), texts[i]);
    }
    QVERIFY(file[2]->isSeparator());
    QCOMPARE(file[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(file[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));

    // Triggering Load directly must raise the harness counter to 1, showing the action is wired to
    // the load handler.
    file[0]->trigger();
    QCOMPARE(m_w->opens, 1);
}

// Each row names a control and gives the class it must inherit, its parent's object name, its
// expected rectangle in twips and its caption. Only a sample of the window's controls is listed.
void FrmEditorTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("caption");

    const auto row = [](const char* name, const char* kind, const char* parent, QRect rect,
                        const QString& caption = {}) {
        QTest::newRow(name) << QString(name) << QString(kind) << QString(parent) << rect << caption;
    };
    // The central widget has no object name, so an empty parent name stands for it. controls()
    // then also checks that the parent is the central widget itself, since any unnamed widget
    // would match on the name alone.
    const char* client = "";
    // Several panels share one rectangle, such as picOptions1(0) and picOptions1(2). Only the
    // stacking checked in firstPagesLieInFront decides which of them shows.
    row("picOptions2(0)", "QWidget", client, fromTwips(6360, 4080, 3855, 2055));
    row("picOptions1(0)", "QWidget", client, fromTwips(6360, 240, 3855, 2775));
    row("picOptions", "QWidget", client, fromTwips(360, 1200, 5535, 4935));
    // The strip, at (8, 8, 393, 409) in pixels, encloses the character page at (24, 80, 369, 329).
    // The page therefore sits inside the strip's band.
    row("tbsOptions", "tessaril::TabStrip", client, fromTwips(120, 120, 5895, 6135));
    row("picOptions1(2)", "QWidget", client, fromTwips(6360, 240, 3855, 2775));
    // This panel is taller than its siblings: 2895 twips is 193 pixels against 185.
    row("picOptions1(3)", "QWidget", client, fromTwips(6360, 240, 3855, 2895));
    row("tbsOptions1", "tessaril::TabStrip", client, fromTwips(6240, 120, 4095, 3375));
    row("picOptions2(2)", "QWidget", client, fromTwips(6360, 4080, 3855, 2055));
    row("tbsOptions2", "tessaril::TabStrip", client, fromTwips(6240, 3720, 4095, 2535));

    row("Label1(0)", "QLabel", "picOptions", fromTwips(0, 0, 600, 210), "Name:");
    row("txtName", "tessaril::LimitedLineEdit", "picOptions", fromTwips(600, 0, 855, 255));
    row("cboFace", "tessaril::ClickCombo", "picOptions", fromTwips(3840, 0, 1575, 330));
    // A height of 15 twips is exactly one pixel, so these frames draw one-pixel rules.
    row("Line1(0)", "QFrame", "picOptions", fromTwips(0, 480, 5400, 15));
    row("Line1(3)", "QFrame", "picOptions", fromTwips(0, 3240, 5400, 15));
    row("txtHPR", "tessaril::LimitedLineEdit", "picOptions", fromTwips(1080, 720, 615, 255));
    row("Label1(5)", "QLabel", "picOptions", fromTwips(4080, 720, 480, 210), "Exp:");
    row("cboSkill(2)", "tessaril::ClickCombo", "picOptions", fromTwips(720, 1920, 1215, 330));
    row("chkFloat", "QCheckBox", "picOptions", fromTwips(4440, 1440, 735, 255), "Float");
    row("Check1", "QCheckBox", "picOptions", fromTwips(4440, 1920, 1095, 255), "No Ailmnts");
    row("Label1(12)", "QLabel", "picOptions", fromTwips(1200, 2760, 600, 210), "Speed:");
    row("Label1(11)", "QLabel", "picOptions", fromTwips(2520, 2760, 720, 210), "Stamina:");
    row("txtMPower", "tessaril::LimitedLineEdit", "picOptions", fromTwips(4800, 2760, 495, 255));
    row("Label1(17)", "QLabel", "picOptions", fromTwips(3000, 3480, 600, 210), "Armor:");
    row("cboRelic_2", "tessaril::ClickCombo", "picOptions", fromTwips(3600, 4440, 1815, 330));

    row("Frame1", "QGroupBox", "picOptions1(0)", fromTwips(0, 0, 3855, 2775), "Airship");
    row("txtAirshipMessage", "QPlainTextEdit", "Frame1", fromTwips(120, 360, 2175, 2295));
    row("optAirship(0)", "QRadioButton", "Frame1", fromTwips(2520, 360, 1215, 735),
        QStringLiteral("Don\u00B4t change anything"));
    row("optAirship(2)", "QRadioButton", "Frame1", fromTwips(2520, 1920, 1215, 495), "Deactivate Airship");

    row("Frame2", "QGroupBox", "picOptions1(1)", fromTwips(0, 0, 3855, 2775), "Misc. Editing");
    row("txtMoney", "tessaril::LimitedLineEdit", "Frame2", fromTwips(960, 360, 2655, 315));
    row("Label1(22)", "QLabel", "Frame2", fromTwips(240, 1320, 720, 210), "Time:");
    row("txtSeconds", "tessaril::LimitedLineEdit", "Frame2", fromTwips(2400, 1320, 615, 315));
    row("chkBlitz", "QCheckBox", "Frame2", fromTwips(240, 1920, 975, 255), "All Blitzs");
    row("chkSwdTechs", "QCheckBox", "Frame2", fromTwips(2640, 2280, 1095, 255), "All Swd T.");

    row("lblClearout", "QLabel", "picOptions1(2)", fromTwips(1320, 120, 1425, 165), "Clear out Item List");
    // This option has no caption of its own. Its text is the label lblClearout to its right, and
    // accessibleNames expects the option to be spoken with that text.
    row("optItems(6)", "QRadioButton", "picOptions1(2)", fromTwips(960, 120, 255, 210));
    row("Label1(29)", "QLabel", "picOptions1(2)", fromTwips(3360, 120, 345, 165), "Qty");
    // A 16 by 16 pixel label with an empty caption.
    row("imgPoint", "QLabel", "picOptions1(2)", fromTwips(120, 600, 240, 240));
    row("optItems(5)", "QRadioButton", "picOptions1(2)", fromTwips(480, 600, 255, 210));
    row("lblItems(5)", "QLabel", "picOptions1(2)", fromTwips(840, 600, 2775, 165),
        QStringLiteral("Don\u00B4t change anything"));
    row("lblItems(1)", "QLabel", "picOptions1(2)", fromTwips(840, 1320, 2805, 165),
        "Have 99 of all Weapons & Tools");
    row("lblItems(2)", "QLabel", "picOptions1(2)", fromTwips(840, 1680, 2850, 165),
        "Have 99 of all Hlmts & Shlds & Armrs");
    row("optItems(4)", "QRadioButton", "picOptions1(2)", fromTwips(480, 2400, 255, 210));
    row("lblItems(4)", "QLabel", "picOptions1(2)", fromTwips(840, 2400, 2850, 165),
        "Have 99 of all Normal Items");

    row("Frame3", "QGroupBox", "picOptions1(3)", fromTwips(0, 0, 3855, 2775), "Spell Editor");
    row("chkSpells(0)", "QCheckBox", "Frame3", fromTwips(240, 360, 1575, 255), "All Spells / Terra");
    row("chkSpells(3)", "QCheckBox", "Frame3", fromTwips(240, 1440, 1695, 255), "All Spells / Shadw");
    row("chkSpells(7)", "QCheckBox", "Frame3", fromTwips(2040, 720, 1575, 255), "All Spells / Strago");
    row("chkSpells(11)", "QCheckBox", "Frame3", fromTwips(2040, 2160, 1575, 255), "All Spells / Gau");

    // The group boxes on the lower pages start 120 twips (8 pixels) down their panel, not at its
    // top.
    row("Frame4", "QGroupBox", "picOptions2(0)", fromTwips(0, 120, 3855, 1935), "Your Status in Battle");
    row("Label1(23)", "QLabel", "Frame4", fromTwips(120, 360, 525, 210), "Chr #1");
    row("Label1(30)", "QLabel", "Frame4", fromTwips(1920, 720, 255, 210), "MP:");
    row("Label1(31)", "QLabel", "Frame4", fromTwips(3000, 720, 315, 210), "Tmr:");
    row("Label1(36)", "QLabel", "Frame4", fromTwips(120, 1440, 525, 210), "Chr #4");
    row("txtBHP(3)", "tessaril::LimitedLineEdit", "Frame4", fromTwips(1200, 1440, 495, 255));
    row("txtBTime(2)", "tessaril::LimitedLineEdit", "Frame4", fromTwips(3360, 1080, 375, 255));

    row("Frame5", "QGroupBox", "picOptions2(1)", fromTwips(0, 120, 3855, 1935), "Enemies' Status");
    row("Label1(43)", "QLabel", "Frame5", fromTwips(2040, 480, 465, 210), "HP #4:");
    row("txtEHP(2)", "tessaril::LimitedLineEdit", "Frame5", fromTwips(960, 1440, 735, 255));
    row("txtEHP(5)", "tessaril::LimitedLineEdit", "Frame5", fromTwips(2640, 1440, 735, 255));

    row("Frame6", "QGroupBox", "picOptions2(2)", fromTwips(0, 120, 3855, 1935), "Other Stuff");
    row("Label1(46)", "QLabel", "Frame6", fromTwips(240, 360, 1200, 210), "Locke Clothes:");
    row("cboLocke", "tessaril::ClickCombo", "Frame6", fromTwips(1440, 360, 1335, 330));
    row("txtCoarl", "tessaril::LimitedLineEdit", "Frame6", fromTwips(840, 960, 495, 255));
    row("chkSItems", "QCheckBox", "Frame6", fromTwips(1800, 960, 1815, 255), "Have all Rare Items");
    row("Label1(48)", "QLabel", "Frame6", fromTwips(240, 1440, 1680, 210), "Morph Power (Battle):");
    row("txtMorph", "tessaril::LimitedLineEdit", "Frame6", fromTwips(1920, 1440, 615, 255));
}

// Checks one row of controls_data against the built window.
void FrmEditorTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    QFETCH(QString, caption);

    QWidget* w = control(name);
    QVERIFY(w);
    // The check uses the meta-object class name, so namespaced kinds must be written fully
    // qualified. A failure prints the class the control really has.
    QVERIFY2(w->inherits(kind.toLatin1()), w->metaObject()->className());
    QCOMPARE(w->parentWidget()->objectName(), parent);
    if (parent.isEmpty())
        QCOMPARE(w->parentWidget(), m_w->frm.centralWidget());
    QCOMPARE(captionOf(w), caption);
    // Captions may grow to the right into free space when this desktop's font is wider.
    const bool mayGrow = qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w);
    if (mayGrow) {
        // Position and height are fixed, but the width may only grow. For example, "Exp:" at 480
        // twips must be at least 32 pixels wide.
        QCOMPARE(w->pos(), rect.topLeft());
        QCOMPARE(w->height(), rect.height());
        QVERIFY(w->width() >= rect.width());
    } else {
        QCOMPARE(w->geometry(), rect);
    }
}

// The family column holds the face that is actually matched, as QFontInfo reports it, not the face
// that was requested.
void FrmEditorTest::fonts_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");  // the face that draws it on this desktop
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");

    QTest::newRow("window font on a tab strip") << "tbsOptions" << "Liberation Sans" << 11 << false;
    QTest::newRow("character page") << "txtName" << "Liberation Sans" << 11 << false;
    QTest::newRow("party page field") << "txtMoney" << "Liberation Sans" << 11 << false;
    QTest::newRow("row caption bold") << "Label1(32)" << "Liberation Sans" << 11 << true;
    QTest::newRow("Items page") << "optItems(0)" << "Liberation Sans" << 12 << false;
    QTest::newRow("Items caption small bold") << "lblItems(2)" << "Liberation Sans" << 9 << true;
    QTest::newRow("decorative mark small bold") << "Label1(29)" << "Liberation Sans" << 9 << true;
    // clang-format on
}

void FrmEditorTest::fonts()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QWidget* w = control(name);
    QVERIFY(w);
    // QFontInfo gives the resolved font, so a family or size the system substituted shows up here
    // as a mismatch.
    const QFontInfo info(w->font());
    QCOMPARE(info.family(), family);
    QCOMPARE(info.pixelSize(), pixels);
    QCOMPARE(info.bold(), bold);
}

// A row with limit 0 only checks the reported limit, and no typing is tried for it.
void FrmEditorTest::typingLimits_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("limit");
    for (const auto& [name, limit] : std::initializer_list<std::pair<const char*, int>>{
             {"txtName", 6}, {"txtLevel", 2}, {"txtHPL", 4}, {"txtHPR", 4}, {"txtMPL", 4},
             {"txtMPR", 4}, {"txtExp", 7}, {"txtVigor", 0}, {"txtSpeed", 0}, {"txtStamina", 0},
             {"txtMPower", 0}, {"txtMoney", 7}, {"txtSteps", 7}, {"txtHours", 2},
             {"txtMinutes", 2}, {"txtSeconds", 2}, {"txtBHP(0)", 4}, {"txtBHP(3)", 4},
             {"txtBMP(1)", 4}, {"txtBTime(2)", 0}, {"txtEHP(0)", 4}, {"txtEHP(5)", 4},
             {"txtCoarl", 0}, {"txtMorph", 2}})
        QTest::newRow(name) << QString(name) << limit;
    // clang-format on
}

void FrmEditorTest::typingLimits()
{
    QFETCH(QString, name);
    QFETCH(int, limit);
    auto* box = control<LimitedLineEdit>(name);
    QVERIFY(box);
    QCOMPARE(box->limit(), limit);
    if (limit > 0) {
        // Ten characters are more than any positive limit in the table (the largest is 7). The
        // text must stop exactly at the limit: txtExp keeps "1111111" and txtName keeps six ones.
        QTest::keyClicks(box, QStringLiteral("1111111111"));
        QCOMPARE(box->text(), QString(limit, QLatin1Char('1')));
    }
}

// The lists must equal the catalogue entries converted with FromAscii, in the same order. The four
// skill lists share the Commands entries, with rows named "skill 1" to "skill 4".
void FrmEditorTest::lists_data()
{
    using namespace catalogues;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("face") << "cboFace" << FromAscii(Portraits.entries);
    for (int i = 0; i < 4; ++i)
        QTest::addRow("skill %d", i + 1) << QString("cboSkill(%1)").arg(i) << FromAscii(Commands.entries);
    QTest::newRow("left hand") << "cboLHand" << FromAscii(Weapons.entries);
    QTest::newRow("right hand") << "cboRHand" << FromAscii(Weapons.entries);
    QTest::newRow("helmet") << "cboHelmet" << FromAscii(Helmets.entries);
    QTest::newRow("armor") << "cboArmor" << FromAscii(Armors.entries);
    QTest::newRow("relic 1") << "cboRelic_1" << FromAscii(Relics.entries);
    QTest::newRow("relic 2") << "cboRelic_2" << FromAscii(Relics.entries);
    QTest::newRow("clothes") << "cboLocke" << FromAscii(Clothes.entries);
}

void FrmEditorTest::lists()
{
    QFETCH(QString, name);
    QFETCH(QStringList, entries);
    auto* box = control<ClickCombo>(name);
    QVERIFY(box);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    QCOMPARE(shown, entries);
    // No entry is chosen when the window opens.
    QCOMPARE(box->currentIndex(), -1);
    // The lists only allow picking an entry, never typing one.
    QVERIFY2(!box->isEditable(), "pick only");
}

// TabStrip numbers its tabs from 1. Captions are read with k from 1 to count and compared with the
// 0-based expected list at k - 1, and the first tab starts selected.
void FrmEditorTest::strips()
{
    struct Expected {
        const char* name;
        QStringList captions;
    };
    const Expected strips[] = {
        {"tbsOptions", FromAscii(catalogues::CharacterNames)},
        {"tbsOptions1", {"Airship", "Misc.", "Items", "Spells"}},
        {"tbsOptions2", {"Battle C", "Battle E", "Other"}},
    };
    for (const Expected& e : strips) {
        auto* strip = control<TabStrip>(e.name);
        QVERIFY(strip);
        QCOMPARE(strip->count(), e.captions.size());
        for (int k = 1; k <= strip->count(); ++k)
            QCOMPARE(strip->caption(k), e.captions[k - 1]);
        QCOMPARE(strip->selectedIndex(), 1);
    }
    // The character tabs fill the band above the character page and never cover it.
    QVERIFY(m_w->showActive());
    auto* characters = control<TabStrip>("tbsOptions");
    // This is the page's top edge in the strip's own coordinates. With the rectangles above it is
    // 80 - 8 = 72, so each of the first 16 tabs must end above row 72.
    const int pageTop = control("picOptions")->y() - characters->y();
    for (int k = 1; k <= 16; ++k)
        QVERIFY2(characters->tabRect(k).bottom() < pageTop, qPrintable(characters->caption(k)));
}

// Checks the window's state right after construction, before any page is shown or any input is
// given.
void FrmEditorTest::initialState()
{
    for (auto* box : m_w->frm.findChildren<LimitedLineEdit*>())
        QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
    for (auto* box : m_w->frm.findChildren<QCheckBox*>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    QStringList selected;
    for (auto* option : m_w->frm.findChildren<QRadioButton*>()) {
        QVERIFY(option->autoExclusive());
        if (option->isChecked())
            selected << option->objectName();
    }
    selected.sort();
    // Exactly one option per group starts checked. The names are sorted so the result does not
    // depend on findChildren order.
    QCOMPARE(selected, (QStringList{"optAirship(0)", "optItems(5)"}));

    auto* help = control<QPlainTextEdit>("txtAirshipMessage");
    QVERIFY(help);
    QCOMPARE(help->toPlainText(), AirshipHelp);
    QVERIFY(help->isReadOnly());
    QCOMPARE(help->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(help->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Every control is created enabled and visible, whichever page lies in front.
    for (QWidget* w : m_w->frm.centralWidget()->findChildren<QWidget*>()) {
        // Only named controls are checked, which skips the unnamed and qt_-prefixed parts Qt
        // creates inside composite widgets.
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
            continue;  // a control's own inner parts
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        // isVisibleTo is judged relative to the window, so a page covered by another page still
        // passes as long as it is not hidden itself.
        QVERIFY2(w->isVisibleTo(&m_w->frm), qPrintable(w->objectName()));
    }

    // The two option groups are independent: each keeps its own choice.
    control<QRadioButton>("optAirship(1)")->click();
    QVERIFY(control<QRadioButton>("optItems(5)")->isChecked());
    QVERIFY(!control<QRadioButton>("optAirship(0)")->isChecked());
    control<QRadioButton>("optItems(6)")->click();
    QVERIFY(control<QRadioButton>("optAirship(1)")->isChecked());
    QVERIFY(!control<QRadioButton>("optItems(5)")->isChecked());
}

// Checks which pages are drawn in front when the window opens.
void FrmEditorTest::firstPagesLieInFront()
{
    QWidget* client = m_w->frm.centralWidget();
    const QStringList creationOrder{"picOptions2(0)", "picOptions1(0)", "picOptions",     "tbsOptions",
                                    "picOptions1(1)", "picOptions1(2)", "picOptions1(3)", "tbsOptions1",
                                    "picOptions2(1)", "picOptions2(2)", "tbsOptions2"};
    // Qt draws later siblings over earlier ones: the stacking runs opposite to the creation order.
    QStringList stacking;
    // children() lists siblings from bottom to top. Prepending reverses that, so stacking runs
    // from top to bottom and must equal the creation order given.
    for (QObject* child : client->children())
        if (creationOrder.contains(child->objectName()))
            stacking.prepend(child->objectName());
    QCOMPARE(stacking, creationOrder);

    for (const char* front : {"picOptions", "picOptions1(0)", "picOptions2(0)"}) {
        QWidget* page = control(front);
        // The widget found at a front page's centre must be that page or one of its children. That
        // proves no later sibling is drawn over it.
        QWidget* hit = client->childAt(page->geometry().center());
        QVERIFY2(hit == page || page->isAncestorOf(hit), front);
    }
}

// Runs inside each container on the shown window. It checks that captions fit, that each child
// stays inside its container, that each list entry fits the list's edit field with 2 pixels spare,
// and that no two named siblings overlap.
void FrmEditorTest::captionsFitAndControlsDoNotOverlap()
{
    QVERIFY(m_w->showActive());
    const QStringList containers{"picOptions", "Frame1", "Frame2", "picOptions1(2)",
                                 "Frame3",     "Frame4", "Frame5", "Frame6"};
    for (const QString& name : containers) {
        QWidget* container = control(name);
        QList<QWidget*> children;
        for (QObject* object : container->children())
            if (auto* w = qobject_cast<QWidget*>(object); w && !w->objectName().isEmpty())
                children << w;
        for (QWidget* w : children) {
            QVERIFY2(neededWidth(w) <= w->width(), qPrintable(w->objectName() + " is clipped"));
            QVERIFY2(container->rect().contains(w->geometry()), qPrintable(w->objectName()));
            if (auto* list = qobject_cast<QComboBox*>(w)) {
                QStyleOptionComboBox option;
                option.initFrom(list);
                const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                  QStyle::SC_ComboBoxEditField, list);
                for (int i = 0; i < list->count(); ++i)
                    QVERIFY2(list->fontMetrics().horizontalAdvance(list->itemText(i)) <= field.width() - 2,
                             qPrintable(list->objectName() + " cuts " + list->itemText(i)));
            }
            // QRect::intersects ignores rectangles that only touch. Label1(0) ends at x = 39 and
            // txtName starts at 40, so they pass. Each pair is checked in both directions.
            for (QWidget* other : children)
                if (other != w)
                    QVERIFY2(!w->geometry().intersects(other->geometry()),
                             qPrintable(w->objectName() + " overlaps " + other->objectName()));
        }
    }
}

// Checks tab order twice: first as Qt's focus chain, then as the stops the Tab key really reaches.
void FrmEditorTest::focusOrder()
{
    const QStringList order = expectedFocusOrder();
    QStringList chain;
    QWidget* w = control(order.first());
    // Walks the circular focus chain from tbsOptions back to itself, keeping only the listed
    // names. Inner and unlisted widgets therefore do not disturb the comparison.
    do {
        if (order.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != control(order.first()));
    QCOMPARE(chain, order);

    // The Tab key follows the chain; an exclusive option group is one stop: Tab enters it at its
    // first button in the order and leaves it for the control after the group.
    QStringList stops;
    const QWidget* previous = nullptr;
    // Runs of option buttons under one parent collapse to their first member. optAirship(0..2)
    // becomes one stop and the seven optItems buttons become one, leaving 75 stops out of 83
    // names.
    for (const QString& name : order) {
        QWidget* w = control(name);
        const bool sameGroup = qobject_cast<QRadioButton*>(w) &&
                               qobject_cast<const QRadioButton*>(previous) &&
                               previous->parentWidget() == w->parentWidget();
        if (!sameGroup)
            stops << name;
        previous = w;
    }
    QVERIFY(m_w->showActive());
    control(stops.first())->setFocus(Qt::TabFocusReason);
    QStringList visited{QApplication::focusWidget()->objectName()};
    // Presses Tab once per remaining stop, recording "(none)" if focus is lost, so a gap shows as
    // a readable mismatch.
    for (int i = 1; i < stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        visited << (now ? now->objectName() : QStringLiteral("(none)"));
    }
    QCOMPARE(visited, stops);
    // One more Tab after the last stop must wrap around to the first stop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), stops.first());
}

// Each row pairs a control with the name screen readers announce. Some names spell out a short
// caption in full.
void FrmEditorTest::accessibleNames_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("txtName") << "txtName" << "Name";
    QTest::newRow("txtLevel") << "txtLevel" << "Level";
    QTest::newRow("txtHPL") << "txtHPL" << "HP (left)";
    QTest::newRow("txtMPR") << "txtMPR" << "MP (right)";
    QTest::newRow("cboSkill(2)") << "cboSkill(2)" << "Skill #3";
    QTest::newRow("txtEHP(2)") << "txtEHP(2)" << "HP #3";
    QTest::newRow("txtBTime(1)") << "txtBTime(1)" << "Tmr of Chr #2";
    QTest::newRow("optItems(3)") << "optItems(3)" << "Have 99 of all Relics";
    QTest::newRow("chkSpells(4)") << "chkSpells(4)" << "All Spells / Edgar";
    QTest::newRow("Check1, the terse caption said in full") << "Check1" << "No Ailments";
    QTest::newRow("chkSwdTechs") << "chkSwdTechs" << "All Sword Techs";
    QTest::newRow("chkEspers, its caption") << "chkEspers" << "All Espers";
    QTest::newRow("optAirship(0)") << "optAirship(0)" << "Leave the airship as it is";
    QTest::newRow("optAirship(1), its caption") << "optAirship(1)" << "Activate Airship";
    QTest::newRow("optItems(6), an option without a caption") << "optItems(6)" << "Clear out Item List";
    QTest::newRow("tbsOptions") << "tbsOptions" << "Characters";
    // clang-format on
}

void FrmEditorTest::accessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, spoken);
    QCOMPARE(control(name)->accessibleName(), spoken);
    // Every control in the tab order must have a non-empty accessible name. This is repeated for
    // each data row.
    for (const QString& focusable : expectedFocusOrder())
        QVERIFY2(!control(focusable)->accessibleName().isEmpty(), qPrintable(focusable));
}

// The rows cover a line edit, a list, a check box, two tab strips, an option button and the
// read-only help text, so the shortcut is tried from each kind of focused control.
void FrmEditorTest::ctrlOReachesLoadFromAnyControl_data()
{
    // clang-format off
    QTest::addColumn<QString>("focused");
    for (const char* name : {"txtName", "cboFace", "chkFloat", "tbsOptions", "tbsOptions2",
                             "optAirship(1)", "txtAirshipMessage"})
        QTest::newRow(name) << QString(name);
    // clang-format on
}

void FrmEditorTest::ctrlOReachesLoadFromAnyControl()
{
    QFETCH(QString, focused);
    QVERIFY(m_w->showActive());
    QWidget* w = control(focused);
    w->setFocus(Qt::OtherFocusReason);
    // Confirms focus really landed before the key is sent, so the result shows the shortcut works
    // from that control.
    QCOMPARE(QApplication::focusWidget(), w);
    QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
    // Exactly one load: the shortcut fires once and no control swallows it.
    QCOMPARE(m_w->opens, 1);
}

// Opens About twice through its menu handler and inspects each dialog while it is modal.
void FrmEditorTest::aboutIsModalAndFreshEachTime()
{
    QVERIFY(m_w->showActive());
    // The defaults are chosen so that a dialog which never appears fails the checks: empty title,
    // opensDuringAbout of -1 and a selection assumed at start.
    struct Seen {
        QPointer<QDialog> about;
        bool modal = false;
        QString title;
        QWidget* owner = nullptr;
        QSize size;
        QString titleText;
        bool credits = false;
        bool selectionAtStart = true;
        int opensDuringAbout = -1;
    };
    const auto inspectAndClose = [this](Seen& seen, bool select) {
        // Runs inside the dialog's own event loop. If no frmAbout is the active modal widget,
        // nothing is recorded and the checks after the call fail.
        auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        if (about) {
            seen.about = about;
            seen.modal = about->isModal();
            seen.title = about->windowTitle();
            seen.owner = about->parentWidget();
            seen.size = about->size();
            if (auto* label = about->findChild<QLabel*>("lblAbout(0)"))
                seen.titleText = label->text();
            auto* text = about->findChild<QPlainTextEdit*>("txtAbout");
            if (text) {
                const QString t = text->toPlainText();
                // The credits must be read-only and mention the product and its issue tracker, and
                // must contain no '@'.
                seen.credits = text->isReadOnly() && t.contains("Tessaril") && t.contains("issue tracker") &&
                               !t.contains('@');
                seen.selectionAtStart = text->textCursor().hasSelection();
                if (select)
                    text->selectAll();
            }
            // The main window takes no command while About is open.
            QTest::keyClick(control("txtName"), Qt::Key_O, Qt::ControlModifier);
            seen.opensDuringAbout = m_w->opens;
            about->close();
        }
    };

    Seen first;
    // The zero-delay timer fires only once the click handler has entered the dialog's loop. The
    // handler returns after inspectAndClose closes the dialog, so the checks below see a finished
    // run.
    QTimer::singleShot(0, this, [&] { inspectAndClose(first, true); });
    m_w->frm.mnuFileAbout_Click();
    QVERIFY2(!first.title.isEmpty(), "an About window was shown modally");
    QVERIFY(first.modal);
    QCOMPARE(first.title, QStringLiteral("About Tessaril Editor"));
    QCOMPARE(first.owner, &m_w->frm);
    // 5160 and 4755 twips are 344 by 317 pixels.
    QCOMPARE(first.size, QSize(5160 / 15, 4755 / 15));
    QCOMPARE(first.titleText, QStringLiteral("Tessaril Editor"));
    QVERIFY(first.credits);
    QVERIFY(!first.selectionAtStart);
    QCOMPARE(first.opensDuringAbout, 0);
    // The QPointer turns null once the dialog object is destroyed, so closing must delete it and
    // not just hide it.
    QVERIFY2(first.about.isNull(), "closing destroys the About window");

    Seen second;
    // The first dialog's text was fully selected before closing. An empty selection here shows
    // that the second opening builds a new dialog.
    QTimer::singleShot(0, this, [&] { inspectAndClose(second, false); });
    m_w->frm.mnuFileAbout_Click();
    QVERIFY(second.modal);
    QVERIFY2(!second.selectionAtStart, "the second About starts afresh");
    QVERIFY(second.about.isNull());
}

// Leaves an unsaved edit, then exits through the keyboard and checks that the window closes
// without a prompt or error.
void FrmEditorTest::exitClosesWithoutQuestions()
{
    QVERIFY(m_w->showActive());
    control("txtMoney")->setFocus();
    QTest::keyClicks(control("txtMoney"), "123");
    // Alt+F opens File, E chooses Exit: the window closes with the edit unsaved, asking nothing.
    QTest::keyClick(control("txtMoney"), Qt::Key_F, Qt::AltModifier);
    // Alt+F must open a popup named mnuFile, which requires the non-native menu bar checked in
    // menus().
    QWidget* menu = QApplication::activePopupWidget();
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("mnuFile"));
    // E is the mnemonic of "&Exit".
    QTest::keyClick(menu, Qt::Key_E);
    QVERIFY(!m_w->frm.isVisible());
    // No confirmation box may remain open after exit.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(m_w->errors.isEmpty());
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT test class is defined in this source file.
QTEST_MAIN(FrmEditorTest)
#include "test_frm_editor.moc"
