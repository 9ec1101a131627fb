// The command line: what it starts, prints and exits with, and FILE loaded through the window
// as File, Load loads a chosen file.
#include <QtTest>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <cstdint>
#include <vector>

#include "document/layout.h"
#include "harness/editor_window.h"
#include "shell/command_line.h"
#include "shell/native_path.h"

using namespace tessaril;

namespace {

// Every text field and list of the window, by name: what a load shows.
QMap<QString, QString> shownValues(const frmEditor& window)
{
    // Only named line edits are kept, each under its name. Every combo box is added with its
    // current text.
    QMap<QString, QString> values;
    for (const QLineEdit* box : window.findChildren<QLineEdit*>())
        if (!box->objectName().isEmpty())
            values.insert(box->objectName(), box->text());
    for (const QComboBox* list : window.findChildren<QComboBox*>())
        values.insert(list->objectName(), list->currentText());
    return values;
}

// The generated state with a level to recognise in the window.
testing::Bytes stateWithLevel(std::uint8_t level)
{
    // Writes level 37 (or whatever is asked) into slot 1's record and sets play minutes to 12. The
    // test then looks for the level in the window.
    testing::Bytes bytes = testing::MakeSaveStateBytes();
    testing::WorkRamOf(bytes)[layout::slotOffset(1) + layout::record::Level] = level;
    testing::WorkRamOf(bytes)[layout::PlayMinutes] = 12;
    return bytes;
}

// Builds an argv as a program's main receives it: the program name first, then each argument
// converted to native path bytes, then a null pointer after the last one. The pointers are taken
// only after bytes is complete, so no push_back can move the strings they point into. argc counts
// the program name, so {"-h"} gives argc 2.
CommandLine parse(const QStringList& arguments)
{
    std::vector<QByteArray> bytes{"tessaril-editor"};
    for (const QString& argument : arguments)
        bytes.push_back(QByteArray::fromStdString(NativePath(argument)));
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
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("start");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("file");
    // Indexes count the program name as 0. So "-style windows party.zst" keeps 1 and 2, and in the
    // next row --platform is at 2, offscreen at 3, -style=fusion at 4 and -reverse at 5.
    QTest::addColumn<QList<int>>("qt");        // argv indexes kept for Qt
    QTest::addColumn<QString>("errorPart");    // part of standard error; empty: none at all

    const QList<int> none;
    // Rows that start the window exit 0, print nothing and keep at most one file. A lone dash, and
    // anything after --, is a file name.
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

    // Help and version do not start the window and exit 0, even after a file. When help comes
    // before a bad option, the help decides.
    QTest::newRow("--help") << QStringList{"party.zst", "--help"} << false << 0 << "" << none << "";
    QTest::newRow("-h") << QStringList{"-h"} << false << 0 << "" << none << "";
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << "" << none << "";
    QTest::newRow("the first of help and a mistake decides")
        << QStringList{"--help", "--bogus"} << false << 0 << "" << none << "";

    // Mistakes exit 2 without starting. Each message quotes the offending argument, or both files
    // when there are two.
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
    // clang-format on
}

// Checks each parsed field against the row. The file name is converted back from native form, and
// the Qt indexes are compared as a list.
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
    QCOMPARE(FromNativePath(line.file), file);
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
    // A start prints nothing to standard output.
    if (start)
        QCOMPARE(QString::fromStdString(line.out), QString());
}

// Help starts with the usage line and names both options and FILE; -h prints the same text. The
// version's first line is the program name followed by a digits.digits number, the output mentions
// MIT, and -v matches --version.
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

// The working folder is moved to the state's folder so that the bare name "party.zs3" resolves
// there. The scope guard restores the folder even when a check returns early.
void CommandLineTest::fileLoadsAsFileLoadLoadsIt()
{
    QFETCH(bool, relative);
    testing::EditorWindow w(stateWithLevel(37), QStringLiteral("party.zs3"));
    QVERIFY(w.ready());
    const QString state = w.path;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QFileInfo(state).path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });

    const CommandLine line = parse({relative ? "party.zs3" : state});
    QVERIFY(line.start);
    w.frm.openFromCommandLine(FromNativePath(line.file));
    QCOMPARE(w.errors, QStringList());
    // Whether the name was relative or full, fileName() holds the full path.
    QCOMPARE(w.frm.fileName(), state);  // the file a save writes, wherever the program runs
    QCOMPARE(w.control<QLineEdit>("txtLevel")->text(), QStringLiteral("37"));

    // A second window loads the same file through the menu. Every field and list must show the
    // same values in both windows.
    testing::EditorWindow byMenu;
    byMenu.load(state);
    QCOMPARE(shownValues(w.frm), shownValues(byMenu.frm));
}

void CommandLineTest::badFileShowsTheLoadMessageOverTheEmptyWindow_data()
{
    QTest::addColumn<QString>("name");
    // "/" marks a folder to make instead of a file, and 100 'x' bytes are too few to hold a state.
    QTest::addColumn<QByteArray>("content");  // empty: nothing is made
    QTest::newRow("a missing file") << "missing.zst" << QByteArray();
    QTest::newRow("a file too short for a state") << "short.zst" << QByteArray(100, 'x');
    QTest::newRow("a folder") << "folder.zs1" << QByteArray("/");
}

// Records what the empty window shows, then opens the bad path from the command line. Exactly one
// message box titled "Load" must appear, no file name may be kept, and no shown value may change.
void CommandLineTest::badFileShowsTheLoadMessageOverTheEmptyWindow()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    testing::EditorWindow w;
    const QString path = w.filePath(name);
    if (content == "/")
        QVERIFY(QDir().mkdir(path));
    else if (!content.isEmpty())
        QVERIFY(
            testing::writeFile(testing::nativePath(path), testing::Bytes(content.begin(), content.end())));

    const QMap<QString, QString> empty = shownValues(w.frm);
    w.frm.openFromCommandLine(FromNativePath(parse({path}).file));
    QCOMPARE(w.titles, QStringList{"Load"});
    QCOMPARE(w.errors.size(), 1);
    QVERIFY(!w.errors[0].isEmpty());
    QCOMPARE(w.frm.fileName(), QString());
    QCOMPARE(shownValues(w.frm), empty);

    // The same message that File, Load shows for the same file.
    testing::EditorWindow byMenu;
    // The menu load of the same path must show the same titles and the same message text.
    byMenu.load(path);
    QCOMPARE(byMenu.titles, w.titles);
    QCOMPARE(byMenu.errors, w.errors);
}

QTEST_MAIN(CommandLineTest)
#include "test_command_line.moc"
