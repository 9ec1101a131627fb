/*
 * Replaces only the combo box's arrow and text rectangles with a fixed narrow button; other
 * controls and parts come from the wrapped style.
 */
#include "widgets/compact_list_style.h"

#include <QStyleOptionComplex>

namespace tessaril {

QRect CompactListStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                       SubControl part, const QWidget* widget) const
{
    if (control != CC_ComboBox)
        return QProxyStyle::subControlRect(control, option, part, widget);
    const QRect box = option->rect;
    constexpr int Button = 15;
    switch (part) {
    // For a box 100 pixels wide the arrow takes x 84..99 and the text x 2..82, inset two pixels
    // elsewhere.
    case SC_ComboBoxArrow: return QRect(box.right() - Button, box.top(), Button + 1, box.height());
    case SC_ComboBoxEditField:
        return QRect(box.left() + 2, box.top() + 2, box.width() - Button - 4, box.height() - 4);
    default: return QProxyStyle::subControlRect(control, option, part, widget);
    }
}

}  // namespace tessaril
