#include "shell/widgets/click_combo.h"

namespace tessaril {

ClickCombo::ClickCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // activated covers every pick by the user, the entry already shown included;
    // currentIndexChanged would miss that one and would also fire on addItem.
    connect(this, &QComboBox::activated, this, &ClickCombo::click);
}

void ClickCombo::setListIndex(int i)
{
    setCurrentIndex(i);
    emit click();
}

}  // namespace tessaril
