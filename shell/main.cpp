#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/frm_editor.h"
#include "shell/native_path.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#include <string>
#endif

namespace {

#ifdef _WIN32
// The arguments as Windows keeps them, in UTF-16, turned into UTF-8: a Windows program's argv
// holds them in the local code page, which cannot hold every file name.
std::vector<std::string> wideArguments()
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(QString::fromWCharArray(wide[i]).toStdString());
    ::LocalFree(wide);
    return arguments;
}
#endif

}  // namespace

int main(int argc, char* argv[])
{
#ifdef _WIN32
    std::vector<std::string> arguments = wideArguments();
    std::vector<char*> utf8Argv;
    for (std::string& argument : arguments)
        utf8Argv.push_back(argument.data());
    if (static_cast<int>(utf8Argv.size()) == argc) {
        utf8Argv.push_back(nullptr);
        argv = utf8Argv.data();
    }
#endif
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
        const QString file = tessaril::FromNativePath(line.file);
        // Once the window stands, so that a failure's message shows over it.
        QTimer::singleShot(0, &window, [&window, file] { window.openFromCommandLine(file); });
    }
    return app.exec();
}
