/*
 * Parses, resolves and edits URLs with QUrl and keeps the results as plain strings. The
 * one-argument from_string is the gate: resolve and the editing methods rebuild a QUrl from the
 * absolute string, change it and send the encoded result back through that gate, so the stored
 * pieces come from one parse. file_url fills the pieces itself. The path is stored decoded, the
 * query and fragment encoded until query_items or decoded_fragment reads them.
 */
#include "platform/foundation/Url.h"

#include <QUrl>

namespace platform::foundation {

std::optional<Url> Url::from_string(std::string_view text, const Url& base) {
  // The text must itself be a URL string (an empty one is not); then it is read against the base.
  if (!from_string(text)) return std::nullopt;
  return base.resolve(text);
}

namespace {

// A URL string holds no spaces or controls; they must be escaped.
bool has_unescaped_space_or_control(const QString& s) {
  for (QChar c : s)
    if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
  return false;
}

}  // namespace

std::optional<Url> Url::from_string(std::string_view text) {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (s.isEmpty()) return std::nullopt;
  if (has_unescaped_space_or_control(s)) return std::nullopt;
  // Strict mode refuses malformed text, such as a stray "%", which QUrl's tolerant default would
  // repair.
  QUrl u(s, QUrl::StrictMode);
  if (!u.isValid()) return std::nullopt;
  Url out;
  out.absolute_ = std::string(text);
  out.scheme_ = u.scheme().toStdString();
  out.host_ = u.host().toStdString();
  out.path_ = u.path(QUrl::FullyDecoded).toStdString();
  out.query_ = u.query(QUrl::FullyEncoded).toStdString();
  out.has_query_ = u.hasQuery();
  out.has_fragment_ = u.hasFragment();
  out.fragment_ = u.fragment(QUrl::FullyEncoded).toStdString();
  return out;
}

std::optional<Url> Url::resolve(std::string_view reference) const {
  const QString r = QString::fromUtf8(reference.data(), static_cast<qsizetype>(reference.size()));
  if (has_unescaped_space_or_control(r)) return std::nullopt;
  QUrl base(QString::fromStdString(absolute_), QUrl::StrictMode);
  if (!base.isValid()) return std::nullopt;
  if (r.isEmpty()) {
    // A null string removes the fragment with its "#"; an empty one would leave the "#".
    base.setFragment(QString());
    return from_string(base.toString(QUrl::FullyEncoded).toStdString());
  }
  QUrl ref(r, QUrl::StrictMode);
  if (!ref.isValid()) return std::nullopt;
  // A reference with its own scheme does not depend on the base and keeps its spelling.
  if (!ref.scheme().isEmpty()) return from_string(reference);
  QUrl resolved = base.resolved(ref);
  return from_string(resolved.toString(QUrl::FullyEncoded).toStdString());
}

std::string Url::percent_encoded(std::string_view text, std::string_view also_kept) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // Works on bytes, so "é" (C3 A9) becomes "%C3%A9". The unsigned type keeps c >> 4 within 0 to
  // 15, the range of the hex table.
  for (unsigned char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' ||
                      also_kept.find(static_cast<char>(c)) != std::string_view::npos;
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

Url Url::file_url(const std::string& path) {
  QUrl u = QUrl::fromLocalFile(QString::fromStdString(path));
  Url out;
  out.absolute_ = u.toString(QUrl::FullyEncoded).toStdString();
  out.scheme_ = "file";
  out.path_ = path;
  return out;
}

namespace {
QUrl qurl(const Url& url) {
  return QUrl(QString::fromStdString(url.absolute_string()), QUrl::StrictMode);
}
// A result that from_string refuses becomes a default Url, so the editing methods report no
// failure.
Url from_qurl(const QUrl& u) {
  return Url::from_string(u.toString(QUrl::FullyEncoded).toStdString()).value_or(Url());
}
QString decoded(const std::string& encoded) {
  return QUrl::fromPercentEncoding(QByteArray::fromStdString(encoded));
}
}  // namespace

Url Url::deleting_last_path_component() const {
  QUrl u = qurl(*this);
  QString path = u.path(QUrl::FullyDecoded);
  while (path.size() > 1 && path.endsWith('/'))
    path.chop(1);
  const qsizetype slash = path.lastIndexOf('/');
  // The slash before the removed component stays: "/a/b/" is first cut to "/a/b", then to "/a/".
  path = slash < 0 ? QString() : path.left(slash + 1);
  if (path.isEmpty() && !u.host().isEmpty()) path = "/";
  u.setPath(path, QUrl::DecodedMode);
  u.setQuery(QString());
  u.setFragment(QString());
  return from_qurl(u);
}

Url Url::appending_path_component(std::string_view component, bool is_directory) const {
  QUrl u = qurl(*this);
  QString path = u.path(QUrl::FullyDecoded);
  if (!path.endsWith('/')) path += '/';
  path += QString::fromUtf8(component.data(), static_cast<qsizetype>(component.size()));
  if (is_directory && !path.endsWith('/')) path += '/';
  // Decoded mode matches the decoded read above: a "%" in the component is a literal character and
  // gets escaped.
  u.setPath(path, QUrl::DecodedMode);
  return from_qurl(u);
}

Url Url::appending_path_extension(std::string_view extension) const {
  QUrl u = qurl(*this);
  QString path = u.path(QUrl::FullyDecoded);
  // The slash is set aside so that the extension joins the name: "/a/b/" with "txt" gives
  // "/a/b.txt/".
  const bool folder = path.size() > 1 && path.endsWith('/');
  if (folder) path.chop(1);
  path += '.' + QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
  if (folder) path += '/';
  u.setPath(path, QUrl::DecodedMode);
  return from_qurl(u);
}

std::vector<std::pair<std::string, std::optional<std::string>>> Url::query_items() const {
  std::vector<std::pair<std::string, std::optional<std::string>>> items;
  if (!has_query_ || query_.empty()) return items;
  size_t start = 0;
  for (;;) {
    // Splitting comes before decoding, so an escaped "%26" or "%3D" stays inside its item.
    // "a=1&b&c=" gives "a" with "1", "b" with no value and "c" with an empty one.
    size_t amp = query_.find('&', start);
    const std::string item =
        query_.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    const size_t eq = item.find('=');
    if (eq == std::string::npos) {
      items.emplace_back(decoded(item).toStdString(), std::nullopt);
    } else {
      items.emplace_back(decoded(item.substr(0, eq)).toStdString(),
                         decoded(item.substr(eq + 1)).toStdString());
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return items;
}

std::optional<std::string> Url::decoded_fragment() const {
  if (!has_fragment_) return std::nullopt;
  return decoded(fragment_).toStdString();
}

}  // namespace platform::foundation
