#pragma once
// Conversions between the window's texts and the document's: numbers and messages go as
// UTF-8, names as one code-page byte per character.

#include <QString>
#include <QStringList>
#include <span>
#include <string>
#include <string_view>

namespace tessaril {

class LimitedLineEdit;

std::string Utf8(const QString& text);
QString FromUtf8(const std::string& text);
std::string ToCodePage(const QString& text);
QString FromCodePage(const std::string& text);
// The document's fixed texts (list entries, tab captions) are plain ASCII.
QString FromAscii(std::string_view text);
QStringList FromAscii(std::span<const std::string_view> texts);

// Keeps a field's number within 0..limit: above the limit the text becomes the limit's
// digits, below 0 it becomes "0". Setting the text raises the field's change again.
void ClampTextBox(LimitedLineEdit& field, int limit);

}  // namespace tessaril
