// The start-up baseline: a bare main window with a menu bar, of the editor's size, and nothing
// else. The editor's start-up is measured against this.
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "shell/editor_layout.h"
#include "widgets/twips.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Load"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addAction(QStringLiteral("&Save"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    file->addAction(QStringLiteral("&Exit"));
    window.menuBar()->addAction(QStringLiteral("&About"));
    window.menuBar()->setNativeMenuBar(false);
    auto* client = new QWidget(&window);
    client->setFixedSize(tessaril::px(tessaril::editor_layout::ClientArea.width),
                         tessaril::px(tessaril::editor_layout::ClientArea.height));
    window.setCentralWidget(client);
    window.show();
    return app.exec();
}
