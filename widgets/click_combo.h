#pragma once
// A pick-only drop-down list filled from a catalogue, whose click() fires on every pick by the
// user (the entry already shown included) and on every selection made by the program.

#include <QComboBox>
#include <cstdint>

#include "document/catalogues.h"

namespace tessaril {

class ClickCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ClickCombo(QWidget* parent = nullptr);

    // Fills the list with the catalogue's entries; no entry is shown.
    void fill(const catalogues::Catalogue& catalogue);
    // Selects entry i (-1: none) and raises click().
    void setListIndex(int i);
    // The id of the entry shown, by the catalogue's rule: 0 when none is shown.
    std::uint8_t id() const;
    // Shows the entry that stands for a stored id, by the catalogue's rule, and raises click().
    void showId(int id);

signals:
    void click();

private:
    const catalogues::Catalogue* m_catalogue = nullptr;
};

}  // namespace tessaril
