#include "shell/frm_editor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <optional>

#include "document/save_state.h"
#include "pages/character/character_page.h"
#include "pages/party/party_pages.h"
#include "shell/editor_layout.h"
#include "shell/frm_about.h"
#include "shell/native_path.h"
#include "shell/version.h"
#include "widgets/busy_cursor.h"
#include "widgets/field_text.h"
#include "widgets/fonts.h"
#include "widgets/pictures.h"
#include "widgets/twips.h"

namespace tessaril {

namespace {

// Runs `work` under the busy pointer, which is gone again before any message shows.
template <class Work>
auto underBusyPointer(Work work)
{
    BusyCursor busy;
    return work();
}

QString changedOnDisk(const QString& fileName)
{
    return QStringLiteral("\"%1\" has changed on disk since it was loaded, perhaps saved by the emulator.\n\n"
                          "Save anyway? The values shown here then replace the ones it holds now.")
        .arg(fileName);
}

QString besideFile(const QString& fileName, const fileio::SaveReport& report);

// The name became a symbolic link, or reaches another file through one, since the load.
QString throughNewLink(const QString& fileName, const QString& target)
{
    return QStringLiteral(
               "\"%1\" is now a symbolic link to \"%2\", which is not the file that was loaded.\n\n"
               "Save anyway? The values shown here are then written into \"%2\".")
        .arg(fileName, target);
}

// What a person must know of a save that succeeded: that the disk did not confirm it, that no
// backup could be kept, or both; empty when neither.
QString saveNotice(const QString& fileName, const fileio::SaveReport& report)
{
    QStringList troubles;
    if (!report.trouble.empty())
        troubles << QStringLiteral("making it permanent failed: ") + FromUtf8(report.trouble);
    if (!report.backupTrouble.empty())
        troubles << QStringLiteral("no backup of it could be kept: ") + FromUtf8(report.backupTrouble);
    if (troubles.isEmpty())
        return {};
    QString text =
        QStringLiteral("\"%1\" was saved, but %2.").arg(fileName, troubles.join(QStringLiteral(", and ")));
    if (!report.trouble.empty() && report.backupKept && !report.newerKept)
        text +=
            QStringLiteral(" The state from before the save is in \"%1\".").arg(besideFile(fileName, report));
    return text;
}

// The backup a save kept, as a path beside the file.
QString besideFile(const QString& fileName, const fileio::SaveReport& report)
{
    return QFileInfo(fileName).dir().filePath(FromNativePath(report.backupName));
}

// What another program wrote during the save or right after it: said once.
QString changedNotice(const QString& fileName, const SaveResult& saved)
{
    if (saved.Report.newerKept)
        return QStringLiteral("\"%1\" was saved, but another program, perhaps the emulator, wrote it while "
                              "it was being saved. What it wrote is kept in \"%2\".")
            .arg(fileName, besideFile(fileName, saved.Report));
    if (saved.ChangedAfterSave)
        return QStringLiteral("\"%1\" was saved, but the file changed right after the save, perhaps saved by "
                              "the emulator. Every page now shows what it holds; the next save asks before "
                              "writing over it.")
            .arg(fileName);
    return {};
}

}  // namespace

frmEditor::frmEditor(QWidget* parent) : QMainWindow(parent), m_dialogs(Dialogs::Standard())
{
    setObjectName(QStringLiteral("frmEditor"));
    setWindowTitle(EditorCaption());
    setWindowIcon(QIcon(pictures::WindowIcon()));  // every size follows once the window stands
    setFont(fonts::Window());

    // The controls are made while the window's font is the application's: a text box lays out
    // its text in the application's font as it is made, and any other family would be looked
    // up for that alone. The desktop's font comes back for the windows of their own (menus,
    // tooltips, messages, the open dialog).
    const QFont desktopFont = QApplication::font();
    QApplication::setFont(fonts::Window());
    auto* client = new QWidget(this);
    client->setFixedSize(twipsRect(editor_layout::ClientArea).size());
    setCentralWidget(client);
    const editor_layout::Containers containers = editor_layout::Build(client);
    m_characterPage = new CharacterPage(containers.tbsOptions, containers.picOptions);
    m_partyPages = new PartyPages(containers.party);
    editor_layout::SetFocusOrder(containers, *m_characterPage, *m_partyPages);
    buildMenus();
    QApplication::setFont(desktopFont);

    // Files dropped on any control come to the window, not into a text field as their path.
    setAcceptDrops(true);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    setFixedSize(client->width(), client->height() + menuBar()->sizeHint().height());
    if (const QScreen* screen = this->screen()) {
        const QRect desktop = screen->availableGeometry();
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), desktop));
    }
}

