#pragma once
// The kit that builds a container's controls from rows that read like the layout they make.
// A row names its control as the design does ("txtName", "cboSkill(2)", "Label1(29)"), places
// it in twips within the container and gives its caption, typing limit and look; building the
// row makes the control at once and hands it back typed:
//     c.txtLevel = form.text("txtLevel", {2400, 0, 495, 255}, 2, "Level");
// When the form ends, the captions that this desktop's fonts draw wider than the design's grow
// into free space, and the option buttons chosen at start are selected: by then every control
// of the container exists.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <vector>

#include "document/catalogues.h"
#include "widgets/tab_strip.h"
#include "widgets/twips.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

namespace tessaril {

class ClickCombo;
class LimitedLineEdit;
class WrappingOption;

// The name of member `index` of a control array: "optItems(3)".
QString Indexed(const char* array, int index);

// What a row may add to its control besides what its kind needs. An editable control's
// accessible name, what a screen reader says, is an argument of its own row.
struct Extras {
    QString tip{};              // tooltip and accessible description, where a caption is terse
    QFont (*font)() = nullptr;  // own font; nullptr inherits the container's
    QColor background{};        // own opaque background colour, when valid
    QColor foreground{};        // own text colour, when valid
    bool selected = false;      // an option button selected at start
};

class Form {
public:
    explicit Form(QWidget* container);
    ~Form();  // the captions grow, the options chosen at start are selected
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // A borderless page; `picture`, when given, is drawn at its top left the first time the
    // page is painted.
    QWidget* page(const QString& name, Twips rect, QFont (*font)() = nullptr, QPixmap (*picture)() = nullptr);
    QGroupBox* frame(const QString& name, Twips rect, const QString& caption);
    QLabel* label(const QString& name, Twips rect, const QString& caption, const Extras& extras = {});
    // A single-line text box; limit 0 means no limit.
    LimitedLineEdit* text(const QString& name, Twips rect, int limit, const QString& speak,
                          const Extras& extras = {});
    // Read-only multi-line text without scroll bars.
    QPlainTextEdit* helpText(const QString& name, Twips rect, const QString& text, const QString& speak);
    // A pick-only list filled from a catalogue, no entry shown. `caption` is the label that
    // names it: a screen reader announces it with the entry ("Helmet:, 255-Nothing").
    ClickCombo* combo(const QString& name, Twips rect, const catalogues::Catalogue& list,
                      const QString& speak, QLabel* caption);
    // `speak` where the caption does not say it; empty: the caption.
    QCheckBox* check(const QString& name, Twips rect, const QString& caption, const QString& speak,
                     const Extras& extras = {});
    // Exclusive among the option buttons of the same container; `speak` as for a check box.
    WrappingOption* option(const QString& name, Twips rect, const QString& caption, const QString& speak,
                           const Extras& extras = {});
    // A horizontal separator from (0, y) to (width, y).
    QFrame* line(const QString& name, int y, int width);
    QLabel* image(const QString& name, Twips rect, const QPixmap& picture);
    // A tab strip; pages are laid over it, not into it. tabImage(k) is the image of the image
    // list that tab k (1-based) shows. A TopRows strip's tabs fill `band` twips from its top.
    TabStrip* strip(const QString& name, Twips rect, TabStrip::Placement placement, const QStringList& tabs,
                    int (*tabImage)(int tab), const QString& speak, int band = 0);

private:
    // Name, geometry, the extras and, when given, the accessible name.
    template <class Control>
    Control* place(Control* control, const QString& name, Twips rect, const Extras& extras,
                   const QString& speak = {});

    QWidget* m_container;
    std::vector<QWidget*> m_growing;         // captions that may grow, in row order
    std::vector<QRadioButton*> m_selecting;  // options selected at start
};

}  // namespace tessaril
