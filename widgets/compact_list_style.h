#pragma once
// The desktop's style, with drop-down lists that give their text the room a classic list gives:
// a narrower button, so that "255-Nothing" shows whole in the command lists.

#include <QProxyStyle>

namespace tessaril {

class CompactListStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;
};

}  // namespace tessaril
