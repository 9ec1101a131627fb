#include <QAbstractItemView>
#include <QClipboard>
#include <QSignalSpy>
#include <QtTest>
#include <stdexcept>

#include "widgets/busy_cursor.h"
#include "widgets/click_combo.h"
#include "widgets/limited_line_edit.h"

using tessaril::BusyCursor;
using tessaril::ClickCombo;
using tessaril::LimitedLineEdit;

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
};

// Each row: a limit, a starting text set by the program, a selection within it (start and
// length; the cursor goes to the end of it), then keys typed or a paste.
void TestWidgets::typingLimit_data()
{
    // clang-format off
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("typed");   // typed key by key; "\b" is Backspace
    QTest::addColumn<QString>("pasted");  // pasted with Ctrl+V when not empty
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("changes");

    QTest::newRow("a 7th typed character is refused") << 6 << "" << 0 << 0 << "abcdefg" << "" << "abcdef" << 6;
    QTest::newRow("limit 0 takes any length") << 0 << "" << 0 << 0 << "abcdefghijklmnopqrstuvwxyz" << "" << "abcdefghijklmnopqrstuvwxyz" << 26;
    QTest::newRow("typing over a selection at the limit") << 2 << "99" << 0 << 2 << "7" << "" << "7" << 1;
    QTest::newRow("typing into an over-long text is refused") << 6 << "1234567890" << 10 << 0 << "x" << "" << "1234567890" << 0;
    QTest::newRow("Backspace works on an over-long text") << 6 << "1234567890" << 10 << 0 << "\b" << "" << "123456789" << 1;
    QTest::newRow("a paste is cut to the room left") << 6 << "" << 0 << 0 << "" << "1234567890" << "123456" << 1;
    QTest::newRow("a paste in the middle cuts the inserted run") << 6 << "ab" << 1 << 0 << "" << "XYZWVU" << "aXYZWb" << 1;
    QTest::newRow("a paste over a selection") << 4 << "1234" << 1 << 2 << "" << "abcdef" << "1ab4" << 1;
    QTest::newRow("a paste into a full box changes nothing") << 4 << "1234" << 4 << 0 << "" << "56" << "1234" << 0;
    // An over-long text takes new characters only as far as the whole fits the limit: the
    // selection goes, and what is typed or pasted over it is cut to the room left.
    QTest::newRow("typing over a selection of an over-long text only removes it") << 6 << "1234567890" << 2 << 2 << "x" << "" << "12567890" << 1;
    QTest::newRow("typing the selected character again only removes it") << 6 << "1234567890" << 2 << 2 << "3" << "" << "12567890" << 1;
    QTest::newRow("a paste over a selection of an over-long text only removes it") << 6 << "1234567890" << 2 << 2 << "" << "abcde" << "12567890" << 1;
    QTest::newRow("a paste over a loaded over-long level is cut to the limit") << 2 << "200" << 0 << 3 << "" << "1234567" << "12" << 1;
    QTest::newRow("a paste over most of an over-long text fills the room left") << 6 << "1234567890" << 0 << 8 << "" << "abcdef" << "abcd90" << 1;
    QTest::newRow("a short paste fits whole") << 7 << "12" << 2 << 0 << "" << "345" << "12345" << 1;
    // clang-format on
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

    LimitedLineEdit edit(limit);
    QCOMPARE(edit.limit(), limit);
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.setText(start);
    QCOMPARE(edit.text(), start);
    edit.setSelection(selStart, selLength);
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    for (const QChar c : typed) {
        if (c == '\b')
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(&edit, QString(c));
    }
    if (!pasted.isEmpty()) {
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
    edit.setText("1234567890");
    QCOMPARE(edit.text(), QString("1234567890"));
    QCOMPARE(changed.count(), 1);
    edit.setText("1234567890");  // no change, no event
    QCOMPARE(changed.count(), 1);
    edit.setText("");
    QCOMPARE(changed.count(), 2);
    QTest::keyClicks(&edit, "abcdefgh");
    QCOMPARE(edit.text(), QString("abcdef"));
}

void TestWidgets::clampingHandlerSetsTextFromInsideChange()
{
    LimitedLineEdit edit(3);
    edit.show();
    QStringList seen;
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&](const QString& text) {
        seen << text;
        if (text.toInt() > 255)
            edit.setText("255");
    });
    QTest::keyClicks(&edit, "300");
    QCOMPARE(edit.text(), QString("255"));
    QCOMPARE(seen, QStringList({"3", "30", "300", "255"}));
    // Typing goes on from the clamped text, still within the limit.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, "001");
    QCOMPARE(edit.text(), QString("200"));
}

void TestWidgets::comboClicksOnEveryPick()
{
    ClickCombo combo;
    QSignalSpy clicked(&combo, &ClickCombo::click);
    combo.addItems({"0-Empty", "1-Dirk", "2-MithrilKnife", "3-Guardian"});
    QCOMPARE(clicked.count(), 0);  // filling selects entry 0 but is no pick
    QVERIFY(!combo.isEditable());
    combo.show();
    combo.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&combo));

    // Pick entry 2 from the open list, then the same entry again.
    for (int pick = 1; pick <= 2; ++pick) {
        combo.showPopup();
        QAbstractItemView* view = combo.view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        view->setCurrentIndex(combo.model()->index(2, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(combo.currentIndex(), 2);
        QCOMPARE(clicked.count(), pick);
    }
    // Down on the closed box picks the next entry.
    QTest::keyClick(&combo, Qt::Key_Down);
    QCOMPARE(combo.currentIndex(), 3);
    QCOMPARE(clicked.count(), 3);
    // A change made through QComboBox itself is not a pick.
    combo.setCurrentIndex(0);
    QCOMPARE(clicked.count(), 3);
}

void TestWidgets::comboClicksOnEveryProgramSet()
{
    ClickCombo combo;
    combo.addItems({"a", "b", "c"});
    combo.setCurrentIndex(-1);
    QSignalSpy clicked(&combo, &ClickCombo::click);
    int inHandler = -2;
    QObject::connect(&combo, &ClickCombo::click, &combo, [&] { inHandler = combo.currentIndex(); });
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
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    try {
        BusyCursor busy;
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            BusyCursor nested;
        }
        QVERIFY(QGuiApplication::overrideCursor());
        throw std::runtime_error("disk gone");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
