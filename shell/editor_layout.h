#pragma once
// The look of the main window, described once: every control with its name, kind, container,
// position in twips, caption, typing limit and initial state, and the keyboard focus order.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <vector>

#include "document/catalogues.h"
#include "widgets/tab_strip.h"

class QWidget;

namespace tessaril::editor_layout {

enum class Kind {
    Page,   // a borderless page container (picture box)
    Frame,  // a captioned group box
    Label,
    Text,      // single-line text box; limit 0 means no limit
    HelpText,  // read-only multi-line text without scroll bars
    Combo,     // pick-only list filled from a catalogue, no entry selected
    Check,
    Option,  // exclusive among the option buttons of the same container
    Line,    // a horizontal separator
    Image,
    Strip,  // a tab strip; pages are laid over it, not into it
};

struct Twips {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ControlRow {
    Kind kind = Kind::Label;
    QString name{};             // the object name: "txtName", "cboSkill(2)"
    QString parent{};           // the containing control's name; empty for the window's client area
    Twips rect{};               // relative to the container
    QString caption{};          // caption, text or initial text
    int limit = 0;              // Text: characters the user may type, 0 none
    QString speak{};            // accessible name where the caption does not say it
    QString tip{};              // tooltip and accessible description, where a caption is terse
    QFont (*font)() = nullptr;  // own font; nullptr inherits the container's
    const catalogues::Catalogue* list = nullptr;  // Combo entries
    QPixmap (*picture)() = nullptr;               // Image picture, or a Page's background at its top left
    QColor background{};                          // own opaque background colour, when valid
    QColor foreground{};                          // own text colour, when valid
    bool selected = false;                        // Option selected at start
    // Strip
    TabStrip::Placement placement = TabStrip::Placement::Top;
    QStringList tabs{};
    int (*tabImage)(int tab) = nullptr;  // image list index shown by tab k (1-based)
    int band = 0;                        // TopRows: height of the tab rows in twips
};

// Every control, containers before their contents; the window's own children come first,
// in creation order: an earlier one lies in front of a later one.
const std::vector<ControlRow>& Controls();

// The names of the focusable controls in the order the Tab key visits them.
const QStringList& FocusOrder();

// Builds every control onto the window's client area, sets their stacking and the focus order.
void Build(QWidget* client);

}  // namespace tessaril::editor_layout
