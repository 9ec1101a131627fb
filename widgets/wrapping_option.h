#pragma once
// An option button whose caption wraps within its box, as a tall option button's does,
// and whose whole box takes the click.

#include <QRadioButton>

namespace tessaril {

class WrappingOption : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace tessaril
