// The Items page: hovering or clicking a row chooses it, the pointer marks the chosen row.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include "harness/editor_window.h"

using namespace tessaril;
using namespace tessaril::testing;

namespace {

// Row Tops in pixels of the page, and the pointer's place when row 6 hides it.
const int RowTop[7] = {64, 88, 112, 136, 160, 40, 8};
// Rows 0 to 5 put the pointer's Left at 8; row 6 keeps whatever Left it had and only moves the
// Top.
const int PointerLeft = 8;
const int HiddenTop = -300;

QString optName(int row)
{
    return QStringLiteral("optItems(%1)").arg(row);
}

// Returns the single checked row, -1 if none, or -2 as soon as a second one turns up, so a failed
// compare shows that case apart from every real row.
int checkedRow(EditorWindow& w)
{
    int found = -1;
    for (int row = 0; row < 7; ++row)
        if (w.control<QRadioButton>(optName(row))->isChecked()) {
            if (found != -1)
                return -2;  // two rows chosen at once
            found = row;
        }
    return found;
}

// A mouse move over the control's middle, given straight to the control.
void sendMove(QWidget* control, Qt::MouseButtons held)
{
    // Builds the event itself so the test sets the held buttons, which QTest::mouseMove does not
    // take; with Qt::NoButton as the button and `held` as the button state, it reads as a move,
    // not a press.
    const QPointF local = QRectF(control->rect()).center();
    QMouseEvent move(QEvent::MouseMove, local, control->mapToGlobal(local), Qt::NoButton, held,
                     Qt::NoModifier);
    QApplication::sendEvent(control, &move);
}

}  // namespace

class TestPartyItemsPage : public QObject {
    Q_OBJECT
private slots:
    void rowsStandAtTheirLaidOutTops();
    void hoverChoosesTheRowAndPlacesThePointer_data();
    void hoverChoosesTheRowAndPlacesThePointer();
    void realMouseMovesReachLabelsAndOptions();
    void clickOnClearOutLabelHidesThePointer();
    void arrowKeysChooseRowsAndMoveThePointer_data();
    void arrowKeysChooseRowsAndMoveThePointer();
    void choiceAndPointerSurviveAPageSwitch();
    void optionsShowThePanelsColours();
};

// Runs without a load: the form starts with row 5 chosen and the pointer at row 5's Top.
void TestPartyItemsPage::rowsStandAtTheirLaidOutTops()
{
    EditorWindow w;
    for (int row = 0; row < 7; ++row)
        QCOMPARE(w.control(optName(row))->y(), RowTop[row]);
    for (int row = 0; row < 6; ++row)
        QCOMPARE(w.control(QStringLiteral("lblItems(%1)").arg(row))->y(), RowTop[row]);
    QCOMPARE(w.control("lblClearout")->y(), RowTop[6]);
    QCOMPARE(checkedRow(w), 5);
    QCOMPARE(w.control("imgPoint")->pos(), QPoint(PointerLeft, RowTop[5]));
}

void TestPartyItemsPage::hoverChoosesTheRowAndPlacesThePointer_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("path");  // controls the mouse moves over, in turn
    QTest::addColumn<int>("pointerLeftBefore");
    QTest::addColumn<int>("row");
    QTest::addColumn<QPoint>("pointer");

    // Goes down the page by Top: clear-out at 8, row 5 at 40, then rows 0 to 4 from 64 to 160, so
    // the last move chooses row 4 and puts the pointer at (8, 160).
    const QStringList sweep{"lblClearout", "lblItems(5)", "lblItems(0)", "lblItems(1)",
                            "lblItems(2)", "lblItems(3)", "lblItems(4)"};
    QTest::newRow("label of row 0") << QStringList{"lblItems(0)"} << 8 << 0 << QPoint(8, 64);
    QTest::newRow("option of row 4") << QStringList{"optItems(4)"} << 8 << 4 << QPoint(8, 160);
    QTest::newRow("label of row 5 after row 2") << QStringList{"lblItems(2)", "lblItems(5)"} << 8 << 5
                                                << QPoint(8, 40);
    QTest::newRow("sweep top to bottom leaves the last row") << sweep << 8 << 4 << QPoint(8, 160);
    QTest::newRow("clear-out label hides the pointer") << QStringList{"lblItems(1)", "lblClearout"} << 8
                                                       << 6 << QPoint(8, HiddenTop);
    QTest::newRow("option 6 hides the pointer") << QStringList{"optItems(6)"} << 8 << 6
                                                << QPoint(8, HiddenTop);
    // The pointer starts at Left 30; choosing row 6 moves only its Top, so the Left stays 30.
    QTest::newRow("hiding keeps the pointer's Left") << QStringList{"lblClearout"} << 30 << 6
                                                     << QPoint(30, HiddenTop);
    QTest::newRow("back from clear-out onto Relics") << QStringList{"lblClearout", "lblItems(3)"} << 8
                                                     << 3 << QPoint(8, 136);
    // From Left 30, choosing row 2 puts the pointer back at Left 8 and Top 112.
    QTest::newRow("a row's Left comes back to 8") << QStringList{"optItems(2)"} << 30 << 2
                                                  << QPoint(8, 112);
    // clang-format on
}

void TestPartyItemsPage::hoverChoosesTheRowAndPlacesThePointer()
{
    QFETCH(QStringList, path);
    QFETCH(int, pointerLeftBefore);
    QFETCH(int, row);
    QFETCH(QPoint, pointer);

    // Each row runs twice, with no button and with the left button held, so dragging over the rows
    // must choose the same way; a fresh window per pass keeps the first from affecting the second.
    for (const Qt::MouseButtons held : {Qt::MouseButtons(), Qt::MouseButtons(Qt::LeftButton)}) {
        EditorWindow w;
        w.clickTab("tbsOptions1", 3);
        QWidget* imgPoint = w.control("imgPoint");
        // Moves only the pointer's Left, keeping its Top, so the rows can tell whether a choice
        // resets the Left.
        imgPoint->move(pointerLeftBefore, imgPoint->y());
        for (const QString& name : path)
            sendMove(w.control(name), held);
        QCOMPARE(checkedRow(w), row);
        QCOMPARE(imgPoint->pos(), pointer);
    }
}

