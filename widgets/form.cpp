#include "widgets/form.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocument>
#include <algorithm>

#include "widgets/click_combo.h"
#include "widgets/limited_line_edit.h"
#include "widgets/pictures.h"
#include "widgets/twips.h"
#include "widgets/wrapping_option.h"

namespace tessaril {

namespace {

// A page whose background picture is drawn when the page is first painted: a page that lies
// behind another at start costs nothing until it comes to the front.
class PicturePage : public QWidget {
public:
    PicturePage(QPixmap (*picture)(), QWidget* parent) : QWidget(parent), m_draw(picture) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_picture.isNull())
            m_picture = m_draw();
        QPainter(this).drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap (*m_draw)();
    QPixmap m_picture;
};

// A caption that this desktop's fonts draw a few pixels wider than the design's keeps its last
// characters: the control grows to the right into free space, never over a neighbour or out of
// its container.
void growIntoFreeSpace(QWidget* control)
{
    const int wanted = control->sizeHint().width();
    if (wanted <= control->width())
        return;
    const QRect own = control->geometry();
    int limit = control->parentWidget()->contentsRect().right() + 1;
    for (QObject* object : control->parentWidget()->children()) {
        auto* sibling = qobject_cast<QWidget*>(object);
        if (!sibling || sibling == control)
            continue;
        const QRect other = sibling->geometry();
        const bool sameBand = other.top() <= own.bottom() && other.bottom() >= own.top();
        if (sameBand && other.left() > own.left())
            limit = std::min(limit, other.left());
    }
    control->resize(std::clamp(limit - own.left(), own.width(), wanted), own.height());
}

}  // namespace

QString Indexed(const char* array, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

Form::Form(QWidget* container) : m_container(container)
{
}

Form::~Form()
{
    for (QWidget* caption : m_growing)
        growIntoFreeSpace(caption);
    // Selected once the whole group exists, so that the group is one Tab stop at its choice.
    for (QRadioButton* option : m_selecting)
        option->setChecked(true);
}

template <class Control>
Control* Form::place(Control* control, const QString& name, Twips rect, const Extras& extras,
                     const QString& speak)
{
    control->setObjectName(name);
    control->setGeometry(twipsRect(rect));
    if (extras.font)
        control->setFont(extras.font());
    if (extras.background.isValid() || extras.foreground.isValid()) {
        QPalette palette = control->palette();
        if (extras.background.isValid()) {
            // Buttons fill with their Button role by default; the colour is the control's
            // background, not its face.
            palette.setColor(QPalette::Window, extras.background);
            control->setBackgroundRole(QPalette::Window);
            control->setAutoFillBackground(true);
        }
        if (extras.foreground.isValid())
            palette.setColor(QPalette::WindowText, extras.foreground);
        control->setPalette(palette);
    }
    if (!speak.isEmpty())
        control->setAccessibleName(speak);
    if (!extras.tip.isEmpty()) {
        // As rich text, so that a long tip wraps instead of running across the screen.
        control->setToolTip(QStringLiteral("<p>%1</p>").arg(extras.tip.toHtmlEscaped()));
        control->setAccessibleDescription(extras.tip);
    }
    return control;
}

QWidget* Form::page(const QString& name, Twips rect, QFont (*font)(), QPixmap (*picture)())
{
    QWidget* page = picture ? new PicturePage(picture, m_container) : new QWidget(m_container);
    page->setAutoFillBackground(true);  // a page hides the pages behind it
    return place(page, name, rect, {.font = font});
}

QGroupBox* Form::frame(const QString& name, Twips rect, const QString& caption)
{
    return place(new QGroupBox(caption, m_container), name, rect, {});
}

QLabel* Form::label(const QString& name, Twips rect, const QString& caption, const Extras& extras)
{
    auto* label = new QLabel(m_container);
    label->setTextFormat(Qt::PlainText);  // "&" is a character, never an access key
    label->setText(caption);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_growing.push_back(label);
    return place(label, name, rect, extras);
}

LimitedLineEdit* Form::text(const QString& name, Twips rect, int limit, const QString& speak,
                            const Extras& extras)
{
    return place(new LimitedLineEdit(limit, m_container), name, rect, extras, speak);
}

QPlainTextEdit* Form::helpText(const QString& name, Twips rect, const QString& text, const QString& speak)
{
    auto* help = new QPlainTextEdit(m_container);
    help->setPlainText(text);
    help->setReadOnly(true);
    // The separator line is a few pixels wider than the box in this font: it is cut at the
    // edge rather than wrapped onto a line of its own.
    help->setLineWrapMode(QPlainTextEdit::NoWrap);
    help->document()->setDocumentMargin(2);
    help->setTabChangesFocus(true);
    help->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    help->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return place(help, name, rect, {}, speak);
}

ClickCombo* Form::combo(const QString& name, Twips rect, const catalogues::Catalogue& list,
                        const QString& speak, QLabel* caption)
{
    auto* box = new ClickCombo(m_container);
    box->fill(list);
    // A list's accessible name is the entry it shows; the label it is the buddy of names it.
    caption->setBuddy(box);
    return place(box, name, rect, {}, speak);
}

QCheckBox* Form::check(const QString& name, Twips rect, const QString& caption, const QString& speak,
                       const Extras& extras)
{
    auto* box = new QCheckBox(caption, m_container);
    m_growing.push_back(box);
    return place(box, name, rect, extras, speak.isEmpty() ? caption : speak);
}

WrappingOption* Form::option(const QString& name, Twips rect, const QString& caption, const QString& speak,
                             const Extras& extras)
{
    auto* option = new WrappingOption(caption, m_container);
    if (extras.selected)
        m_selecting.push_back(option);
    return place(option, name, rect, extras, speak.isEmpty() ? caption : speak);
}

QFrame* Form::line(const QString& name, int y, int width)
{
    auto* line = new QFrame(m_container);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    return place(line, name, {0, y, width, TwipsPerPixel}, {});
}

QLabel* Form::image(const QString& name, Twips rect, const QPixmap& picture)
{
    auto* image = new QLabel(m_container);
    image->setPixmap(picture);
    return place(image, name, rect, {});
}

TabStrip* Form::strip(const QString& name, Twips rect, TabStrip::Placement placement, const QStringList& tabs,
                      int (*tabImage)(int tab), const QString& speak, int band)
{
    std::vector<TabStrip::Tab> withIcons;
    for (int k = 1; k <= tabs.size(); ++k)
        withIcons.push_back({tabs[k - 1], pictures::TabIcon(tabImage(k))});
    auto* strip = new TabStrip(placement, std::move(withIcons), m_container);
    if (band > 0)
        strip->setBandHeight(px(band));
    return place(strip, name, rect, {}, speak);
}

}  // namespace tessaril
