#pragma once
// Texts that reach Qt's widgets as plain text. Qt takes a tool tip that looks like markup as rich
// text; names and tool tips of ours are shown exactly as they are written.

#include <QString>

#include <string>
#include <string_view>

namespace platform::appkit {

// UTF-16 text to and from Qt's strings (the same units both ways).
QString qstring(std::u16string_view text);
std::u16string u16(const QString& text);

// The tool-tip text that shows `text` literally (escaped into a paragraph that keeps its white
// space); the empty text for none.
QString plain_tool_tip(const std::string& text);

}  // namespace platform::appkit
