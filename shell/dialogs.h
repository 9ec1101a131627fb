#pragma once
// The window's dialogs behind seams that tests can answer.

#include <QString>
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

    static Dialogs Standard();  // QFileDialog (filter "Zsnes Savestates (*.zs*)") and QMessageBox
};

}  // namespace tessaril
