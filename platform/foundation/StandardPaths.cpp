#include "platform/foundation/StandardPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace platform::foundation {

namespace {
std::string first(QStandardPaths::StandardLocation loc) {
  return QStandardPaths::writableLocation(loc).toStdString();
}
}  // namespace

std::string StandardPaths::home() {
  return QDir::homePath().toStdString();
}

std::optional<std::string> StandardPaths::documents() {
  auto p = first(QStandardPaths::DocumentsLocation);
  if (p.empty()) return std::nullopt;
  return p;
}

std::string StandardPaths::application_support() {
  return first(QStandardPaths::GenericDataLocation);
}
std::string StandardPaths::caches() {
  return first(QStandardPaths::GenericCacheLocation);
}
std::string StandardPaths::config() {
  return first(QStandardPaths::GenericConfigLocation);
}
std::string StandardPaths::temporary() {
  return QDir::tempPath().toStdString();
}

}  // namespace platform::foundation
