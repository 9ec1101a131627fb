/*
 * Paints a radio button whose style draws only the indicator and focus, then draws the caption
 * itself, word-wrapped, to the indicator's right; any point in the widget counts as a click.
 */
#include "widgets/wrapping_option.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace tessaril {

void WrappingOption::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString caption = opt.text;
    // Without clearing, the style would also draw the caption on one line under the wrapped copy.
    opt.text.clear();
    painter.drawControl(QStyle::CE_RadioButton, opt);
    const QRect indicator = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, this);
    const int gap = style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, this);
    // The caption starts the style's label spacing past the indicator's right edge and fills the
    // remaining height.
    const QRect textRect = rect().adjusted(indicator.right() + 1 + gap, 0, 0, 0);
    style()->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, palette(),
                          isEnabled(), caption, QPalette::WindowText);
}

bool WrappingOption::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

}  // namespace tessaril
