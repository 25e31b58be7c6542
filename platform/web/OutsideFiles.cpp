/*
 * Decides whether a file could run when opened, going from cheap checks to costly ones: file
 * status, then extension, then the MIME type, which may need the file's content. The first check
 * that says yes ends the search.
 */
#include "platform/web/OutsideFiles.h"

#include <sys/stat.h>

#include <QFile>
#include <QMimeDatabase>

#include <array>
#include <string_view>

namespace platform::web {

namespace {

constexpr std::array<std::string_view, 22> kRunnableTypes = {
    "application/x-executable",     "application/x-pie-executable",
    "application/x-sharedlib",      "application/x-shellscript",
    "application/x-desktop",        "application/x-ms-dos-executable",
    "application/x-msdownload",     "application/x-msi",
    "application/java-archive",     "application/x-java-archive",
    "application/x-perl",           "text/x-perl",
    "text/x-python",                "text/x-python3",
    "application/x-ruby",           "text/x-tcl",
    "application/x-csh",            "application/x-appimage",
    "application/vnd.appimage",     "application/x-executable-script",
    "application/x-bat",            "application/x-powershell",
};

// Kept in lower case and without the dot, the form lowered_extension returns.
constexpr std::array<std::string_view, 16> kRunnableExtensions = {
    "desktop", "sh",  "bash", "zsh", "csh", "command", "run", "bin",
    "appimage", "jar", "exe", "bat", "cmd", "ps1",     "py",  "pl",
};

std::string lowered_extension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.d/tool" has no extension, while
  // "/a/x.tar.SH" gives "sh".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

}  // namespace

bool is_runnable_file(const std::string& path) {
  // stat follows symbolic links, so a link is judged by its target. A path that cannot be
  // examined, or a folder, gives false.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return false;
  if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
  const std::string ext = lowered_extension(path);
  for (auto e : kRunnableExtensions)
    if (ext == e) return true;
  // Kept between calls, so the type definitions are not loaded anew for each file.
  static QMimeDatabase database;
  const QMimeType type = database.mimeTypeForFile(QFile::decodeName(QByteArray::fromStdString(path)));
  for (auto name : kRunnableTypes) {
    const QString q = QString::fromLatin1(name.data(), static_cast<int>(name.size()));
    // Inheritance also catches types derived from a listed one without naming them.
    if (type.name() == q || type.inherits(q)) return true;
  }
  return false;
}

}  // namespace platform::web
