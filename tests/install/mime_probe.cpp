// Prints the type that Qt's MIME database gives each file named on the command line, by name
// and content, one "file<TAB>type" line per file. The database is the one XDG_DATA_DIRS names.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QMimeDatabase database;
    QTextStream out(stdout);
    const QStringList files = app.arguments().mid(1);
    for (const QString& file : files)
        out << file << '\t' << database.mimeTypeForFile(file).name() << '\n';
    return files.isEmpty() ? 2 : 0;
}
