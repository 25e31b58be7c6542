#pragma once
// A collection: a folder of the library, either the root folder of a library source or a folder
// below it. It lists its children in sidebar order, is created together with its folder, is
// trashed, rescanned and announced, and (class-level) moves, aliases and copies items between
// collections.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"

class Note;

class NoteCollection
    : public ZOQ::Entity<NoteCollection, "NoteCollection", Concerns::NoteFilesystem> {
 public:
  // "inbox", "documentation", "open_files", in this order.
  static const std::vector<std::string>& SPECIAL_TYPES();
  static constexpr const char* PLIST_NAME = ".ZR-Folder.plist";

  // A collection has no extension: always nothing, and assignments are ignored.
  std::optional<std::string> file_ext() const override { return std::nullopt; }
  void set_file_ext(const std::optional<std::string>&) override {}
  bool is_note() const override { return false; }

  bool is_expanded() const { return boolean("is_expanded"); }
  ZOQ::RelationshipSet<NoteCollection> note_collections() {
    return relationship_set<NoteCollection>("note_collections");
  }
  ZOQ::RelationshipSet<Note> notes();

  // The named queries: the sources' root collections in sidebar order, the collections without
  // parent and source, and every collection by `row_order`.
  static Query root_collections() { return named("root_collections"); }
  static Query orphans() { return named("orphans"); }
  static Query in_order() { return named("in_order"); }
  // Declares the named queries (from the library's registration).
  static void declare_scopes();

  // Options: `name` (required), `parent` (nothing for a root), `collection_source` (for a root),
  // `is_expanded`, `is_readonly`, `special_type`, `row_order`, and any attribute or relationship.
  // The name is made unique among the siblings; without a `row_order` the collection comes last.
  // The folder is made (an existing one is adopted). Saves and answers the collection.
  // std::invalid_argument for a name that cannot be a folder name.
  static std::shared_ptr<NoteCollection> create_item(platform::foundation::Dictionary options = {});
  // The documentation folder of the library, when there is one.
  static std::shared_ptr<NoteCollection> documentation_folder();
  // The collection of a folder a scan found in the parent's folder: what `create_item` stores
  // for that name and place, without its checks and without touching the disk. The scan has made
  // sure that the name is acceptable and free among the parent's children, gives the position
  // (the number of children so far) and the folder's file reference as it examined it. The
  // parent is what the scan holds of the collection for all the nodes it makes there.
  static std::shared_ptr<NoteCollection> create_for_found_folder(
      Concerns::FoundParent& parent, const std::string& name, int64_t row_order,
      std::optional<platform::foundation::FileReference> reference);

  // The child collections and notes merged in `row_order`; only counts are asked of the store
  // when there are none.
  std::vector<Concerns::NodePtr> children();
  int64_t children_count();
  bool has_children();
  std::vector<std::shared_ptr<Note>> notes_sorted();
  // Every node below: each child collection's own list (depth first), then this one's children.
  std::vector<Concerns::NodePtr> descendents();
  // The alias notes whose note lies inside this collection.
  std::vector<Concerns::NodePtr> all_aliased_items();
  // No for the special folders and for the root of the local source.
  bool is_trashable();
  // A root collection takes its source out of the library (its folder stays where it is); any
  // other collection's folder goes to the Trash and the collection is deleted. Saves.
  bool move_to_trash();
  // Rescans the folder from disk, `depth` levels further down (nothing: the whole subtree);
  // answers the alias notes found.
  std::vector<std::shared_ptr<Note>> refresh(std::optional<int64_t> depth = 0);
  void notify_self_and_aliases_of_changes(const std::string& notification);
  std::optional<std::string> plist_filename() const;
  // The store deletes the children with the collection: their rendered pages go first.
  void prepare_for_deletion() override;

  // ---- Moving, aliasing and copying (positions are indexes into the sidebar's lists)
  // Whether the item may go into `new_parent` without a clash of file names.
  static bool can_move(const Concerns::NodePtr& item,
                       const std::shared_ptr<NoteCollection>& new_parent);
  // Reorders within one list, or moves an item (and its file or folder) into another collection
  // of the same source. std::invalid_argument for a note as target ("move_item_at_index:
  // new_parent can't be a Note"), a clash ("there is a duplicate item here"), a move to another
  // source, a move between the root level and a collection, or an empty list; NodeFileError when
  // the item cannot be moved on disk. Nothing changes when it fails.
  static bool move_item_at_index(int64_t from_index, const Concerns::NodePtr& old_parent,
                                 int64_t to_index, const Concerns::NodePtr& new_parent);
  // Makes an alias note of the note at `from_index` in `new_parent` at `to_index`.
  static bool alias_item_at_index(int64_t from_index, const Concerns::NodePtr& old_parent,
                                  int64_t to_index, const Concerns::NodePtr& new_parent);
  // Copies the item's file or folder into `new_parent`'s folder (a free numbered name), brings the
  // copy into the index and places it at `to_index`. False when the copy could not be made.
  static bool copy_item_at_index(int64_t from_index, const Concerns::NodePtr& old_parent,
                                 int64_t to_index, const Concerns::NodePtr& new_parent);
  // Imports an outside file as a new ".md" note, a byte-for-byte copy of it, placed at
  // `to_index`. False, with nothing made or written and `error` (when given) saying why, for an
  // extension the library does not take and for a file that cannot be copied (missing,
  // unreadable, not a regular file).
  static bool copy_file_to_index(const Categories::Location& file, int64_t to_index,
                                 const Concerns::NodePtr& new_parent, std::string* error = nullptr);
};
