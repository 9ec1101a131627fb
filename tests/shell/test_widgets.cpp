/*
 * Exercises the shell's small widgets and drawn pictures under QtTest: the typing limit of
 * LimitedLineEdit, the click signal of ClickCombo, how BusyCursor restores the cursor when
 * unwinding, and the sizes, masks and colours of the pictures. Each private slot is one test, and
 * typingLimit runs once per row that typingLimit_data adds. QTEST_MAIN provides the application
 * object the widgets need. Widget tests show and activate a real window before sending keys. Their
 * signal spies are attached only after the program has set the starting state, so set-up changes
 * are never counted.
 */
#include <QAbstractItemView>
#include <QClipboard>
#include <QSignalSpy>
#include <QtTest>
#include <stdexcept>

#include "shell/pictures.h"
#include "shell/widgets/busy_cursor.h"
#include "shell/widgets/click_combo.h"
#include "shell/widgets/limited_line_edit.h"

using tessaril::BusyCursor;
using tessaril::ClickCombo;
using tessaril::LimitedLineEdit;
namespace pictures = tessaril::pictures;

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void typingLimit_data();
    void typingLimit();
    void programTextIsKeptWhole();
    void clampingHandlerSetsTextFromInsideChange();
    void comboClicksOnEveryPick();
    void comboClicksOnEveryProgramSet();
    void busyCursorRestoresOnException();
    void pictureSizes();
    void tabIconsMaskTheGreen();
    void itemsBackgroundColours();
    void installedIconIsTheWindowIcon();
};

// Each row: a limit, a starting text set by the program, a selection within it (start and
// length; the cursor goes to the end of it), then keys typed or a paste.
void TestWidgets::typingLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("typed");   // typed key by key; "\b" is Backspace
    QTest::addColumn<QString>("pasted");  // pasted with Ctrl+V when not empty
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("changes");

    // Each of the seven keys emits one textChanged except the refused g, giving six changes.
    QTest::newRow("a 7th typed character is refused") << 6 << "" << 0 << 0 << "abcdefg" << "" << "abcdef" << 6;
    // A limit of 0 imposes no limit, so all 26 keys get in and each emits one change.
    QTest::newRow("limit 0 takes any length") << 0 << "" << 0 << 0 << "abcdefghijklmnopqrstuvwxyz" << "" << "abcdefghijklmnopqrstuvwxyz" << 26;
    // The typed key replaces the whole selection, so the text is at length 1 before the limit
    // could refuse anything.
    QTest::newRow("typing over a selection at the limit") << 2 << "99" << 0 << 2 << "7" << "" << "7" << 1;
    // The cursor sits at the end of a ten-character text over the limit of 6, so the key adds
    // nothing and no change is signalled.
    QTest::newRow("typing into an over-long text is refused") << 6 << "1234567890" << 10 << 0 << "x" << "" << "1234567890" << 0;
    // Deleting goes through even though the text is still over the limit afterwards.
    QTest::newRow("Backspace works on an over-long text") << 6 << "1234567890" << 10 << 0 << "\b" << "" << "123456789" << 1;
    // An empty box with limit 6 has room for 6, so only the first six of the ten pasted characters
    // are inserted, in one change.
    QTest::newRow("a paste is cut to the room left") << 6 << "" << 0 << 0 << "" << "1234567890" << "123456" << 1;
    // The room left is 6 - 2 = 4, so only XYZW of the six pasted characters go in after the a.
    QTest::newRow("a paste in the middle cuts the inserted run") << 6 << "ab" << 1 << 0 << "" << "XYZWVU" << "aXYZWb" << 1;
    // The two selected characters are removed first, which gives room 4 - 2 = 2 for ab.
    QTest::newRow("a paste over a selection") << 4 << "1234" << 1 << 2 << "" << "abcdef" << "1ab4" << 1;
    // The box is full and nothing is selected, so the paste is dropped without a textChanged.
    QTest::newRow("a paste into a full box changes nothing") << 4 << "1234" << 4 << 0 << "" << "56" << "1234" << 0;
    // The selection frees two places and the one typed x fills one of them, leaving nine
    // characters.
    QTest::newRow("typing over a selection of an over-long text") << 6 << "1234567890" << 2 << 2 << "x" << "" << "12x567890" << 1;
    // Over the limit, an insert may only take the place of what it removes: two selected
    // characters make room for two, so only ab of abcde go in.
    QTest::newRow("a paste over a selection of an over-long text keeps its length") << 6 << "1234567890" << 2 << 2 << "" << "abcde" << "12ab567890" << 1;
    // The room is 7 - 2 = 5, more than the three pasted characters need.
    QTest::newRow("a short paste fits whole") << 7 << "12" << 2 << 0 << "" << "345" << "12345" << 1;
}

