#pragma once
// A single-line text box whose character limit bounds typing and pasting only:
// a text set by the program is kept whole. Change = QLineEdit::textChanged.

#include <QLineEdit>

namespace tessaril {

class LimitedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    // limit 0: no limit.
    explicit LimitedLineEdit(int limit, QWidget* parent = nullptr);
    int limit() const;
    // Hides QLineEdit::setText: the program's text is never cut.
    void setText(const QString& text);

private:
    class Validator;
    Validator* m_validator = nullptr;
    int m_limit = 0;
};

}  // namespace tessaril
