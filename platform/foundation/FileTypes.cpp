/*
 * Asks Qt's MIME database for a type by file, by content alone or by extension, and answers
 * nothing instead of a placeholder for folders and other non-files. The two file lookups stat the
 * path first, following links, while the extension lookup touches no file.
 */
#include "platform/foundation/FileTypes.h"

#include <sys/stat.h>

#include <QMimeDatabase>

namespace platform::foundation {

std::optional<std::string> FileTypes::mime_type_of_file(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
  // Names such as "inode/fifo" describe the kind of item, not its data, so they count as no type.
  if (!type.isValid() || type.name().startsWith("inode/")) return std::nullopt;
  return type.name().toStdString();
}

std::optional<std::string> FileTypes::mime_type_of_content(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchContent);
  if (!type.isValid() || type.name().startsWith("inode/")) return std::nullopt;
  return type.name().toStdString();
}

std::optional<std::string> FileTypes::mime_type_for_extension(std::string_view extension) {
  if (extension.empty()) return std::nullopt;
  // The database matches whole file names, so "txt" is looked up as "file.txt"; the extension is
  // expected without its dot.
  const QString name =
      "file." + QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
  const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(name);
  // Several types may claim one extension; the first is taken, and an unknown extension gives an
  // empty list.
  if (types.isEmpty() || !types.front().isValid()) return std::nullopt;
  return types.front().name().toStdString();
}

}  // namespace platform::foundation
