#include "widgets/click_combo.h"

#include "widgets/field_text.h"

namespace tessaril {

ClickCombo::ClickCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // activated covers every pick by the user, the entry already shown included;
    // currentIndexChanged would miss that one and would also fire on addItem.
    connect(this, &QComboBox::activated, this, &ClickCombo::click);
}

void ClickCombo::fill(const catalogues::Catalogue& catalogue)
{
    m_catalogue = &catalogue;
    clear();
    addItems(FromAscii(catalogue.entries));  // one insertion into the list's model, not one each
    setCurrentIndex(-1);                     // filling selects the first entry; none is shown at start
}

void ClickCombo::setListIndex(int i)
{
    setCurrentIndex(i);
    emit click();
}

std::uint8_t ClickCombo::id() const
{
    if (!m_catalogue)
        return 0;
    return static_cast<std::uint8_t>(catalogues::IdOfEntry(*m_catalogue, Utf8(currentText())));
}

void ClickCombo::showId(int id)
{
    setListIndex(m_catalogue ? catalogues::PositionForId(*m_catalogue, id) : -1);
}

}  // namespace tessaril
