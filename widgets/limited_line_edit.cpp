#include "widgets/limited_line_edit.h"

#include <QValidator>
#include <algorithm>

namespace tessaril {

// Bounds what the user types or pastes: the edit replaces the selection (or nothing, at the
// cursor) with a run of new text, and the run is cut so that the whole text fits the limit, as
// a classic edit box cuts it. Only a text set through LimitedLineEdit::setText may be longer;
// the user may shorten such a text but can add to it only once it fits.
class LimitedLineEdit::Validator : public QValidator {
public:
    Validator(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}

    State validate(QString& input, int& pos) const override
    {
        if (m_bypass || m_limit <= 0 || input.size() <= m_limit)
            return Acceptable;
        const Replaced r = replaced(input, pos);
        const qsizetype room = std::max<qsizetype>(0, m_limit - r.prefix - r.suffix);
        const qsizetype run = input.size() - r.prefix - r.suffix;
        if (run <= room)
            return Acceptable;  // a deletion, or a run that fits
        if (room == 0 && r.prefix + r.suffix == m_before.size())
            return Invalid;  // nothing would change
        input = input.left(r.prefix) + input.mid(r.prefix, room) + input.right(r.suffix);
        pos = int(r.prefix + room);
        return Acceptable;
    }

    int m_limit;
    bool m_bypass = false;
    QString m_before;                // the text as it was before the edit being validated
    qsizetype m_selectionStart = 0;  // the selection before that edit (empty: the cursor)
    qsizetype m_selectionEnd = 0;

private:
    // How much of the old text the edit left untouched at the start and at the end.
    struct Replaced {
        qsizetype prefix;
        qsizetype suffix;
    };
    Replaced replaced(const QString& input, int pos) const
    {
        // An edit of the selection the box had: everything before it and after it stays.
        const qsizetype prefix = m_selectionStart;
        const qsizetype suffix = m_before.size() - m_selectionEnd;
        if (prefix + suffix <= input.size() && input.startsWith(m_before.left(prefix)) &&
            input.endsWith(m_before.right(suffix)))
            return {prefix, suffix};
        // Any other edit: the run ends at the cursor; the prefix is what still matches.
        const qsizetype after = input.size() - pos;
        const qsizetype maxPrefix = std::min<qsizetype>(pos, m_before.size() - after);
        qsizetype same = 0;
        while (same < maxPrefix && input[same] == m_before[same])
            ++same;
        return {same, after};
    }
};

LimitedLineEdit::LimitedLineEdit(int limit, QWidget* parent)
    : QLineEdit(parent),
      m_validator(new Validator(limit, this)),
      m_limit(std::max(0, limit))
{
    // Connected first, so every other handler of textChanged sees it already updated.
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_validator->m_before = text; });
    // The box reports a new cursor or selection only after an edit has been validated.
    const auto rememberSelection = [this] {
        m_validator->m_selectionStart = hasSelectedText() ? selectionStart() : cursorPosition();
        m_validator->m_selectionEnd = hasSelectedText() ? selectionEnd() : cursorPosition();
    };
    connect(this, &QLineEdit::selectionChanged, this, rememberSelection);
    connect(this, &QLineEdit::cursorPositionChanged, this, rememberSelection);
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
