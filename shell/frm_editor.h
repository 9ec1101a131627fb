#pragma once
// The editor's one working window.

#include <QMainWindow>
#include <QSet>
#include <QString>

#include "shell/dialogs.h"

class QAction;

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

private:
    void buildMenus();
    void loadInto(const QString& path);  // load and show; a message and no change on failure

    Dialogs m_dialogs;
    QString m_fileName;
    QSet<QString> m_savedFiles;  // canonical paths saved in this run: their backups are made
    CharacterPage* m_characterPage = nullptr;
    PartyPages* m_partyPages = nullptr;
};

}  // namespace tessaril
