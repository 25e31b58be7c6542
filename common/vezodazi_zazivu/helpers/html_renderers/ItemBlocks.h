#pragma once
// The blocks a page body is made of: a single item, rows of two items with their titles and item
// links, a folder tile, an image, a source-code block and an alert. Item links are an item's
// object URL followed by "?cmd=show" or "?cmd=edit"; the preview catches them.
//
// Names, paths, object URLs and classes are escaped where they enter the markup, so a note called
// "a & <b>" shows as that text and adds no element. A record's content and an alert's message are
// HTML and go in unchanged. Each block ends with a line feed; a value standing alone on a line gets
// the line's indentation before its first line only.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace HtmlRenderers {

// One displayed item, as the page assembly fills it.
struct NoteRecord {
  std::string name;
  std::string content;                    // HTML
  std::optional<std::string> object_url;  // nothing for unsaved Markdown
  std::string note_class;
};

class OneNoteRow {
 public:
  static std::string render(const NoteRecord& record);
};

class TwoNoteRow {
 public:
  // Without a right record, the right column is written empty and hidden.
  static std::string render(const NoteRecord& left,
                            const std::optional<NoteRecord>& right = std::nullopt);
};

class FolderBlock {
 public:
  // The folder icon of the resources with the name under it, linking to the folder.
  static std::string render(std::string_view name, std::string_view object_url);
};

class Image {
 public:
  static std::string render(std::string_view source, std::string_view alternative_text);
};

class Code {
 public:
  // File extension (with its dot, exact case) to the code highlighter's language.
  static const std::vector<std::pair<std::string, std::string>>& CODE_LANGUAGE();
  // The text escaped (&, <, >) in a code element marked with the extension's language ("none"
  // for an extension the table lacks).
  static std::string render(const std::optional<std::string>& extension, std::string_view text);
  // The extension when the table has it, else nothing.
  static std::optional<std::string> valid_code_extension(
      const std::optional<std::string>& extension);
};

class Error {
 public:
  // An alert box around the message, which is HTML.
  static std::string render(std::string_view message);
};

}  // namespace HtmlRenderers
