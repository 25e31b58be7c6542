#include "platform/foundation/Url.h"

#include <QUrl>

namespace platform::foundation {

std::optional<Url> Url::from_string(std::string_view text, const Url& base) {
  if (!from_string(text)) return std::nullopt;
  const QUrl b(QString::fromStdString(base.absolute_string()), QUrl::StrictMode);
  const QUrl relative(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                      QUrl::StrictMode);
  return from_string(b.resolved(relative).toString(QUrl::FullyEncoded).toStdString());
}

std::optional<Url> Url::from_string(std::string_view text) {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (s.isEmpty()) return std::nullopt;
  for (QChar c : s) {
    // A URL string holds no spaces or controls; they must be escaped.
    if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7F) return std::nullopt;
  }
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

Url Url::file_url(const std::string& path) {
  QUrl u = QUrl::fromLocalFile(QString::fromStdString(path));
  Url out;
  out.absolute_ = u.toString(QUrl::FullyEncoded).toStdString();
  out.scheme_ = "file";
  out.path_ = path;
  return out;
}

}  // namespace platform::foundation
