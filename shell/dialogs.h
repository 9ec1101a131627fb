#pragma once
// The window's dialogs behind seams that tests can answer.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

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
    // Which state of a file that holds several to load: a box titled "Load" lists them with
    // their times, the newest chosen; the index chosen, or nothing for Cancel.
    struct StateChoice {
        QString name;
        QDateTime time;
    };
    std::function<std::optional<std::size_t>(QWidget* parent, const std::vector<StateChoice>& states)>
        chooseState;

    static Dialogs Standard();  // QFileDialog (OpenFilters) and QMessageBox

    // The open dialog's file types: the ZSNES states first, chosen when the dialog opens;
    // then every save state the editor reads, each emulator's, and every file.
    static QStringList OpenFilters();
    // The usual folders of the emulators' states under `home` that exist, for the open
    // dialog's side: most are hidden, and a player must reach them without typing them.
    static QStringList StateFolders(const QString& home);
};

}  // namespace tessaril
