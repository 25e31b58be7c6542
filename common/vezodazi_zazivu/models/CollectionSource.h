#pragma once
// A library source: one top-level folder of the library, the built-in local folder (source type
// "local", shown as "On This Computer") or a folder the user added ("folder"). It owns the root
// collection that mirrors its folder, keeps the folder as a bookmark that it resolves when
// needed, starts and stops access to it and the watch over it, follows its root folder when that
// is renamed, moved or thrown away, owns the cache folder of its rendered pages, and finds the
// node for a path.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/models/concerns/ChangeMonitorOSX.h"
#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"

class NoteCollection;

// An item below a source's folder that a folder scan left out of the index, and why.
struct LeftOutItem {
  enum class Reason {
    NameCase,          // a sibling of the same name in other letter case is in the library
    NotAFile,          // a note's name on a fifo, socket or device (or a link to one)
    UnreadableFolder,  // a folder that could not be read (its index is left as it was)
  };
  std::string path;
  Reason reason = Reason::NotAFile;

  // "name_case", "not_a_file", "unreadable_folder".
  static const char* code(Reason reason);
  // The reason of a code; nothing for a code that is none of them.
  static std::optional<Reason> reason_of(std::string_view code);
  // A sentence part for logs and notices ("its name holds a character …").
  static const char* description(Reason reason);
};

// What a lookup by path found: the node (or nothing) and the collection that holds it or would.
struct NodeLookupResult {
  Concerns::NodePtr node;
  std::shared_ptr<NoteCollection> parent;
};

class CollectionSource : public ZOQ::Entity<CollectionSource, "CollectionSource">,
                         public Concerns::ChangeMonitorOSX {
 public:
  // "local", "folder".
  static const std::vector<std::string>& SPECIAL_TYPES();

  std::optional<std::string> name() const { return text("name"); }
  // The name the user sees: the stored name, except that the local source's stored name (kept as
  // stores have it) is shown in this system's words (`DocumentPackage::LOCAL_SOURCE_SHOWN_NAME`).
  std::string display_name() const;
  std::optional<std::string> source_type() const { return text("source_type"); }
  std::optional<platform::foundation::Data> bookmark() const { return data("bookmark"); }
  bool is_expanded() const { return boolean("is_expanded"); }
  std::shared_ptr<NoteCollection> root_collection() const;
  void set_root_collection(const std::shared_ptr<NoteCollection>& root);

  // Options: `source_url` (the folder, a URL or path text), `no_monitoring` (true in the test
  // build unless given), and attributes (`name`, `source_type` ("local" when absent), `bookmark`,
  // `is_expanded`). Without a bookmark one is made of `source_url`, or of the local library folder.
  // Then the root collection is made, access starts and, unless `no_monitoring`, the watch.
  static std::shared_ptr<CollectionSource> create_item(
      platform::foundation::Dictionary options = {});
  // The local library folder ("<Documents>/<application>"), made when missing.
  static std::optional<platform::foundation::Url> local_source_url();
  // The root collections of all sources, in sidebar order.
  static ZOQ::Query<NoteCollection> root_collections();

  // Makes the root collection of the source's folder and saves; nothing when there is no folder.
  std::optional<bool> create_root_collection();
  std::string object_id_string() const;
  bool is_local() const { return source_type().value_or("") == "local"; }
  // The folder, resolved from the bookmark once and then remembered (a failed resolution is
  // tried again next time); a local source whose bookmark fails is the local library folder.
  // Nothing without a bookmark.
  std::optional<platform::foundation::Url> collection_folder_url(bool use_cache = true);
  std::optional<std::string> collection_folder_path();
  // Stores a bookmark of the folder (none for nothing, or when one cannot be made), saves and
  // forgets the resolution.
  void set_collection_folder_url(const std::optional<Categories::Location>& folder);
  // Resolves the bookmark afresh; whether it gives a folder.
  bool is_source_valid();
  // The folder path found at the last resolution (the recorded one when it failed).
  const std::optional<std::string>& original_path() const { return original_path_; }
  bool enable_access_to_collection_folder();
  void disable_access_to_collection_folder();
  // Stops the watch, then access.
  void clean_up();
  // Deletes the local library folder with everything in it and the source object (not saved).
  // Anything but the library's own local folder is refused: nothing is deleted or changed, the
  // refusal is logged and the answer is false.
  bool destroy_nuclear();
  // After the root folder was renamed, moved or removed (or came back): first follows it (the
  // root's name and file reference), then
  // - when the folder is in a Trash folder: deletes the source (not saved);
  // - when it is gone (its bookmark finds nothing): keeps the source and its nodes as they are,
  //   access off. The sidebar shows it as a source whose folder vanished; its watch waits for the
  //   folder to come back, and a launch that still finds it gone removes it, saying so;
  // - when it is there: makes a stale bookmark (and the root's file reference) anew and enables
  //   access; when it is not the folder the root's file reference followed (made again under the
  //   old name, or back after it was gone), queues a rescan of the whole tree through the change
  //   monitor, so that whatever the folder now holds is indexed.
  // Posts "FolderChanged" with the root's path (the last known path while the folder is gone).
  void root_changed();
  // Rescans the whole tree of the root collection.
  void refresh_all_files();
  // What folder scans left out of the index below the source's folder, as the latest scan of
  // each folder found it (held in memory, for the sidebar's notice).
  const std::vector<LeftOutItem>& left_out_items() const { return left_out_; }
  // Called at the end of a scan: it compared the listings of `scanned_folders` with the index and
  // left out `found`. What was recorded in (or for) those folders, or is gone from the disk, is
  // replaced by `found`; when that holds an item not recorded before, "LibraryItemsLeftOut"
  // (`kLeftOutNotification`) is posted with the source as object and the user info
  // {"items": [{"path", "name", "reason" (`LeftOutItem::code`), "description"}, …]} of the items
  // newly left out.
  void record_left_out(const std::vector<std::string>& scanned_folders,
                       const std::vector<LeftOutItem>& found);
  static constexpr const char* kLeftOutNotification = "LibraryItemsLeftOut";

  // "<package cache folder>/<cache key of the identity>", made on first use and remembered.
  std::optional<std::string> cache_folder();

  // The node for an absolute path inside this source's folder (compared by components): the
  // root for the folder itself; otherwise walked name by name from the root (collections before
  // notes, exact names). A path outside the folder finds nothing (node and parent nothing).
  NodeLookupResult find_node_by_path(const Categories::Location& path);
  // Over the whole library: the sources whose folder holds the path, then the notes of files
  // opened from outside by their real paths.
  static NodeLookupResult find_node_by_path_in_library(const Categories::Location& path);
  // The sources whose folder is the path or holds it (by path components), in fetch order.
  static std::vector<std::shared_ptr<CollectionSource>> sources_for_path(const std::string& path);

 protected:
  CollectionSource& monitored_source() override { return *this; }

 private:
  std::optional<platform::foundation::Url> decoded_url_;
  std::optional<std::string> original_path_;
  std::optional<std::string> cache_folder_;
  bool bookmark_stale_ = false;  // the last resolution found the folder, but elsewhere or anew
  std::vector<LeftOutItem> left_out_;
};
