#pragma once
// The desktop's applications for a file, from its desktop entries (the freedesktop.org
// standards, read through GIO): which application opens a kind of file by default, which
// can open it at all, and starting one with a file. Defaults come from the "mimeapps.list" files,
// the applications for a kind from the index of the entries' MimeType keys ("mimeinfo.cache",
// written by the desktop's database tool), as every desktop reads them.
//
// A file's kind is its content type told from its name alone (a folder's is "inode/directory");
// the file is never opened, so a pipe named "x.md" cannot block. Applications are desktop entries
// that are shown (not hidden, not `NoDisplay`), known by their entry's file. An application is
// started with the file as one argument of its command, never through a shell, whatever the
// file's name holds; a desktop entry gone since it was listed, or one that cannot be started,
// gives the reason instead.

#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

struct DesktopApplication {
  std::string id;            // the desktop entry's identifier ("org.example.Editor.desktop")
  std::string name;          // its Name, as the user's language shows it
  std::string desktop_file;  // the entry's file
  std::string icon;          // a theme icon name or an image file's path; empty when none
};

class DesktopApplications {
 public:
  // The content type of the file (by name; "inode/directory" for a folder).
  static std::string content_type_of(const std::string& path);
  // The application that opens the file by default, if any.
  static std::optional<DesktopApplication> default_for_file(const std::string& path);
  // Every application that can open the file (recommended and fallback ones), in the desktop's
  // order.
  static std::vector<DesktopApplication> all_for_file(const std::string& path);
  // Starts the application with the file; answers why it could not (empty: started).
  static std::string open_file_with(const std::string& path, const DesktopApplication& app);

  // GIO reads the home and XDG folders once per process: this makes it read them again from the
  // environment (a test's own home, its own XDG_DATA_DIRS), with the content types' database.
  static void reread_folders_for_testing();
};

}  // namespace platform::foundation
