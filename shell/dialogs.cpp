/*
 * Fills each seam of Dialogs with a lambda that builds a Qt dialog on the stack, runs it modally
 * and turns the answer into the seam's return type. A test can replace any of these lambdas.
 * OpenFilters supplies the open dialog's file types, and StateFolders supplies the shortcuts added
 * to its side panel; both are static and need no window.
 */
#include "shell/dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tessaril {

Dialogs Dialogs::Standard()
{
    Dialogs dialogs;
    // Qt's own dialog everywhere: a desktop's native chooser would differ from machine to machine.
    dialogs.openSaveState = [](QWidget* parent) -> std::optional<QString> {
        QFileDialog dialog(parent);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Only one file, and only one that already exists, can be chosen.
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilters(OpenFilters());
        dialog.selectNameFilter(OpenFilters().front());
        // Keeps Qt's default side entries and adds after them those state folders that exist under
        // the home directory.
        QList<QUrl> side = dialog.sidebarUrls();
        for (const QString& folder : StateFolders(QDir::homePath()))
            side << QUrl::fromLocalFile(folder);
        dialog.setSidebarUrls(side);
        // Cancelling, or an empty selection, gives nothing; otherwise the first selected path is
        // returned.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().front();
    };
    dialogs.showError = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::warning(parent, title, text);
    };
    dialogs.askSaveOver = [](QWidget* parent, const QString& title, const QString& text) {
        // Starts with no standard buttons, so only Save and Cancel appear.
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
        QPushButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        // Enter and Escape both pick Cancel. The result is true only when the Save button itself
        // was clicked; any other way of closing the box returns false.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == save;
    };
    dialogs.chooseState = [](QWidget* parent,
                             const std::vector<StateChoice>& states) -> std::optional<std::size_t> {
        QDialog box(parent);
        box.setWindowTitle(QStringLiteral("Load"));
        auto* layout = new QVBoxLayout(&box);
        auto* list = new QListWidget(&box);
        list->setObjectName(QStringLiteral("lstStates"));
        // Uses >=, so among equal times the later entry wins: times 5, 9, 9 select index 2.
        int newest = 0;
        for (std::size_t i = 0; i < states.size(); ++i) {
            // Formats the time in the default locale's short format.
            const QString when = QLocale().toString(states[i].time, QLocale::ShortFormat);
            list->addItem(states[i].name + QStringLiteral("    ") + when);
            if (states[i].time >= states[std::size_t(newest)].time)
                newest = int(i);
        }
        list->setCurrentRow(newest);
        layout->addWidget(list);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &box);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
        // A double-click accepts the box, and the clicked row is then the current one.
        QObject::connect(list, &QListWidget::itemDoubleClicked, &box, &QDialog::accept);
        // A negative row means no row is current; this is treated like Cancel.
        if (box.exec() != QDialog::Accepted || list->currentRow() < 0)
            return std::nullopt;
        return std::size_t(list->currentRow());
    };
    return dialogs;
}

QStringList Dialogs::OpenFilters()
{
    const QString zsnes = QStringLiteral("*.zs*");
    // The numbered slots .000 to .009.
    const QString snes9x = QStringLiteral("*.000 *.001 *.002 *.003 *.004 *.005 *.006 *.007 *.008 *.009");
    // Slot 0, slots 1 to 9 and the state saved on quitting; not the thumbnails (*.png) beside
    // them, nor the backups (*.bak).
    const QString retroArch = QStringLiteral("*.state *.state1 *.state2 *.state3 *.state4 *.state5 *.state6 "
                                             "*.state7 *.state8 *.state9 *.state.auto");
    const QString bsnes = QStringLiteral("*.bsz *.bst");
    const QString mesen2 = QStringLiteral("*.mss");
    // The "All save states" filter joins every pattern above, separated by spaces.
    const QString all = QStringList{zsnes, snes9x, retroArch, bsnes, mesen2}.join(QLatin1Char(' '));
    // The first entry comes first because Standard selects the front filter when the dialog opens;
    // "All files" stays last.
    return {QStringLiteral("Zsnes Savestates (*.zs*)"),
            QStringLiteral("All save states (%1)").arg(all),
            QStringLiteral("snes9x states (%1)").arg(snes9x),
            QStringLiteral("RetroArch states (%1)").arg(retroArch),
            QStringLiteral("bsnes states (%1)").arg(bsnes),
            QStringLiteral("Mesen2 states (%1)").arg(mesen2),
            QStringLiteral("All files (*)")};
}

// Joins each folder in the table to `home` and keeps only the paths that are directories now, in
// table order.
QStringList Dialogs::StateFolders(const QString& home)
{
    // clang-format off
    static const char* const Usual[] = {
        ".config/retroarch/states",                              // RetroArch
        ".var/app/org.libretro.RetroArch/config/retroarch/states",  // RetroArch from Flathub
        "snap/retroarch/current/.config/retroarch/states",       // RetroArch from the Snap Store
        ".snes9x/snaps",                                         // snes9x (GTK)
        ".config/snes9x/snaps",
        ".config/Mesen2/SaveStates",                             // Mesen2
        ".var/app/ca.mesen.Mesen/config/Mesen2/SaveStates",
        ".local/share/bsnes",                                    // bsnes
        ".zsnes",                                                // ZSNES
    };
    // clang-format on
    QStringList found;
    for (const char* folder : Usual) {
        const QString path = QDir(home).filePath(QString::fromLatin1(folder));
        // A missing path, or a plain file, is skipped; QFileInfo follows a symbolic link to a
        // directory, so such a link is kept.
        if (QFileInfo(path).isDir())
            found << path;
    }
    return found;
}

}  // namespace tessaril
