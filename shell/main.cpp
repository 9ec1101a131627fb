#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/frm_editor.h"

int main(int argc, char* argv[])
{
    // Before the application object: help, version and mistakes need no display.
    const tessaril::CommandLine line = tessaril::ParseCommandLine(argc, argv);
    if (!line.start) {
        std::fputs(line.out.c_str(), stdout);
        std::fputs(line.err.c_str(), stderr);
        return line.exitCode;
    }

    // Qt sees only its own options; FILE and "--" stay ours.
    std::vector<char*> qtArgv{argv[0]};
    for (const int i : line.qtArguments)
        qtArgv.push_back(argv[i]);
    int qtArgc = static_cast<int>(qtArgv.size());
    qtArgv.push_back(nullptr);

    QApplication app(qtArgc, qtArgv.data());
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaril-editor"));
    tessaril::PrepareApplication();
    tessaril::frmEditor window;
    window.show();
    if (!line.file.empty()) {
        const QString file = QFile::decodeName(line.file.c_str());
        // Once the window stands, so that a failure's message shows over it.
        QTimer::singleShot(0, &window, [&window, file] { window.openFromCommandLine(file); });
    }
    return app.exec();
}
