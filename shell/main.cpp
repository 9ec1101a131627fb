#include <QApplication>

#include "shell/application.h"
#include "shell/frm_editor.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    tessaril::PrepareApplication();
    tessaril::frmEditor window;
    window.show();
    return app.exec();
}
