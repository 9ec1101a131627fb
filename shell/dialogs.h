#pragma once
// The window's dialogs behind seams that tests can answer.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace tessaril {

struct Dialogs {
    // The open dialog: a chosen path, or nothing when cancelled.
    std::function<std::optional<QString>(QWidget* parent)> openSaveState;
    // An error message for the user.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> showError;
    // A question whether to write over a file anyway: true for Save, false for Cancel (the
    // default button, and Escape).
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> askSaveOver;

    static Dialogs Standard();  // QFileDialog (OpenFilters) and QMessageBox

    // The open dialog's file types: the ZSNES states first, chosen when the dialog opens;
    // then the states of the other emulators the editor reads, and every file.
    static QStringList OpenFilters();
};

}  // namespace tessaril
