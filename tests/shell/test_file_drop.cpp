// Files dropped onto the window: one local file loads as File, Load would; anything else is
// refused while it is dragged over the window and changes nothing.
#include <QtTest>

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/layout.h"
#include "harness/editor_window.h"

using namespace tessaril;

namespace {

// An empty name stands for the window's client area, as in the "onto" columns. Otherwise the
// widget is looked up by object name and is null when none exists, which callers verify.
QWidget* target(frmEditor& window, const QString& name)
{
    return name.isEmpty() ? window.centralWidget() : window.findChild<QWidget*>(name);
}

// What a file manager offers: the links, and their text for programs that take only text.
std::unique_ptr<QMimeData> offer(const QList<QUrl>& urls)
{
    // The links are set both as URLs and as text, so a widget that accepts only text, such as a
    // line edit, is offered the path. The tests then check that the path did not land there.
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    QStringList text;
    for (const QUrl& url : urls)
        text << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    data->setText(text.join('\n'));
    return data;
}

// Drags `data` onto the middle of `widget` and reports whether the window would take it.
bool dragOver(QWidget* widget, const QMimeData* data)
{
    // A real drag sends enter and then move. The window takes the drag only if both are accepted,
    // and a rejected enter ends it with no move sent.
    const QPoint middle = widget->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(middle, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    return move.isAccepted();
}

void dropOn(QWidget* widget, const QMimeData* data)
{
    QDropEvent drop(QPointF(widget->rect().center()), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton,
                    Qt::NoModifier);
    // The tests poll afterwards with QTRY_COMPARE, so a load that finishes after this call returns
    // still passes.
    QApplication::sendEvent(widget, &drop);
}

// Each file gets a distinct level in slot 1, so the level shown after a load tells which file was
// loaded. For example, writing 21 must show "21".
void writeState(const QString& file, std::uint8_t level)
{
    testing::Bytes bytes = testing::MakeSaveStateBytes();
    testing::WorkRamOf(bytes)[layout::slotOffset(1) + layout::record::Level] = level;
    // A failed write records a failure and returns from this helper only; the calling test keeps
    // running.
    QVERIFY(testing::writeFile(testing::nativePath(file), bytes));
}

QString level(const frmEditor& window)
{
    return window.findChild<QLineEdit*>("txtLevel")->text();
}

}  // namespace

class FileDropTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void oneLocalFileLoads_data();
    void oneLocalFileLoads();
    void droppedFileThatIsNoStateShowsTheLoadMessage();
    void otherDropsAreRefusedAndChangeNothing_data();
    void otherDropsAreRefusedAndChangeNothing();

private:
    // Each row gets a fresh window from init, since a drop changes which file is loaded.
    std::unique_ptr<testing::EditorWindow> m_w;
    frmEditor* m_window = nullptr;
};

void FileDropTest::init()
{
    m_w = std::make_unique<testing::EditorWindow>();
    QVERIFY(m_w->ready());
    // m_window points into m_w's window and is cleared in cleanup before that window is destroyed.
    m_window = &m_w->frm;
}

void FileDropTest::cleanup()
{
    m_window = nullptr;
    m_w.reset();
}

void FileDropTest::oneLocalFileLoads_data()
{
    QTest::addColumn<QString>("onto");  // a control's name; empty: the window's client area
    QTest::newRow("onto the window") << "";
    // A line edit would normally take dropped text; the row passes only if the file loads and the
    // name field does not get the path.
    QTest::newRow("onto a text field, which would take the path as text") << "txtName";
    QTest::newRow("onto a field of a party page") << "txtMoney";
    QTest::newRow("onto a tab strip") << "tbsOptions";
}

void FileDropTest::oneLocalFileLoads()
{
    QFETCH(QString, onto);
    const QString state = m_w->filePath("dropped.zs7");
    writeState(state, 21);
    QWidget* widget = target(*m_window, onto);
    QVERIFY(widget);

    const auto data = offer({QUrl::fromLocalFile(state)});
    QVERIFY(dragOver(widget, data.get()));
    dropOn(widget, data.get());
    QTRY_COMPARE(m_window->fileName(), state);
    QCOMPARE(level(*m_window), QStringLiteral("21"));
    // The name field must not contain the folder of the files.
    QVERIFY2(!m_window->findChild<QLineEdit*>("txtName")->text().contains(QFileInfo(m_w->path).path()),
             "the path went into the name field");
    QCOMPARE(m_w->errors, QStringList());
}