void TestWidgets::typingLimit()
{
    QFETCH(int, limit);
    QFETCH(QString, start);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, result);
    QFETCH(int, changes);

    // The limit passed to the constructor must be read back unchanged by limit().
    LimitedLineEdit edit(limit);
    QCOMPARE(edit.limit(), limit);
    edit.show();
    edit.activateWindow();
    // Key events need an active window, so the test waits until the window is active before the
    // clicks below can reach the edit.
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    // Text set by the program is kept whole even when it is longer than the limit.
    edit.setText(start);
    QCOMPARE(edit.text(), start);
    edit.setSelection(selStart, selLength);
    // The spy starts after setText and setSelection, so it counts only the keys and the paste.
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    // Each character goes as its own key click, so every accepted key shows as exactly one
    // textChanged.
    for (const QChar c : typed) {
        if (c == '\b')
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(&edit, QString(c));
    }
    if (!pasted.isEmpty()) {
        // The paste reads the system clipboard, so the row's text is put there before Ctrl+V.
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(edit.text(), result);
    QCOMPARE(changed.count(), changes);
}

void TestWidgets::programTextIsKeptWhole()
{
    LimitedLineEdit edit(6);
    edit.show();
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    // setText bypasses the limit: all ten characters stay and one change is signalled.
    edit.setText("1234567890");
    QCOMPARE(edit.text(), QString("1234567890"));
    QCOMPARE(changed.count(), 1);
    edit.setText("1234567890");  // no change, no event
    QCOMPARE(changed.count(), 1);
    edit.setText("");
    QCOMPARE(changed.count(), 2);
    // After the text is cleared the limit applies to typing again, so the seventh and eighth keys
    // are refused.
    QTest::keyClicks(&edit, "abcdefgh");
    QCOMPARE(edit.text(), QString("abcdef"));
}

void TestWidgets::clampingHandlerSetsTextFromInsideChange()
{
    LimitedLineEdit edit(3);
    edit.show();
    QStringList seen;
    // The handler runs inside the edit's own textChanged and calls setText from there. The edit
    // must accept that nested change and keep it.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&](const QString& text) {
        seen << text;
        if (text.toInt() > 255)
            edit.setText("255");
    });
    QTest::keyClicks(&edit, "300");
    QCOMPARE(edit.text(), QString("255"));
    // Each key emits once, and the clamped 300 then emits once more as 255.
    QCOMPARE(seen, QStringList({"3", "30", "300", "255"}));
    // Typing goes on from the clamped text, still within the limit.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // The two Backspaces leave 2. The keys 0 and 0 make 200, which is not over 255 and so is not
    // clamped, and the 1 is refused at the limit of 3.
    QTest::keyClicks(&edit, "001");
    QCOMPARE(edit.text(), QString("200"));
}

