/*
 * Converts texts between the window and the document: UTF-8 through the standard-string
 * conversions, Latin-1 for the fixed ASCII texts, and one code-page byte per code point through
 * the document's mapping; ClampTextBox rewrites a field through ClampText.
 */
#include "widgets/field_text.h"

#include <optional>

#include "document/code_page.h"
#include "document/numeric.h"
#include "widgets/limited_line_edit.h"

namespace tessaril {

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

QString FromAscii(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList FromAscii(std::span<const std::string_view> texts)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string_view text : texts)
        list.append(FromAscii(text));
    return list;
}

std::string ToCodePage(const QString& text)
{
    std::string bytes;
    // toUcs4 gives whole code points, so a character outside the basic plane still becomes one
    // byte.
    for (const char32_t ch : text.toUcs4())
        bytes.push_back(static_cast<char>(UnicodeToCodePage(ch)));
    return bytes;
}

QString FromCodePage(const std::string& text)
{
    QString result;
    for (const char byte : text) {
        const char32_t ch = CodePageToUnicode(static_cast<std::uint8_t>(byte));
        result += QString::fromUcs4(&ch, 1);
    }
    return result;
}

void ClampTextBox(LimitedLineEdit& field, int limit)
{
    // The field is rewritten only when ClampText yields a text.
    if (const std::optional<std::string> shown = ClampText(Utf8(field.text()), limit))
        field.setText(FromUtf8(*shown));
}

}  // namespace tessaril
