/*
 * Reads what a drop carries out of Qt's mime data, and narrows a drag's operations by the keys
 * held. A file list is split into lines; each goes through `local_path`, which checks scheme and
 * host, then `percent_decoded`. A line that fails either is left out and the rest still count. The
 * mime data is borrowed and may be null, which reads as a drop without types.
 */
#include "platform/appkit/DragAndDrop.h"

#include <QMimeData>
#include <QStringList>

#include <cctype>

namespace platform::appkit {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a percent-encoded text as they are (names on disk need not be UTF-8); none for a
// broken escape or an encoded NUL.
std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must be there before they are read: for "%4", 0 + 2 >= 2 ends the decoding with
    // none.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char byte = static_cast<char>(high * 16 + low);
    if (byte == '\0') return std::nullopt;
    out.push_back(byte);
    // Steps over the digits, so a decoded byte is never scanned again: "%2541" gives "%41", not
    // "A".
    i += 2;
  }
  return out;
}

// The local path of one "file:" URL of a URI list, or none (another scheme, another host).
std::optional<std::string> local_path(std::string_view uri) {
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size()) return std::nullopt;
  for (size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(uri[i])) != kScheme[i]) return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  // A query or fragment has no place in a file's URL.
  if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  // Decoded only after the checks above, so a name holding "%23" keeps its '#' and is not taken
  // for a fragment.
  return percent_decoded(rest);
}

}  // namespace

std::optional<std::string> PasteboardItem::string_for_type(const std::string& type) const {
  const auto it = strings_.find(type);
  if (it == strings_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> DraggingInfo::types() const {
  std::vector<std::string> out;
  if (!data_) return out;
  for (const QString& format : data_->formats())
    out.push_back(format.toStdString());
  return out;
}

bool DraggingInfo::has_type(const std::string& type) const {
  return data_ && data_->hasFormat(QString::fromStdString(type));
}

std::optional<std::string> DraggingInfo::string_for_type(const std::string& type) const {
  if (!has_type(type)) return std::nullopt;
  return data_->data(QString::fromStdString(type)).toStdString();
}

std::optional<std::vector<std::string>> DraggingInfo::file_paths() const {
  if (!has_type(kFileURLPasteboardType)) return std::nullopt;
  const QByteArray list = data_->data(QString::fromLatin1(kFileURLPasteboardType));
  std::vector<std::string> paths;
  std::string_view rest(list.constData(), static_cast<size_t>(list.size()));
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without a line feed empties `rest`, which ends the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // URI lists end their lines with CR LF; a CR left on would become part of the path.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ')
      line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    if (auto path = local_path(line)) paths.push_back(std::move(*path));
  }
  return paths;
}

uint64_t narrowed_operation_mask(uint64_t mask, bool control, bool shift) {
  // Both keys are tested before Ctrl alone, or Link could never be chosen. A mask of 17 (Copy and
  // Move) becomes 1 with Ctrl and 0 with Ctrl+Shift; Shift alone leaves it at 17.
  if (control && shift) return mask & kDragOperationLink;
  if (control) return mask & kDragOperationCopy;
  return mask;
}

}  // namespace platform::appkit
