// The command line: what it starts, prints and exits with, and FILE loaded through the window
// as File, Load loads a chosen file.
#include <QtTest>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/layout.h"
#include "fixture/save_state_fixture.h"
#include "shell/command_line.h"
#include "shell/frm_editor.h"

using namespace tessaril;

namespace {

// --- Window set-up shared by the window tests below.

struct Shown {
    QString title;
    QString text;
};

// A window whose open dialog answers `chosen` and whose messages land in `messages`.
std::unique_ptr<frmEditor> makeWindow(std::vector<Shown>& messages, const QString& chosen = {})
{
    auto window = std::make_unique<frmEditor>();
    Dialogs dialogs;
    dialogs.openSaveState = [chosen](QWidget*) -> std::optional<QString> { return chosen; };
    dialogs.showError = [&messages](QWidget*, const QString& title, const QString& text) {
        messages.push_back({title, text});
    };
    window->setDialogs(dialogs);
    return window;
}

// Every text field and list of the window, by name: what a load shows.
QMap<QString, QString> shownValues(const frmEditor& window)
{
    QMap<QString, QString> values;
    for (const QLineEdit* box : window.findChildren<QLineEdit*>())
        if (!box->objectName().isEmpty())
            values.insert(box->objectName(), box->text());
    for (const QComboBox* list : window.findChildren<QComboBox*>())
        values.insert(list->objectName(), list->currentText());
    return values;
}

void writeState(const QString& file, std::uint8_t level)
{
    std::vector<std::uint8_t> bytes = tessaril::testing::MakeSaveStateBytes();
    bytes[layout::slotOffset(1) + layout::record::Level] = level;
    bytes[layout::PlayMinutes] = 12;
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

CommandLine parse(const QStringList& arguments)
{
    std::vector<QByteArray> bytes{"tessaril-editor"};
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<const char*> argv;
    for (const QByteArray& b : bytes)
        argv.push_back(b.constData());
    argv.push_back(nullptr);
    return ParseCommandLine(int(bytes.size()), argv.data());
}

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void parsing_data();
    void parsing();
    void helpAndVersionGoToStandardOutput();

    void fileLoadsAsFileLoadLoadsIt_data();
    void fileLoadsAsFileLoadLoadsIt();
    void badFileShowsTheLoadMessageOverTheEmptyWindow_data();
    void badFileShowsTheLoadMessageOverTheEmptyWindow();
};

void CommandLineTest::parsing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("start");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("qt");        // argv indexes kept for Qt
    QTest::addColumn<QString>("errorPart");    // part of standard error; empty: none at all

    const QList<int> none;
    QTest::newRow("nothing starts the empty window") << QStringList{} << true << 0 << "" << none << "";
    QTest::newRow("one file") << QStringList{"party.zst"} << true << 0 << "party.zst" << none << "";
    QTest::newRow("a lone dash is a file name") << QStringList{"-"} << true << 0 << "-" << none << "";
    QTest::newRow("after -- a name may start with a dash")
        << QStringList{"--", "-odd.zs1"} << true << 0 << "-odd.zs1" << none << "";
    QTest::newRow("after -- --help is a file") << QStringList{"--", "--help"} << true << 0 << "--help" << none << "";
    QTest::newRow("Qt's -style and its value go to Qt")
        << QStringList{"-style", "windows", "party.zst"} << true << 0 << "party.zst" << QList<int>{1, 2} << "";
    QTest::newRow("Qt's options with two dashes, or with =")
        << QStringList{"party.zst", "--platform", "offscreen", "-style=fusion", "-reverse"}
        << true << 0 << "party.zst" << QList<int>{2, 3, 4, 5} << "";

    QTest::newRow("--help") << QStringList{"party.zst", "--help"} << false << 0 << "" << none << "";
    QTest::newRow("-h") << QStringList{"-h"} << false << 0 << "" << none << "";
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << "" << none << "";
    QTest::newRow("the first of help and a mistake decides")
        << QStringList{"--help", "--bogus"} << false << 0 << "" << none << "";

    QTest::newRow("an unknown long option exits 2")
        << QStringList{"--bogus"} << false << 2 << "" << none << "unknown option '--bogus'";
    QTest::newRow("an unknown short option exits 2, even after a file")
        << QStringList{"party.zst", "-x"} << false << 2 << "" << none << "unknown option '-x'";
    QTest::newRow("a second file exits 2")
        << QStringList{"a.zst", "b.zs1"} << false << 2 << "" << none << "'a.zst' and 'b.zs1'";
    QTest::newRow("a Qt option without its value exits 2")
        << QStringList{"party.zst", "-style"} << false << 2 << "" << none << "'-style' needs a value";
    QTest::newRow("-style= with no name is no Qt option")
        << QStringList{"-style="} << false << 2 << "" << none << "unknown option '-style='";
}