void TestWidgets::comboClicksOnEveryPick()
{
    ClickCombo combo;
    QSignalSpy clicked(&combo, &ClickCombo::click);
    // addItems on an empty combo makes entry 0 current, and the spy must not count that.
    combo.addItems({"0-Empty", "1-Dirk", "2-MithrilKnife", "3-Guardian"});
    QCOMPARE(clicked.count(), 0);  // filling selects entry 0 but is no pick
    QVERIFY(!combo.isEditable());
    combo.show();
    combo.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&combo));

    // Pick entry 2 from the open list, then the same entry again.
    for (int pick = 1; pick <= 2; ++pick) {
        // The second round picks entry 2 again while it is already current, and it must still
        // count as a pick. showPopup opens the list each round.
        combo.showPopup();
        QAbstractItemView* view = combo.view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        // Setting the view's current index and pressing Return is the keyboard pick from the open
        // list.
        view->setCurrentIndex(combo.model()->index(2, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(combo.currentIndex(), 2);
        QCOMPARE(clicked.count(), pick);
    }
    // Down on the closed box picks the next entry.
    QTest::keyClick(&combo, Qt::Key_Down);
    // Down on the focused, closed box moved from entry 2 to entry 3, which is the third pick.
    QCOMPARE(combo.currentIndex(), 3);
    QCOMPARE(clicked.count(), 3);
    // A change made through QComboBox itself is not a pick.
    combo.setCurrentIndex(0);
    // setCurrentIndex leaves the count at 3.
    QCOMPARE(clicked.count(), 3);
}

void TestWidgets::comboClicksOnEveryProgramSet()
{
    ClickCombo combo;
    combo.addItems({"a", "b", "c"});
    // Clearing to -1 first makes the first setListIndex(1) a real change.
    combo.setCurrentIndex(-1);
    QSignalSpy clicked(&combo, &ClickCombo::click);
    // A combo never reports -2 as its index, so the value shows whether the handler ran at all.
    int inHandler = -2;
    QObject::connect(&combo, &ClickCombo::click, &combo,
                     [&] { inHandler = combo.currentIndex(); });
    // The repeated 1 and -1 check that setListIndex clicks even when the index is unchanged, and
    // -1 checks that clearing clicks too.
    const int sets[] = {1, 1, -1, -1, 2};
    for (int n = 0; n < 5; ++n) {
        combo.setListIndex(sets[n]);
        QCOMPARE(clicked.count(), n + 1);
        QCOMPARE(combo.currentIndex(), sets[n]);
        QCOMPARE(inHandler, sets[n]);  // already selected when the handler runs
    }
}

void TestWidgets::busyCursorRestoresOnException()
{
    // The test starts with no override cursor, so the final check can tell that every override set
    // here was undone.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    try {
        // The override cursor is the wait shape for as long as busy is alive.
        BusyCursor busy;
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // The nested BusyCursor leaves scope at once, and the outer one's cursor must still be
            // in place afterwards.
            BusyCursor nested;
        }
        QVERIFY(QGuiApplication::overrideCursor());
        // The throw unwinds the try block and destroys busy, and the check after the catch
        // requires that destruction to leave no override.
        throw std::runtime_error("disk gone");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestWidgets::pictureSizes()
{
    // These are the fixed pixel sizes the window relies on for each picture.
    QCOMPARE(pictures::WindowIcon().size(), QSize(48, 48));
    QCOMPARE(pictures::ItemsBackground().size(), QSize(257, 185));
    QCOMPARE(pictures::PointingHand().size(), QSize(16, 16));
    for (int i = 1; i <= 19; ++i)
        QCOMPARE(pictures::TabIcon(i).size(), QSize(16, 16));
    const QList<QSize> about = pictures::AboutIcon().availableSizes();
    QVERIFY(about.contains(QSize(32, 32)));
    QVERIFY(about.contains(QSize(16, 16)));
    // The About icon keeps to the classic 16 colours.
    const QSet<QRgb> classic = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    // Each size the icon offers is rendered and scanned. Fully clear pixels are skipped, partly
    // clear ones fail the 255 check, and every other pixel must be one of the 16 colours.
    for (const QSize size : about) {
        const QImage image = pictures::AboutIcon().pixmap(size).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 0)
                    continue;
                QCOMPARE(c.alpha(), 255);
                QVERIFY2(classic.contains(c.rgb()),
                         qPrintable(QString("%1 at %2,%3").arg(c.name()).arg(x).arg(y)));
            }
    }
}

