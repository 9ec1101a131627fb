#include <QApplication>

#include "shell/frm_editor.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    tessaril::frmEditor window;
    window.show();
    return app.exec();
}
