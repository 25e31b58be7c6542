#pragma once
// What a file holds at one moment, small enough to keep: whether it is there, its size, its
// modification time and a SHA-256 digest of its bytes. An editor keeps the state of the bytes its
// text came from, so that a later look can tell whether another program has changed the file
// since: two states are equal only when all of it is, so a rewrite with the same bytes counts as
// a change too (it has a new time).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::foundation {

struct FileState {
  bool exists = false;
  // False when something is there that could not be read (then only `exists` says anything).
  bool readable = true;
  int64_t size = 0;
  int64_t modified_ns = 0;  // nanoseconds since 1970
  std::array<unsigned char, 32> digest{};

  friend bool operator==(const FileState&, const FileState&) = default;

  // The file at the path now (a link is followed): read whole through one descriptor, its time
  // taken from that descriptor. Nothing there: `exists` false.
  static FileState of_file(const std::string& path);
  // Bytes known to be a file's, with the file's time.
  static FileState of_bytes(std::string_view bytes, int64_t modified_ns);
};

}  // namespace platform::foundation
