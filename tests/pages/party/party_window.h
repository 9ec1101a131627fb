#pragma once
// The real editor window over a generated save state in a temporary folder, loaded through
// the dialog seam; errors the window reports are recorded instead of shown.

#include <QAbstractButton>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <vector>

#include "fixture/save_state_fixture.h"
#include "shell/frm_editor.h"
#include "shell/widgets/tab_strip.h"

namespace tessaril::testing {

inline std::vector<std::uint8_t> ReadFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

inline bool WriteFileBytes(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const auto size = static_cast<qint64>(bytes.size());
    return file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
}

class PartyWindow {
public:
    explicit PartyWindow(const std::vector<std::uint8_t>& bytes = MakeSaveStateBytes())
        : path(dir.filePath(QStringLiteral("party.zs1")))
    {
        WriteFileBytes(path, bytes);
        Dialogs dialogs;
        dialogs.openSaveState = [this](QWidget*) { return std::optional<QString>(openPath); };
        dialogs.showError = [this](QWidget*, const QString&, const QString& text) { errors << text; };
        frm.setDialogs(dialogs);
        openPath = path;
        frm.show();
        (void)QTest::qWaitForWindowExposed(&frm);
    }

    void load() { frm.mnuFileLoad_Click(); }
    void save() { frm.mnuFileSave_Click(); }
    std::vector<std::uint8_t> fileBytes() const { return ReadFileBytes(path); }

    template <class T = QWidget>
    T* control(const QString& name)
    {
        return frm.findChild<T*>(name);
    }
    TabStrip* strip(const QString& name) { return control<TabStrip>(name); }

    // A left click at the middle of tab `index` (1-based), as the user makes it.
    void clickTab(const QString& stripName, int index)
    {
        TabStrip* s = strip(stripName);
        QTest::mouseClick(s, Qt::LeftButton, {}, s->tabRect(index).center());
    }

    // A left click on the button's mark, left of any caption.
    void clickButton(const QString& name)
    {
        auto* button = control<QAbstractButton>(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
    }

    QTemporaryDir dir;
    QString path;
    QString openPath;
    QStringList errors;
    frmEditor frm;
};

}  // namespace tessaril::testing
