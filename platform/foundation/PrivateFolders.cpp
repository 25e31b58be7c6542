/*
 * Turns a library's path into a digest, and the digest into two file paths, one in the runtime
 * folder and one in the fallback folder. Both folders go through the same check of kind, owner and
 * mode, and one that fails gives nothing, so callers must cope with either path missing. The
 * fallback folder is made here, the runtime folder is not. The system's temporary folder is shared
 * state behind a mutex, since tests replace it.
 */
#include "platform/foundation/PrivateFolders.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace platform::foundation {

namespace {

const Logger& logger() {
  static const Logger l("open-requests", "PrivateFolders");
  return l;
}

struct SystemTemporary {
  std::mutex mutex;
  std::string folder = "/tmp";
};
SystemTemporary& system_temporary() {
  // Never deleted, so it can still be used while other statics are destroyed at exit.
  static auto* s = new SystemTemporary;
  return *s;
}

// Why the folder cannot serve ("" when it can): it must be a folder of the user's own (not a link
// to one) closed to others, or another user could stand in for the application.
std::string private_folder_problem(const std::string& folder) {
  struct stat st;
  // lstat looks at a link itself, so a link to a good folder fails the next test; stat would
  // follow it.
  if (::lstat(folder.c_str(), &st) != 0)
    return std::string("cannot be read: ") + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "is not a folder";
  if (st.st_uid != ::getuid()) return "belongs to another user";
  // Mode 0750 leaves 050 here and is refused; 0700 leaves nothing.
  if ((st.st_mode & 077) != 0) return "is open to other users";
  return {};
}

}  // namespace

std::string PrivateFolders::library_digest(const std::string& library) {
  // The library's path as the system resolves it, so that two spellings of one folder meet.
  std::error_code error;
  const std::string resolved = std::filesystem::weakly_canonical(library, error).string();
  const QByteArray digest = QCryptographicHash::hash(
      QByteArray::fromStdString(error ? library : resolved), QCryptographicHash::Sha256);
  return digest.toHex().left(16).toStdString();
}

std::string PrivateFolders::identifier() {
  return Bundle::main().bundle_identifier().value_or("radodora");
}

bool PrivateFolders::fits_socket_address(const std::string& path) {
  // Strictly less, to leave a byte for the NUL: of 108 bytes, a path may use 107.
  return path.size() < sizeof(sockaddr_un::sun_path);
}

std::optional<std::string> PrivateFolders::runtime_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && private_folder_problem(runtime).empty())
    return std::string(runtime);
  return std::nullopt;
}

std::optional<std::string> PrivateFolders::fallback_folder(const std::string& digest) {
  const std::string own = identifier() + "-" + std::to_string(::getuid());
  // The longest name kept there is a socket's, "<digest>.open".
  const std::string longest = "/" + digest + ".open";
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && tmp[0] == '/' ? std::string(tmp) + "/" + own : std::string();
  // With a 16-digit digest the longest name is 22 characters, slash included, so where an address
  // holds 108 bytes a folder of 85 characters still fits and one of 86 gives way to the system's
  // temporary folder.
  if (folder.empty() || !fits_socket_address(folder + longest))
    folder = system_temporary_folder() + "/" + own;
  // A folder that exists already is no failure, since an earlier launch may have made it. mkdir
  // leaves the owner and mode of such a folder as they are, so the check has to come afterwards.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    logger().error("Cannot make the private folder: " + std::string(std::strerror(errno)), folder);
    return std::nullopt;
  }
  if (const std::string problem = private_folder_problem(folder); !problem.empty()) {
    logger().error("The private folder is not used: it " + problem, folder);
    return std::nullopt;
  }
  return folder;
}

PrivateFolders::LibraryFiles PrivateFolders::library_files(const std::string& digest,
                                                           const std::string& extension) {
  LibraryFiles files;
  // Other programs use the runtime folder too, so the file name carries the identifier; the
  // fallback folder has it in its own name.
  if (const auto runtime = runtime_folder())
    files.in_runtime = *runtime + "/" + identifier() + "-" + digest + extension;
  if (const auto fallback = fallback_folder(digest))
    files.in_fallback = *fallback + "/" + digest + extension;
  return files;
}

std::string PrivateFolders::system_temporary_folder() {
  auto& s = system_temporary();
  std::lock_guard lock(s.mutex);
  return s.folder;
}

void PrivateFolders::set_system_temporary_folder_for_testing(const std::string& folder) {
  auto& s = system_temporary();
  std::lock_guard lock(s.mutex);
  s.folder = folder;
}

}  // namespace platform::foundation