void CommandLineTest::parsing()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, start);
    QFETCH(int, exitCode);
    QFETCH(QString, file);
    QFETCH(QList<int>, qt);
    QFETCH(QString, errorPart);

    const CommandLine line = parse(arguments);
    QCOMPARE(line.start, start);
    QCOMPARE(line.exitCode, exitCode);
    QCOMPARE(QFile::decodeName(line.file.c_str()), file);
    QCOMPARE(QList<int>(line.qtArguments.begin(), line.qtArguments.end()), qt);
    const QString err = QString::fromStdString(line.err);
    if (errorPart.isEmpty()) {
        QCOMPARE(err, QString());
    } else {
        // A mistake says what was wrong and how to call the program, and prints nothing else.
        QVERIFY2(err.contains(errorPart), qPrintable(err));
        QVERIFY2(err.contains("Usage: tessaril-editor [OPTION]... [FILE]\n"), qPrintable(err));
        QCOMPARE(QString::fromStdString(line.out), QString());
    }
    if (start)
        QCOMPARE(QString::fromStdString(line.out), QString());
}

void CommandLineTest::helpAndVersionGoToStandardOutput()
{
    const CommandLine help = parse({"--help"});
    const QString helpText = QString::fromStdString(help.out);
    QVERIFY(helpText.startsWith("Usage: tessaril-editor [OPTION]... [FILE]\n"));
    for (const char* part : {"--help", "--version", "FILE"})
        QVERIFY2(helpText.contains(part), part);
    QCOMPARE(parse({"-h"}).out, help.out);

    const CommandLine version = parse({"--version"});
    const QStringList lines = QString::fromStdString(version.out).split('\n');
    QVERIFY2(QRegularExpression("^tessaril-editor \\d+\\.\\d+").match(lines.front()).hasMatch(),
             qPrintable(lines.front()));
    QVERIFY(version.out.find("MIT") != std::string::npos);
    QCOMPARE(parse({"-v"}).out, version.out);
}

void CommandLineTest::fileLoadsAsFileLoadLoadsIt_data()
{
    QTest::addColumn<bool>("relative");
    QTest::newRow("a full path") << false;
    QTest::newRow("a path relative to the working folder") << true;
}

void CommandLineTest::fileLoadsAsFileLoadLoadsIt()
{
    QFETCH(bool, relative);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString state = dir.filePath("party.zs3");
    writeState(state, 37);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });

    std::vector<Shown> messages;
    auto window = makeWindow(messages);
    const CommandLine line = parse({relative ? "party.zs3" : state});
    QVERIFY(line.start);
    window->openFromCommandLine(QFile::decodeName(line.file.c_str()));
    QCOMPARE(messages.size(), std::size_t(0));
    QCOMPARE(window->fileName(), state);  // the file a save writes, wherever the program runs
    QCOMPARE(window->findChild<QLineEdit*>("txtLevel")->text(), QStringLiteral("37"));

    std::vector<Shown> menuMessages;
    auto byMenu = makeWindow(menuMessages, state);
    byMenu->mnuFileLoad_Click();
    QCOMPARE(shownValues(*window), shownValues(*byMenu));
}

void CommandLineTest::badFileShowsTheLoadMessageOverTheEmptyWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // empty: nothing is made
    QTest::newRow("a missing file") << "missing.zst" << QByteArray();
    QTest::newRow("a file too short for a state") << "short.zst" << QByteArray(100, 'x');
    QTest::newRow("a folder") << "folder.zs1" << QByteArray("/");
}

void CommandLineTest::badFileShowsTheLoadMessageOverTheEmptyWindow()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    if (content == "/") {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    std::vector<Shown> messages;
    auto window = makeWindow(messages);
    const QMap<QString, QString> empty = shownValues(*window);
    window->openFromCommandLine(QFile::decodeName(parse({path}).file.c_str()));
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(messages[0].title, QStringLiteral("Load"));
    QVERIFY(!messages[0].text.isEmpty());
    QCOMPARE(window->fileName(), QString());
    QCOMPARE(shownValues(*window), empty);

    // The same message that File, Load shows for the same file.
    std::vector<Shown> menuMessages;
    auto byMenu = makeWindow(menuMessages, path);
    byMenu->mnuFileLoad_Click();
    QCOMPARE(menuMessages.size(), std::size_t(1));
    QCOMPARE(messages[0].title, menuMessages[0].title);
    QCOMPARE(messages[0].text, menuMessages[0].text);
}

QTEST_MAIN(CommandLineTest)
#include "test_command_line.moc"
