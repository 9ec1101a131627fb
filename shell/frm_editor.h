#pragma once
// The editor's one working window.

#include <QMainWindow>
#include <QSet>
#include <QString>
#include <optional>

#include "document/save_state.h"
#include "shell/dialogs.h"

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QShowEvent;
class QMimeData;

namespace tessaril {

class CharacterPage;
class PartyPages;

class frmEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit frmEditor(QWidget* parent = nullptr);
    ~frmEditor() override;

    void setDialogs(Dialogs dialogs);
    QString fileName() const;  // the file last loaded: the one File, Save writes

    CharacterPage& characterPage();
    PartyPages& partyPages();

    void mnuFileLoad_Click();
    void mnuFileSave_Click();
    void mnuFileExit_Click();
    void mnuFileAbout_Click();

    // FILE of the command line: loaded as File, Load loads a chosen file.
    void openFromCommandLine(const QString& path);

protected:
    // One local file dropped anywhere on the window loads as File, Load would; any other drop
    // of files or links is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString droppedFile(const QMimeData* data);  // the one local file, or empty
    bool takeDrop(QEvent* event);                       // false: not a drop of files or links

    void buildMenus();
    // Loads and shows under the busy pointer; on failure a message titled "Load", and no change.
    void loadInto(const QString& path);
    // A save and its reload under the busy pointer; over a file that changed on disk since it
    // was loaded only when the user says so (nothing: the user said no).
    std::optional<SaveResult> saveAskingOverChanges(const SaveRequest& request, SaveOptions options);

    // The file last loaded, and what the last load or save read of it.
    struct LoadedFile {
        QString name;
        fileio::Snapshot read;
        std::string entry;  // of a file of several states, the one loaded
    };

    Dialogs m_dialogs;
    std::optional<LoadedFile> m_file;  // nothing before the first load
    bool m_iconAtEverySize = false;
    QSet<QString> m_savedFiles;  // canonical paths saved in this run: their backups are made
    CharacterPage* m_characterPage = nullptr;
    PartyPages* m_partyPages = nullptr;
};

}  // namespace tessaril
