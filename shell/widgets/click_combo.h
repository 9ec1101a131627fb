#pragma once
// A pick-only drop-down list whose click() fires on every pick by the user (the entry
// already shown included) and on every selection made with setListIndex().

#include <QComboBox>

namespace tessaril {

class ClickCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ClickCombo(QWidget* parent = nullptr);
    // Selects entry i (-1: none) and raises click().
    void setListIndex(int i);

signals:
    void click();
};

}  // namespace tessaril
