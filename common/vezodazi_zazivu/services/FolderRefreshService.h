#pragma once
// Scanning a collection's folder against the index: children whose item is gone leave the index,
// new folders and notes on disk enter it (after the existing children), and alias notes found are
// linked to the note their link leads to. This is the least the library model needs; the change
// monitor completes it.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Note;
class NoteCollection;

class FolderRefreshService {
 public:
  FolderRefreshService() = default;

  // Rescans the folder, `depth` levels further down (0: this folder only; nothing: no limit);
  // a new folder always comes in with its whole content. Saves; answers the alias notes found.
  // A scan never creates, moves or writes a file: an entry whose name the index could not hold
  // as it is (it differs from a sibling's only in letter case, or holds ":") is left out and
  // logged.
  std::vector<std::shared_ptr<Note>> refresh(const std::shared_ptr<NoteCollection>& folder,
                                             std::optional<int64_t> depth = 0);

 private:
  void scan(const std::shared_ptr<NoteCollection>& folder, std::optional<int64_t> depth);

  std::vector<std::shared_ptr<Note>> aliases_;
};
