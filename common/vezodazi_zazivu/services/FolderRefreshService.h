#pragma once
// Brings the part of the index below one collection into line with its folder on disk: nodes
// whose item is gone leave the index, every new entry that belongs in the library gets a node
// (folders become collections with everything below them, note files notes, symbolic links to
// files alias notes), and the alias notes found are linked to the notes they lead to. Nodes whose
// items are still there are left exactly as they are, and no file is ever created, moved or
// written.
//
// A service serves one scan. The scan's saves are gathered into one at its end (the alias links
// included). A folder that is missing or cannot be listed is left as the index has it, with a log
// line; a folder reached again through a symbolic link while inside itself (a link back to an
// ancestor) is not entered again. An entry whose name the index could not hold as it is (a ":" in
// it, or a sibling of the same name in other letter case) is left out with a log line.
//
// Each entry is examined once. The folders of new collections are listed ahead on a few threads
// the scan starts for the purpose and ends before it links the aliases; the nodes are made, in
// name order, on the scan's own thread.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/foundation/FileOperations.h"

class Note;
class NoteCollection;

class FolderRefreshService {
 public:
  FolderRefreshService();
  ~FolderRefreshService();

  // Scans the collection `level` levels below it (0: its own entries; nothing, or a level below
  // 0: no limit); a folder new to the index always comes in whole. Answers the alias notes the
  // scan created.
  std::vector<std::shared_ptr<Note>> refresh(const std::shared_ptr<NoteCollection>& node,
                                             std::optional<int64_t> level = 0);
  const std::vector<std::shared_ptr<Note>>& found_aliases() const { return found_aliases_; }

 private:
  using Entries = std::vector<platform::foundation::FileOperations::FolderEntry>;
  // The file names of a collection's children, lower-cased as the name check compares them, and
  // how many children it has: kept up to date while the scan adds to it, so that no sibling list
  // is read again for every entry.
  struct Siblings {
    std::unordered_set<std::string> names;
    int64_t count = 0;
  };

  void traverse(const std::shared_ptr<NoteCollection>& node, std::optional<int64_t> level);
  // Adds the entries of the collection's folder (at `path`) to it; `siblings` are its children.
  void add_folder(const std::shared_ptr<NoteCollection>& node, const std::string& path,
                  Entries entries, Siblings siblings);
  // Enters the folder unless it is already being scanned further up (a link loop); false then.
  bool enter(const std::string& path);
  bool enter(std::pair<dev_t, ino_t> id);
  bool is_open(std::pair<dev_t, ino_t> id) const;
  void leave();
  void link_aliases();

  class ListingsAhead;
  std::unique_ptr<ListingsAhead> ahead_;  // while a scan meets new folders
  std::vector<std::shared_ptr<Note>> found_aliases_;
  // The folders being scanned, outermost first, by device and inode.
  std::vector<std::pair<dev_t, ino_t>> open_folders_;
  std::optional<std::string> source_folder_;
};