void FileDropTest::droppedFileThatIsNoStateShowsTheLoadMessage()
{
    const QString state = m_w->filePath("party.zst");
    writeState(state, 9);
    const QString shortFile = m_w->filePath("short.zst");
    // A 64-byte file of filler makes the load fail, which must raise exactly one error titled
    // Load.
    QVERIFY(testing::writeFile(testing::nativePath(shortFile), testing::Bytes(64, 'x')));
    const auto good = offer({QUrl::fromLocalFile(state)});
    QVERIFY(dragOver(m_window->centralWidget(), good.get()));
    dropOn(m_window->centralWidget(), good.get());
    QTRY_COMPARE(m_window->fileName(), state);

    // As File, Load: the message, and the file loaded before stays the one a save writes.
    const auto bad = offer({QUrl::fromLocalFile(shortFile)});
    QVERIFY(dragOver(m_window->centralWidget(), bad.get()));
    dropOn(m_window->centralWidget(), bad.get());
    // The message may arrive after the drop returns, hence the polling; the earlier file and its
    // level 9 must stay.
    QTRY_COMPARE(m_w->errors.size(), 1);
    QCOMPARE(m_w->titles, QStringList{"Load"});
    QCOMPARE(m_window->fileName(), state);
    QCOMPARE(level(*m_window), QStringLiteral("9"));
}

void FileDropTest::otherDropsAreRefusedAndChangeNothing_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("links");  // "FILE:name" for a file of the temporary folder
    QTest::addColumn<QString>("onto");

    const QStringList two{"FILE:other.zst", "FILE:third.zs1"};
    QTest::newRow("two files onto the window") << two << "";
    QTest::newRow("two files onto a text field") << two << "txtName";
    QTest::newRow("a web link") << QStringList{"https://example.org/party.zst"} << "";
    QTest::newRow("a web link onto a text field") << QStringList{"https://example.org/party.zst"} << "txtMoney";
    // "FILE:" with an empty name resolves to the temporary folder itself.
    QTest::newRow("a folder") << QStringList{"FILE:"} << "";
    QTest::newRow("a local file and a web link")
        << QStringList{"FILE:other.zst", "https://example.org/party.zst"} << "";
    // clang-format on
}

void FileDropTest::otherDropsAreRefusedAndChangeNothing()
{
    QFETCH(QStringList, links);
    QFETCH(QString, onto);
    const QString loaded = m_w->filePath("loaded.zst");
    writeState(loaded, 5);
    // These files exist with levels 60 and 61, so any load of them would show up in place of level
    // 5.
    writeState(m_w->filePath("other.zst"), 60);
    writeState(m_w->filePath("third.zs1"), 61);
    const auto first = offer({QUrl::fromLocalFile(loaded)});
    QVERIFY(dragOver(m_window->centralWidget(), first.get()));
    dropOn(m_window->centralWidget(), first.get());
    QTRY_COMPARE(m_window->fileName(), loaded);

    QList<QUrl> urls;
    for (const QString& link : links)
        urls << (link.startsWith("FILE:") ? QUrl::fromLocalFile(m_w->filePath(link.mid(5))) : QUrl(link));
    const auto data = offer(urls);
    QWidget* widget = target(*m_window, onto);
    QVERIFY(widget);
    // Only line edits have text to compare, so other targets keep an empty value and skip that
    // check.
    const QString fieldBefore =
        widget->inherits("QLineEdit") ? qobject_cast<QLineEdit*>(widget)->text() : QString();

    QVERIFY(!dragOver(widget, data.get()));
    dropOn(widget, data.get());  // a drop that comes anyway changes nothing either
    // A change that must not happen cannot be polled for, so a fixed wait gives any deferred load
    // time to appear before the checks.
    QTest::qWait(50);
    QCOMPARE(m_window->fileName(), loaded);
    QCOMPARE(level(*m_window), QStringLiteral("5"));
    if (auto* field = qobject_cast<QLineEdit*>(widget))
        QCOMPARE(field->text(), fieldBefore);
    // A refused drop raises no message either.
    QCOMPARE(m_w->errors, QStringList());
}

QTEST_MAIN(FileDropTest)
#include "test_file_drop.moc"
