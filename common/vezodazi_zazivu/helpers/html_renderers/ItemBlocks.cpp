#include "common/vezodazi_zazivu/helpers/html_renderers/ItemBlocks.h"

#include "common/vezodazi_zazivu/helpers/html_renderers/BootstrapContainer.h"
#include "platform/html/Serializer.h"

namespace HtmlRenderers {

namespace {

std::string attr(std::string_view value) {
  return platform::html::escape_attribute_value(value);
}

std::string text(std::string_view value) {
  return platform::html::escape_text(value);
}

// The item's title with its two links.
std::string title_line(const NoteRecord& record) {
  const std::string url = attr(record.object_url.value_or(std::string()));
  return "    <h4 class=\"note_title\"><a href=\"" + url + "?cmd=show\">" + text(record.name) +
         "</a><span class=\"note_title_edit\"><a href=\"" + url +
         "?cmd=edit\">Edit</a></span></h4>\n";
}

void append_column_body(std::string& out, std::string_view side, const NoteRecord& record) {
  out += "    <div class=\"multi_note ";
  out += side;
  out += "_note ";
  out += attr(record.note_class);
  out += "\">\n";
  out += "      <div class=\"row\">\n";
  out += "        <div class=\"col\">\n";
  out += "          ";
  out += record.content;
  out += "\n";
  out += "        </div>\n";
  out += "      </div>\n";
  out += "    </div>\n";
}

}  // namespace

std::string OneNoteRow::render(const NoteRecord& record) {
  std::string out;
  out.reserve(record.content.size() + 256);
  out += "<div class=\"single_note ";
  out += attr(record.note_class);
  out += "\" data-object-url=\"";
  out += attr(record.object_url.value_or(std::string()));
  out += "\">\n";
  out += "  <div class=\"row\">\n";
  out += "    <div class=\"col-sm\">\n";
  out += "      ";
  out += record.content;
  out += "\n";
  out += "    </div>\n";
  out += "  </div>\n";
  out += "</div>\n";
  return out;
}

std::string TwoNoteRow::render(const NoteRecord& left, const std::optional<NoteRecord>& right) {
  const NoteRecord& r = right ? *right : NoteRecord{};
  // A name of blanks is still a name: only nothing at all hides the column.
  const std::string hidden = r.name.empty() ? "hidden-xs-up" : "";
  std::string out;
  out.reserve(left.content.size() + r.content.size() + 1024);
  out += "<div class=\"row\">\n";
  out += "  <div class=\"col-sm-6 left_container\">\n";
  out += title_line(left);
  append_column_body(out, "left", left);
  out += "  </div>\n";
  out += "  <div class=\"col-sm-6 right_container " + hidden + "\">\n";
  out += title_line(r);
  append_column_body(out, "right", r);
  out += "  </div>\n";
  out += "</div>\n";
  return out;
}

std::string FolderBlock::render(std::string_view name, std::string_view object_url) {
  return "<div>\n"
         "  <a href=\"" +
         attr(object_url) +
         "?cmd=show\">\n"
         "    <figure>\n"
         "      <img src=\"" +
         attr(BootstrapContainer::THEME_BASE() + "/bootstrap4/vendor/images/folder.png") +
         "\" alt=\"" + attr(name) +
         "\">\n"
         "      <figcaption>" +
         text(name) +
         "</figcaption>\n"
         "    </figure>\n"
         "  </a>\n"
         "</div>\n";
}

std::string Image::render(std::string_view source, std::string_view alternative_text) {
  return "<div>\n"
         "  <figure>\n"
         "    <img src=\"" +
         attr(source) + "\" alt=\"" + attr(alternative_text) +
         "\">\n"
         "  </figure>\n"
         "</div>\n";
}

const std::vector<std::pair<std::string, std::string>>& Code::CODE_LANGUAGE() {
  static const std::vector<std::pair<std::string, std::string>> table{{".coffee", "coffeescript"},
                                                                      {".h", "clike"},
                                                                      {".js", "javascript"},
                                                                      {".json", "json"},
                                                                      {".m", "objectivec"},
                                                                      {".php", "php"},
                                                                      {".rb", "ruby"},
                                                                      {".swift", "swift"},
                                                                      {".yml", "yaml"},
                                                                      {".yaml", "yaml"}};
  return table;
}

namespace {

const std::string* language_of(const std::optional<std::string>& extension) {
  if (!extension) return nullptr;
  for (const auto& [ext, language] : Code::CODE_LANGUAGE())
    if (ext == *extension) return &language;
  return nullptr;
}

// Only the three characters that could start markup or an entity; everything else stays.
std::string escape_code(std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 16);
  for (char c : in) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string Code::render(const std::optional<std::string>& extension, std::string_view code) {
  const std::string* language = language_of(extension);
  return "<div>\n<pre><code class=\"language-" + (language ? *language : std::string("none")) +
         "\">\n" + escape_code(code) + "\n</code></pre>\n</div>\n";
}

std::optional<std::string> Code::valid_code_extension(const std::optional<std::string>& extension) {
  if (language_of(extension)) return extension;
  return std::nullopt;
}

std::string Error::render(std::string_view message) {
  return "<div class=\"alert alert-danger\" role=\"alert\">\n  <p>" + std::string(message) +
         "</p>\n</div>\n";
}

}  // namespace HtmlRenderers
