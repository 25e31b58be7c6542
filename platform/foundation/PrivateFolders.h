#pragma once
// The folders where one user's processes on one library meet, whatever session, container or su
// each runs in: the user's runtime folder (XDG_RUNTIME_DIR) when it is the user's own, closed to
// others and not a link; and a private folder "<identifier>-<uid>" of the temporary folder
// (TMPDIR, or the system's temporary folder where a socket's address in TMPDIR would not fit the
// 108 bytes an address holds), made mode 0700 and refused, with a log line, when it is someone
// else's, open to others, a link or a file. A library is known there by a digest of its resolved
// path, so that launches on one library meet and launches on two never do.

#include <optional>
#include <string>

namespace platform::foundation {

class PrivateFolders {
 public:
  // The first 16 hex digits of a SHA-256 of the library's path as the system resolves it.
  static std::string library_digest(const std::string& library);
  // The bundle identifier ("radodora" without one).
  static std::string identifier();
  // The user's runtime folder, when it is absolute and private.
  static std::optional<std::string> runtime_folder();
  // The private fallback folder for the library's digest (made when missing); nothing (logged)
  // when it cannot be made or is refused.
  static std::optional<std::string> fallback_folder(const std::string& digest);
  // A file of the library's in each of the two folders, "<runtime folder>/<identifier>-<digest>
  // <extension>" and "<fallback folder>/<digest><extension>", each nothing where its folder is.
  struct LibraryFiles {
    std::optional<std::string> in_runtime;
    std::optional<std::string> in_fallback;
  };
  static LibraryFiles library_files(const std::string& digest, const std::string& extension);
  // Whether the path fits in a socket's address, its closing NUL included.
  static bool fits_socket_address(const std::string& path);

  // The system's temporary folder ("/tmp"); tests give each test one of its own, so that no test
  // reads or writes a folder the machine shares.
  static std::string system_temporary_folder();
  static void set_system_temporary_folder_for_testing(const std::string& folder);
};

}  // namespace platform::foundation
