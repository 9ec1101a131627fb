#include "widgets/limited_line_edit.h"

#include <QValidator>
#include <algorithm>

namespace tessaril {

// Bounds what the user types or pastes; a text set through LimitedLineEdit::setText passes
// untouched. A paste that does not fit is cut to the room left instead of being refused.
// A text the program made longer than the limit may be edited, but never made longer.
class LimitedLineEdit::Validator : public QValidator {
public:
    Validator(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}

    State validate(QString& input, int& pos) const override
    {
        const qsizetype before = m_before.size();
        if (m_bypass || m_limit <= 0 || input.size() <= m_limit || input.size() <= before)
            return Acceptable;
        // The edit replaced the middle of the old text with a run ending at the cursor:
        // keep the untouched prefix and suffix, cut the run to what still fits.
        const QString suffix = input.mid(pos);
        const qsizetype maxPrefix = std::min<qsizetype>(pos, before - suffix.size());
        qsizetype prefix = 0;
        while (prefix < maxPrefix && input[prefix] == m_before[prefix])
            ++prefix;
        const qsizetype cap = std::max<qsizetype>(m_limit, before);
        const qsizetype room = std::max<qsizetype>(0, cap - prefix - suffix.size());
        if (room == 0 && prefix + suffix.size() == before)
            return Invalid;
        input = input.left(prefix) + input.mid(prefix, room) + suffix;
        pos = int(prefix + room);
        return Acceptable;
    }

    int m_limit;
    bool m_bypass = false;
    QString m_before;  // the text as it was before the edit being validated
};

LimitedLineEdit::LimitedLineEdit(int limit, QWidget* parent)
    : QLineEdit(parent), m_validator(new Validator(limit, this)), m_limit(std::max(0, limit))
{
    // Connected first, so every other handler of textChanged sees it already updated.
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_validator->m_before = text; });
    if (m_limit > 0)
        setValidator(m_validator);
}

int LimitedLineEdit::limit() const
{
    return m_limit;
}

void LimitedLineEdit::setText(const QString& text)
{
    // Change handlers may set the text again from inside this call.
    const bool outer = m_validator->m_bypass;
    m_validator->m_bypass = true;
    QLineEdit::setText(text);
    m_validator->m_bypass = outer;
}

}  // namespace tessaril