void TestWidgets::tabIconsMaskTheGreen()
{
    QList<QImage> portraits;
    for (int i = 1; i <= 19; ++i) {
        // Converting to ARGB32 makes pixel() and qAlpha read a known format whatever TabIcon
        // returns.
        const QImage image = pictures::TabIcon(i).toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0, clear = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) == 0) {
                    ++clear;
                    continue;
                }
                ++opaque;
                // The colour is compared without its alpha, so any visible pixel of pure green
                // fails.
                QVERIFY2(qRgb(qRed(p), qGreen(p), qBlue(p)) != qRgb(0, 255, 0),
                         qPrintable(QString("image %1 shows green at %2,%3").arg(i).arg(x).arg(y)));
            }
        // Every one of the 19 icons needs at least one clear and one visible pixel, and its top
        // left corner must be clear.
        QVERIFY2(clear > 0 && opaque > 0, qPrintable(QString("image %1").arg(i)));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        if (i <= 15)
            portraits << image;
    }
    // Icons 1 to 15 are compared pairwise, each pair once. The message adds 1 to turn list
    // positions back into icon numbers.
    for (int a = 0; a < portraits.size(); ++a)
        for (int b = a + 1; b < portraits.size(); ++b)
            QVERIFY2(portraits[a] != portraits[b], qPrintable(QString("%1 = %2").arg(a + 1).arg(b + 1)));
    // Icons 17 and 19, unlike the first 15, must be the same picture.
    QCOMPARE(pictures::TabIcon(17).toImage(), pictures::TabIcon(19).toImage());
}

void TestWidgets::itemsBackgroundColours()
{
    // Fixed points of the panel must carry one of its two colours, dark or title.
    const QImage panel = pictures::ItemsBackground().toImage();
    const QColor dark(48, 64, 144), title(96, 112, 192);
    // Under the option buttons and captions the window's controls are placed on.
    QCOMPARE(panel.pixelColor(40, 44), dark);     // beside optItems(5)
    QCOMPARE(panel.pixelColor(200, 170), dark);   // lower right of the list
    QCOMPARE(panel.pixelColor(128, 100), dark);
    QCOMPARE(panel.pixelColor(72, 14), title);    // under optItems(6)
    QCOMPARE(panel.pixelColor(180, 12), title);   // under "Clear out Item List"
    QCOMPARE(panel.pixelColor(235, 12), title);   // under the decorative label
    // The "Item" box holds its word in white.
    bool white = false;
    // Any white pixel in x 4 to 52, y 2 to 22 passes. The || keeps white true once it is set.
    for (int y = 2; y <= 22; ++y)
        for (int x = 4; x <= 52; ++x)
            white = white || panel.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(white);

    // The hand's opposite corners must be the panel's dark colour, and at least 20 of its 256
    // pixels must be white.
    const QImage hand = pictures::PointingHand().toImage();
    QCOMPARE(hand.pixelColor(0, 0), dark);
    QCOMPARE(hand.pixelColor(15, 15), dark);
    int whitePixels = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            whitePixels += hand.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(whitePixels >= 20);
}

void TestWidgets::installedIconIsTheWindowIcon()
{
    // QFINDTESTDATA looks the path up relative to the test's directories and gives an empty string
    // when nothing is found, hence the check.
    const QString path = QFINDTESTDATA("../../shell/install/tessaril-editor.png");
    QVERIFY(!path.isEmpty());
    const QImage installed(path);
    // Both images are converted to ARGB32, so a difference in storage format alone cannot fail the
    // comparison.
    QCOMPARE(installed.convertToFormat(QImage::Format_ARGB32),
             pictures::WindowIcon().toImage().convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