void TestPartyItemsPage::realMouseMovesReachLabelsAndOptions()
{
    // Through the window's own event delivery, no button held: labels must track the mouse.
    EditorWindow w;
    w.clickTab("tbsOptions1", 3);
    QWidget* imgPoint = w.control("imgPoint");
    // Steps run in turn on one window, each starting from the state the previous one left.
    const struct {
        const char* control;
        int row;
        // clang-format off
        QPoint pointer;
    } steps[] = {
        {"lblItems(1)", 1, {8, 88}},
        {"lblClearout", 6, {8, HiddenTop}},
        {"optItems(3)", 3, {8, 136}},
        {"optItems(6)", 6, {8, HiddenTop}},
        {"lblItems(0)", 0, {8, 64}},
    };
    // clang-format on
    for (const auto& step : steps) {
        QWidget* control = w.control(step.control);
        QTest::mouseMove(control, control->rect().center());
        QCOMPARE(checkedRow(w), step.row);
        QCOMPARE(imgPoint->pos(), step.pointer);
    }
}

void TestPartyItemsPage::clickOnClearOutLabelHidesThePointer()
{
    EditorWindow w;
    w.clickTab("tbsOptions1", 3);
    auto* label = w.control<QLabel>("lblClearout");
    // Press and release only, with no move in between: the click alone chooses row 6.
    const QPointF local = QRectF(label->rect()).center();
    // The press has the left button as both button and state; the release keeps it as the button
    // but an empty state.
    QMouseEvent press(QEvent::MouseButtonPress, local, label->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, label->mapToGlobal(local), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    QApplication::sendEvent(label, &release);
    QCOMPARE(checkedRow(w), 6);
    QCOMPARE(w.control("imgPoint")->pos(), QPoint(PointerLeft, HiddenTop));
}

void TestPartyItemsPage::arrowKeysChooseRowsAndMoveThePointer_data()
{
    // clang-format off
    QTest::addColumn<int>("start");  // chosen by hovering its label
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<QPoint>("pointer");

    // Arrow keys follow the page's order by Top: row 5 sits above row 0 and row 6 above row 5, so
    // Down from 5 reaches 0 and Up from 5 reaches 6.
    QTest::newRow("Down from row 5 to row 0 moves the pointer") << 5 << int(Qt::Key_Down) << 0
                                                                << QPoint(8, 64);
    QTest::newRow("Down from row 3 to row 4 moves the pointer") << 3 << int(Qt::Key_Down) << 4
                                                                << QPoint(8, 160);
    QTest::newRow("Up from row 0 back to row 5 points at row 5") << 0 << int(Qt::Key_Up) << 5
                                                                 << QPoint(8, 40);
    // Unlike a hover, reaching row 6 by key leaves the pointer at row 5's place, (8, 40).
    QTest::newRow("Up from row 5 to row 6 leaves the pointer") << 5 << int(Qt::Key_Up) << 6
                                                               << QPoint(8, 40);
    // clang-format on
}

void TestPartyItemsPage::arrowKeysChooseRowsAndMoveThePointer()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(QPoint, pointer);
    EditorWindow w;
    w.clickTab("tbsOptions1", 3);
    // The hover chooses the start row; focus then goes to its option so the key reaches that
    // button.
    sendMove(w.control(QStringLiteral("lblItems(%1)").arg(start)), Qt::NoButton);
    QWidget* option = w.control(optName(start));
    option->setFocus();
    QTest::keyClick(option, Qt::Key(key));
    QCOMPARE(checkedRow(w), row);
    QCOMPARE(w.control("imgPoint")->pos(), pointer);
}

void TestPartyItemsPage::choiceAndPointerSurviveAPageSwitch()
{
    EditorWindow w;
    w.clickTab("tbsOptions1", 3);
    sendMove(w.control("lblItems(2)"), Qt::NoButton);
    // Shows the Spells tab and comes back; the choice and the pointer must survive the page being
    // moved away.
    w.clickTab("tbsOptions1", 4);
    w.clickTab("tbsOptions1", 3);
    QCOMPARE(checkedRow(w), 2);
    QCOMPARE(w.control("imgPoint")->pos(), QPoint(8, 112));
}

void TestPartyItemsPage::optionsShowThePanelsColours()
{
    EditorWindow w;
    w.clickTab("tbsOptions1", 3);
    // The six rows sit on the list's blue, the seventh on the title bar's violet, around the
    // round mark: the corners of each button show the colour.
    for (int row = 0; row < 7; ++row) {
        auto* option = w.control<QRadioButton>(optName(row));
        // Renders the button alone; its top-left and bottom-right corners lie outside the round
        // mark, so they show the colour behind it.
        const QImage shot = option->grab().toImage();
        // Rows 0 to 5 expect one colour and row 6 another.
        const QColor expected = row == 6 ? QColor(137, 106, 227) : QColor(21, 28, 142);
        for (const QPoint corner : {QPoint(0, 0), QPoint(shot.width() - 1, shot.height() - 1)})
            QVERIFY2(shot.pixelColor(corner) == expected,
                     qPrintable(QStringLiteral("%1 shows %2 at its corner")
                                    .arg(optName(row), shot.pixelColor(corner).name())));
    }
}

QTEST_MAIN(TestPartyItemsPage)
#include "test_party_items_page.moc"
