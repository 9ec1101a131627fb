#include "shell/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tessaril {

Dialogs Dialogs::Standard()
{
    Dialogs dialogs;
    // Qt's own dialog everywhere: a desktop's native chooser would differ from machine to machine.
    dialogs.openSaveState = [](QWidget* parent) -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                          OpenFilters().join(QStringLiteral(";;")), nullptr,
                                                          QFileDialog::DontUseNativeDialog);
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };
    dialogs.showError = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::warning(parent, title, text);
    };
    dialogs.askSaveOver = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
        QPushButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == save;
    };
    return dialogs;
}

QStringList Dialogs::OpenFilters()
{
    return {QStringLiteral("Zsnes Savestates (*.zs*)"),
            QStringLiteral("snes9x states (*.000 *.001 *.002 *.003 *.004 *.005 *.006 *.007 *.008 *.009)"),
            QStringLiteral("RetroArch states (*.state*)"), QStringLiteral("All files (*)")};
}

}  // namespace tessaril