frmEditor::~frmEditor() = default;

void frmEditor::setDialogs(Dialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

QString frmEditor::fileName() const
{
    return m_file ? m_file->name : QString();
}

CharacterPage& frmEditor::characterPage()
{
    return *m_characterPage;
}

PartyPages& frmEditor::partyPages()
{
    return *m_partyPages;
}

void frmEditor::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);  // a desktop's global menu would take the bar out of the layout

    QMenu* mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction* mnuFileLoad = mnuFile->addAction(QStringLiteral("&Load"));
    mnuFileLoad->setObjectName(QStringLiteral("mnuFileLoad"));
    mnuFileLoad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* mnuFileSave = mnuFile->addAction(QStringLiteral("&Save"));
    mnuFileSave->setObjectName(QStringLiteral("mnuFileSave"));
    mnuFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* mnuFileSep2 = mnuFile->addSeparator();
    mnuFileSep2->setObjectName(QStringLiteral("mnuFileSep2"));
    QAction* mnuFileExit = mnuFile->addAction(QStringLiteral("&Exit"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));
    QAction* mnuFileAbout = bar->addAction(QStringLiteral("&About"));
    mnuFileAbout->setObjectName(QStringLiteral("mnuFileAbout"));

    connect(mnuFileLoad, &QAction::triggered, this, &frmEditor::mnuFileLoad_Click);
    connect(mnuFileSave, &QAction::triggered, this, &frmEditor::mnuFileSave_Click);
    connect(mnuFileExit, &QAction::triggered, this, &frmEditor::mnuFileExit_Click);
    connect(mnuFileAbout, &QAction::triggered, this, &frmEditor::mnuFileAbout_Click);
}

void frmEditor::mnuFileLoad_Click()
{
    const std::optional<QString> chosen = m_dialogs.openSaveState(this);
    if (chosen)
        loadInto(*chosen);
}

void frmEditor::loadInto(const QString& path)
{
    // A file of several states (an emulator's archive of a game's slots) asks which one.
    std::string entry;
    if (const auto entries = SaveStateEntries(NativePath(path)); entries.size() > 1) {
        std::vector<Dialogs::StateChoice> choices;
        for (const formats::StateEntry& e : entries)
            choices.push_back({FromUtf8(e.name), QDateTime::fromSecsSinceEpoch(e.time)});
        const auto choose = m_dialogs.chooseState ? m_dialogs.chooseState : Dialogs::Standard().chooseState;
        const std::optional<std::size_t> chosen = choose(this, choices);
        if (!chosen || *chosen >= entries.size())
            return;
        entry = entries[*chosen].name;
    }
    Expected<LoadedState> loaded = underBusyPointer([&] { return LoadSaveState(NativePath(path), entry); });
    if (!loaded.ok()) {
        // With the normal pointer again.
        m_dialogs.showError(this, QStringLiteral("Load"), FromUtf8(loaded.error()));
        return;
    }
    m_file = LoadedFile{path, std::move(loaded.value().Snapshot), entry};
    m_partyPages->showLoaded(loaded.value());
    m_characterPage->showLoaded(loaded.value().Slots);
}

void frmEditor::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The icon at every size is a large message to the window system; sent before the window
    // is first mapped it held up the start by several milliseconds, so it goes out just after.
    if (!m_iconAtEverySize) {
        m_iconAtEverySize = true;
        QTimer::singleShot(0, this, [this] { setWindowIcon(pictures::ProgramIconSet()); });
    }
}

void frmEditor::openFromCommandLine(const QString& path)
{
    loadInto(QFileInfo(path).absoluteFilePath());
}

QString frmEditor::droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    const QString path = urls.front().toLocalFile();
    if (path.isEmpty() || QFileInfo(path).isDir())
        return {};
    return path;
}

bool frmEditor::takeDrop(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: break;
    default: return false;
    }
    auto* drop = static_cast<QDropEvent*>(event);  // the base of both drag events
    if (!drop->mimeData() || !drop->mimeData()->hasUrls())
        return false;
    const QString path = droppedFile(drop->mimeData());
    if (path.isEmpty()) {
        drop->ignore();  // the pointer shows that nothing can be dropped here
        return true;
    }
    drop->acceptProposedAction();
    // Loaded once the drop has ended: a failure's message must not hold up the program the
    // file came from.
    if (event->type() == QEvent::Drop)
        QMetaObject::invokeMethod(
            this, [this, path] { loadInto(path); }, Qt::QueuedConnection);
    return true;
}

