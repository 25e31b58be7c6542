/*
 * Reduces a file to a comparable value of size, time and digest. A path is read once, and both the
 * bytes and the time of that read go into the state, so they belong together.
 */
#include "platform/foundation/FileState.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <algorithm>

#include "platform/foundation/FileOperations.h"

namespace platform::foundation {

FileState FileState::of_bytes(std::string_view bytes, int64_t modified_ns) {
  FileState state;
  state.exists = true;
  state.size = static_cast<int64_t>(bytes.size());
  state.modified_ns = modified_ns;
  const QByteArray digest =
      QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                               QCryptographicHash::Sha256);
  // SHA-256 gives 32 bytes, which fill the array exactly; the minimum keeps the copy within both
  // buffers.
  std::copy_n(reinterpret_cast<const unsigned char*>(digest.constData()),
              std::min<size_t>(state.digest.size(), static_cast<size_t>(digest.size())),
              state.digest.begin());
  return state;
}

FileState FileState::of_file(const std::string& path) {
  const FileRead read = FileOperations::read(path);
  switch (read.status) {
    case FileRead::Status::Ok:
      return of_bytes(read.bytes, read.modified_ns);
    case FileRead::Status::Missing:
      return FileState{};
    // Differs from the missing state by `exists` and from a read file by `readable`; two
    // unreadable states compare equal, whatever the cause.
    default: {
      FileState state;
      state.exists = true;
      state.readable = false;
      return state;
    }
  }
}

}  // namespace platform::foundation
