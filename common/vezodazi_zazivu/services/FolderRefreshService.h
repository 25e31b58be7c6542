#pragma once
// Brings the part of the index below one collection into line with its folder on disk: nodes
// whose item is gone leave the index, every new entry that belongs in the library gets a node
// (folders become collections with everything below them, regular note files notes, symbolic
// links to note files, and links that lead nowhere, alias notes), and the alias notes found are
// linked to the notes they lead to. Nodes whose items are still there are left exactly as they
// are, and no file is ever created, moved or written.
//
// A service serves one scan. The scan's saves are gathered into one at its end (the alias links
// included). Whether a known child is still there is read from its folder's listing, which
// examines each entry itself (a link is there while the link is, whether or not it leads
// anywhere) relative to the open folder, so that paths of any length are scanned alike. A folder
// that is missing, cannot be listed, or whose entries cannot be examined (read but no search
// permission) is left as the index has it, with a log line.
//
// Each real folder (by device and inode) is entered at most once per scan. A symbolic link to a
// folder gets no node and is not entered, with a log line, when the folder is one the scan is
// inside of, one that the walk of the source reaches at its own place (it lies inside the
// source's folder, under names the library takes), or one this scan has already entered through
// another link; a known collection whose folder is such a folder is not entered either, and
// stays as the index has it. Links to folders elsewhere become collections, entered once.
//
// Entries the library cannot hold are left out with a log line and reported to the source
// (`CollectionSource::record_left_out`), which tells the user: a sibling of the same name in
// other letter case, an item with a note's extension that is not a regular file (a fifo, socket
// or device, or a link to one; nothing is ever opened to find out), and new folders that could
// not be read. Any other name is taken as it is on disk, ":" included (on this system an ordinary
// character of file names; only names the application makes have it replaced).
//
// Each entry is examined once. The folders of new collections are listed ahead on a few threads
// the scan starts for the purpose and ends before it links the aliases; the nodes are made, in
// name order, on the scan's own thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/vezodazi_zazivu/helpers/FileExtensions.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "platform/foundation/FileOperations.h"
#include "platform/store/ObjectID.h"

namespace platform::store {
class ManagedObjectContext;
}  // namespace platform::store
namespace Concerns {
class FoundParent;
}  // namespace Concerns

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
  // What the last scan left out, in the order it met them.
  const std::vector<LeftOutItem>& left_out() const;

 private:
  using Entries = std::vector<platform::foundation::FileOperations::FolderEntry>;
  using FolderId = std::pair<uint64_t, uint64_t>;  // device, inode
  // The order the scan takes a folder's entries in: each entry's sort key and index, by key.
  using Order = std::vector<std::pair<std::string, size_t>>;
  // A folder's entries with their order and the folder's own identity, made on the listing
  // threads.
  struct Listing {
    Entries entries;
    Order order;
    platform::foundation::FileOperations::FolderIdentity identity;
  };
  // The file names of a collection's children, lower-cased as the name check compares them, and
  // how many children it has: kept up to date while the scan adds to it, so that no sibling list
  // is read again for every entry. A new folder whose names are all ASCII, taken in the order of
  // their lower-cased names, needs only the last name taken (`in_order`): names equal in any
  // letter case come one after the other.
  struct Siblings {
    std::unordered_set<std::string> names;
    int64_t count = 0;
    bool in_order = false;
    std::string last;
    bool has(const std::string& folded) const {
      return in_order ? count > 0 && folded == last : names.count(folded) > 0;
    }
    void add(std::string folded) {
      ++count;
      if (in_order)
        last = std::move(folded);
      else
        names.insert(std::move(folded));
    }
  };

  static Order order_of(const Entries& entries);
  class ListingsAhead;
  // A child that the index holds in a collection the scan walks, as the index has it: no object
  // is made of it unless the scan changes it (or adds to it, for a collection).
  struct Known {
    platform::store::ManagedObjectID id;
    bool is_note = false;
    std::string filename;
    bool supported = true;  // not a note of an extension the library no longer takes
  };
  // Each collection's children, by the collection's ID: its sub-collections in the order of
  // `NoteCollection::children`, then its notes.
  using KnownTree = std::unordered_map<const void*, std::vector<Known>>;
  // Reads the children of every collection the scan may walk from the index, a level of the tree
  // at a time, in a few statements a level.
  KnownTree load_tree(const std::shared_ptr<NoteCollection>& node, std::optional<int64_t> level);
  // Compares the collection (at `path`, `depth` levels below the scanned one; its object when
  // there is one already) with its folder's listing and walks on into its sub-collections.
  void traverse(const platform::store::ManagedObjectID& id, const std::string& path,
                std::shared_ptr<NoteCollection> node, std::optional<int64_t> level, int64_t depth);
  // The folder's listing (made ahead, or here), in the order the scan takes its entries; `whole`
  // for a folder new to the index, which comes in to its bottom.
  std::optional<Listing> listing_of(const std::string& path, int64_t depth, bool whole);
  template <class Node>
  std::shared_ptr<Node> object_of(const platform::store::ManagedObjectID& id) const;
  // Adds the entries of the collection's folder (at `path`, `depth` levels below the scanned one,
  // whose names `filter` lets in) to it; `siblings` are its children. `outer` is the place of
  // the collection the node was made in by this scan, if it was.
  void add_folder(const std::shared_ptr<NoteCollection>& node, const std::string& path,
                  int64_t depth, const FileExtensions::FolderFilter& filter, Listing listing,
                  Siblings siblings, const Concerns::FoundParent* outer = nullptr);
  // Whether a note's extension is one the library takes, asked once a scan for each.
  bool is_supported(const std::string& extension);
  // Why the folder an entry leads to is not entered (for a log line); nothing when it may be.
  std::optional<std::string> why_not_entered(
      const platform::foundation::FileOperations::FolderEntry& entry,
      const std::string& full) const;
  // Logs a folder that cannot be read, and reports it as left out when it is there.
  void unreadable(const std::string& path);
  // Whether the walk of the source reaches the folder at this real path at its own place.
  bool is_reached_in_place(const std::string& real) const;
  // Enters the folder: it is open until `leave`, and entered for the rest of the scan.
  void enter(FolderId id);
  void leave();
  bool is_open(FolderId id) const;
  void leave_out(const std::string& path, LeftOutItem::Reason reason);
  void link_aliases();

  std::unique_ptr<ListingsAhead> ahead_;                            // while a scan meets folders
  std::shared_ptr<platform::store::ManagedObjectContext> context_;  // the scanned node's
  KnownTree known_;
  std::unordered_map<std::string, bool> supported_;
  std::vector<std::shared_ptr<Note>> found_aliases_;
  // The folders being scanned, outermost first, and every folder entered in this scan.
  std::vector<FolderId> open_folders_;
  std::set<FolderId> entered_;
  std::optional<std::string> source_folder_;
  std::optional<std::string> source_real_folder_;  // links resolved
  // The folders whose listing this scan compared with the index, and what it left out.
  std::vector<std::string> scanned_folders_;
  std::vector<LeftOutItem> left_out_;
};
