#include "platform/foundation/Url.h"

#include <QUrl>

namespace platform::foundation {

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
  QUrl u(s, QUrl::StrictMode);
  if (!u.isValid()) return std::nullopt;
  Url out;
  out.absolute_ = std::string(text);
  out.scheme_ = u.scheme().toStdString();
  out.host_ = u.host().toStdString();
  out.path_ = u.path(QUrl::FullyDecoded).toStdString();
  out.query_ = u.query(QUrl::FullyEncoded).toStdString();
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
    base.setFragment(QString());
    return from_string(base.toString(QUrl::FullyEncoded).toStdString());
  }
  QUrl ref(r, QUrl::StrictMode);
  if (!ref.isValid()) return std::nullopt;
  if (!ref.scheme().isEmpty()) return from_string(reference);
  QUrl resolved = base.resolved(ref);
  return from_string(resolved.toString(QUrl::FullyEncoded).toStdString());
}

Url Url::file_url(const std::string& path) {
  QUrl u = QUrl::fromLocalFile(QString::fromStdString(path));
  Url out;
  out.absolute_ = u.toString(QUrl::FullyEncoded).toStdString();
  out.scheme_ = "file";
  out.path_ = path;
  return out;
}

}  // namespace platform::foundation
