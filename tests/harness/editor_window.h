#pragma once
// The real editor window for the window tests: the application prepared as main() prepares it,
// a save state in a temporary folder, the open dialog and the questions answered by the test and
// the messages the window shows recorded instead of shown.

#include <QAbstractButton>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "fixture/byte_files.h"
#include "fixture/save_state_fixture.h"
#include "shell/application.h"
#include "shell/frm_editor.h"
#include "widgets/tab_strip.h"

namespace tessaril::testing {

// From UTF-16, which both systems' file names take without a loss (a std::string would be read
// in the local code page on Windows).
inline std::filesystem::path nativePath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

class EditorWindow {
public:
    // The window, shown, over `bytes` written as the file `name` (not yet loaded).
    explicit EditorWindow(const Bytes& bytes = MakeSaveStateBytes(),
                          const QString& name = QStringLiteral("party.zs1"))
        : path(m_dir.filePath(name))
    {
        m_written = m_dir.isValid() && writeFile(nativePath(path), bytes);
        Dialogs dialogs;
        dialogs.openSaveState = [this](QWidget*) {
            ++opens;
            return answer;
        };
        dialogs.showError = [this](QWidget*, const QString& title, const QString& text) {
            titles << title;
            errors << text;
        };
        dialogs.askSaveOver = [this](QWidget* parent, const QString& title, const QString& text) {
            questions << title + ": " + text;
            return saveOver ? *saveOver : Dialogs::Standard().askSaveOver(parent, title, text);
        };
        dialogs.chooseState = [this](QWidget* parent, const std::vector<Dialogs::StateChoice>& states) {
            if (!takeNewestState)
                return Dialogs::Standard().chooseState(parent, states);
            std::optional<std::size_t> newest;
            for (std::size_t i = 0; i < states.size(); ++i)
                if (!newest || states[i].time >= states[*newest].time)
                    newest = i;
            return newest;
        };
        frm.setDialogs(dialogs);
        frm.show();
        frm.activateWindow();
        (void)QTest::qWaitForWindowExposed(&frm);
    }

    // The folder exists and the state file was written.
    bool ready() const { return m_written; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // File, Load with the open dialog answering `file`.
    void load(const QString& file)
    {
        answer = file;
        frm.mnuFileLoad_Click();
    }
    void load() { load(path); }
    // File, Load with the open dialog cancelled.
    void cancelLoad()
    {
        answer.reset();
        frm.mnuFileLoad_Click();
    }
    void save() { frm.mnuFileSave_Click(); }
    Bytes fileBytes() const { return readFile(nativePath(path)); }

    // Window shortcuts reach only the active window.
    bool showActive()
    {
        frm.show();
        frm.activateWindow();
        return QTest::qWaitForWindowActive(&frm);
    }

    template <class T = QWidget>
    T* control(const QString& name) const
    {
        T* found = frm.findChild<T*>(name);
        if (!found)
            qWarning("the window has no %s of the expected kind", qPrintable(name));
        return found;
    }
    TabStrip* strip(const QString& name) const { return control<TabStrip>(name); }

    // A left click at the middle of tab `index` (1-based), as the user makes it.
    void clickTab(const QString& stripName, int index)
    {
        TabStrip* s = strip(stripName);
        QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, s->tabRect(index).center());
    }

    // A left click on the button's mark, left of any caption.
    void clickButton(const QString& name)
    {
        auto* button = control<QAbstractButton>(name);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(7, button->height() / 2));
    }

private:
    const bool m_prepared = (PrepareApplication(), true);  // before any widget exists
    // A folder whose name no single code page holds: every load and save goes through it.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/tessaril-Zust\u00e4nde-\u72b6\u614b-XXXXXX")};
    bool m_written = false;

public:
    QString path;                         // the state file
    std::optional<QString> answer;        // what the open dialog returns: nothing is a cancel
    int opens = 0;                        // how often the open dialog was shown
    QStringList titles;                   // the titles of the messages shown, in order
    QStringList errors;                   // their texts
    QStringList questions;                // the questions asked, as "title: text"
    std::optional<bool> saveOver = true;  // their answer (true: Save); nothing: the real box asks
    // The box that asks which state of an archive to load: the real one, or, when set, the
    // newest taken at once as the box preselects it.
    bool takeNewestState = false;
    frmEditor frm;
};

}  // namespace tessaril::testing