void frmEditor::dragEnterEvent(QDragEnterEvent* event)
{
    if (!takeDrop(event))
        event->ignore();
}

void frmEditor::dragMoveEvent(QDragMoveEvent* event)
{
    if (!takeDrop(event))
        event->ignore();
}

void frmEditor::dropEvent(QDropEvent* event)
{
    if (!takeDrop(event))
        event->ignore();
}

bool frmEditor::eventFilter(QObject* watched, QEvent* event)
{
    return takeDrop(event) || QMainWindow::eventFilter(watched, event);
}

std::optional<SaveResult> frmEditor::saveAskingOverChanges(const SaveRequest& request, SaveOptions options)
{
    for (;;) {
        SaveResult saved =
            underBusyPointer([&] { return SaveAndReload(NativePath(m_file->name), request, options); });
        if (saved.Result != SaveResult::Outcome::Changed)
            return saved;
        const QString question = saved.LinkTarget.empty()
                                     ? changedOnDisk(m_file->name)
                                     : throughNewLink(m_file->name, FromUtf8(saved.LinkTarget));
        if (!m_dialogs.askSaveOver(this, QStringLiteral("Save"), question))
            return std::nullopt;
        // Over what the file holds now, which becomes the backup (beside the run's first one);
        // if it changes again, ask again.
        options = {.KeepBackup = true,
                   .FirstBackupMade = options.FirstBackupMade,
                   .Loaded = std::move(saved.Found),
                   .Entry = m_file->entry};
    }
}

void frmEditor::mnuFileSave_Click()
{
    m_characterPage->storeWorking();
    if (!m_file)
        return;  // no file was ever loaded: nothing to write to

    // A field whose text does not fit is said before any question about the file.
    Expected<PartyValues> party = m_partyPages->values();
    if (!party) {
        m_dialogs.showError(
            this, QStringLiteral("Save"),
            QStringLiteral("\"%1\" cannot be saved: %2").arg(m_file->name, FromUtf8(party.error())));
        return;
    }
    SaveRequest request;
    request.Slots = m_characterPage->state().Slots;
    request.Party = party.value();
    request.KeepClothes = !m_partyPages->lockeClothes();
    request.Grants = m_partyPages->grants();
    // The first save of a file in this run keeps the file as it stood beside it.
    const QString file = QFileInfo(m_file->name).canonicalFilePath();
    // A copy of what was read: a save refused, failed or not made keeps comparing with it.
    const bool firstBackupMade = m_savedFiles.contains(file);
    std::optional<SaveResult> saved = saveAskingOverChanges(request, {.KeepBackup = !firstBackupMade,
                                                                      .FirstBackupMade = firstBackupMade,
                                                                      .Loaded = m_file->read,
                                                                      .Entry = m_file->entry});
    if (!saved)
        return;
    if (saved->ok() && saved->Report.way != fileio::SaveReport::Way::Unchanged && !file.isEmpty())
        m_savedFiles.insert(file);
    if (const QString notice = saved->ok() ? saveNotice(m_file->name, saved->Report) : QString();
        !notice.isEmpty())
        m_dialogs.showError(this, QStringLiteral("Save"), notice);
    if (!saved->Reloaded) {
        m_dialogs.showError(this, QStringLiteral("Save"), FromUtf8(saved->Error));
        return;
    }
    if (saved->ChangedAfterSave) {
        // Another program saved right after this save: every page, the shown character too,
        // shows its state, and the next save compares with what this one wrote, so that it
        // asks before writing over the other program's state.
        m_file->read = std::move(saved->Written);
        m_partyPages->showLoaded(*saved->Reloaded);
        m_characterPage->showReloaded(saved->Reloaded->Slots);
    } else {
        m_file->read = std::move(saved->Reloaded->Snapshot);
        // The party fields show what the file now holds; the character page keeps what it shows.
        m_partyPages->showLoaded(*saved->Reloaded);
        m_characterPage->replaceSlots(saved->Reloaded->Slots);
    }
    if (const QString notice = changedNotice(m_file->name, *saved); !notice.isEmpty())
        m_dialogs.showError(this, QStringLiteral("Save"), notice);
}

void frmEditor::mnuFileExit_Click()
{
    close();
}

void frmEditor::mnuFileAbout_Click()
{
    frmAbout about(this);
    about.exec();
}

}  // namespace tessaril
