#pragma once
// The file-system side shared by both kinds of library node, a `NoteCollection` (a folder) and a
// `Note` (a file): where the node lies on disk and inside its source, its identity, its kind, its
// name kept in step with its file, its alias file, its rendered-page cache file and, for notes of
// files opened from outside the library, the bookmark of that file.
//
// Paths are never stored: every call walks the parent chain to the source's folder afresh, so a
// rename or move anywhere above a node shows in its next answer. A node whose source has no
// usable folder, or that has no source at all, has no absolute path: nothing of it is looked for
// on disk (it never falls back to a path relative to the working folder).
//
// Node objects belong to their store context's queue; the fields kept in memory (the file
// reference, the cache file name, the bookmark's resolution) belong to one object and are never
// stored.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "libs/zoq/Zoq.h"
#include "platform/foundation/FileReference.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

class Note;
class NoteCollection;
class CollectionSource;

// A file-system rename or move of a node's item that did not happen (the item vanished, no
// permission, another item stands at the new place). Nothing was changed in the index.
class NodeFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  NodeFileError(const std::string& what, int error_number)
      : std::runtime_error(what), error_number_(error_number) {}
  // The system's error number when the file system refused (ENAMETOOLONG, EACCES, ...), else 0.
  int error_number() const { return error_number_; }

 private:
  int error_number_ = 0;
};

namespace Concerns {

namespace pf = platform::foundation;

class NoteFilesystem;
using NodePtr = std::shared_ptr<NoteFilesystem>;

// What the nodes a folder scan makes in one collection have in common, looked up once for all of
// them instead of for each: the collection and its source, and the makers of new nodes (made
// when first used, and shared with the places made inside this one). Belongs to the scan's
// thread; a scan keeps one only while it adds to that collection.
class FoundParent {
 public:
  explicit FoundParent(std::shared_ptr<NoteCollection> collection);
  // For a collection made in `outer`'s: the same source, and the same makers.
  FoundParent(std::shared_ptr<NoteCollection> collection, const FoundParent& outer);
  const std::shared_ptr<NoteCollection>& collection() const { return collection_; }
  const std::shared_ptr<CollectionSource>& source() const { return source_; }

  // A new node of the class T (Note or NoteCollection) with the values for the writers' keys,
  // in the collection and its source: what `T::create_with(writers, values)` and then setting
  // its "note_collection" and "collection_source" do. Not saved.
  template <class T>
  std::shared_ptr<T> make(const ZOQ::AttributeWriters& writers,
                          std::initializer_list<pf::Value> values) {
    ZOQ::ObjectMaker& maker = maker_for(writers, [] { return T::zoq().get(); });
    platform::store::ManagedObject* const destinations[] = {parent_object(), source_object()};
    return maker.make<T>(std::span<const pf::Value>(values.begin(), values.size()), destinations);
  }

 private:
  using ClassQuery = std::shared_ptr<ZOQ::ZOQTargetedQuery> (*)();
  ZOQ::ObjectMaker& maker_for(const ZOQ::AttributeWriters& writers, ClassQuery class_query);
  platform::store::ManagedObject* parent_object() const;
  platform::store::ManagedObject* source_object() const;

  struct Makers {
    std::vector<std::pair<const ZOQ::AttributeWriters*, std::unique_ptr<ZOQ::ObjectMaker>>> list;
  };
  std::shared_ptr<NoteCollection> collection_;
  std::shared_ptr<CollectionSource> source_;
  std::shared_ptr<Makers> makers_;
};

class NoteFilesystem : public ZOQ::ZOQManagedObject {
 public:
  // The class table entry "Concerns::NoteFilesystem", between the entity classes and
  // "ZOQManagedObject".
  static pf::ClassInfo& class_info();
  pf::ClassInfo& object_class() const override { return class_info(); }

  // Deletes the node from its context (not saved), after `prepare_for_deletion`. Use this, not
  // the store's own deletion, so that the rendered pages of the node (and of every note below a
  // collection, which the store deletes with it) go too.
  void destroy();
  virtual void prepare_for_deletion() {}

  // ---- Stored fields of both kinds
  std::optional<std::string> name() const { return text("name"); }
  void set_name(const std::optional<std::string>& name);
  // A note's extension with its dot ("" for none); a collection has none.
  virtual std::optional<std::string> file_ext() const = 0;
  virtual void set_file_ext(const std::optional<std::string>& ext) = 0;
  std::optional<std::string> special_type() const { return text("special_type"); }
  bool is_readonly() const { return boolean("is_readonly"); }
  bool is_alias() const { return boolean("is_alias"); }
  int64_t row_order() const { return integer("row_order").value_or(0); }
  void set_row_order(int64_t order);
  std::shared_ptr<NoteCollection> note_collection() const;
  void set_note_collection(const std::shared_ptr<NoteCollection>& parent);
  std::shared_ptr<CollectionSource> collection_source() const;
  virtual bool is_note() const = 0;
  bool is_collection() const { return !is_note(); }
  // The stored bookmark of an outside file (notes only).
  virtual std::optional<pf::Data> bookmark() const { return std::nullopt; }
  virtual void set_bookmark(const std::optional<pf::Data>&) {}

  // ---- Paths, identity and kinds
  // The given name, or the node's own; a note adds its extension.
  virtual std::string filename(const std::optional<std::string>& name = std::nullopt) const;
  // The path of the node's file or folder (for the given name: where it would be under that
  // name). A root collection's path is its source's folder whatever the name. Nothing when the
  // source's folder cannot be resolved or the node has no source.
  std::optional<std::string> absolute_path(
      const std::optional<std::string>& name = std::nullopt) const;
  // The path below the source's folder ("A/B/Ideas.md"; a root collection's own name); never
  // starts with "/" and needs no folder.
  std::string relative_path(const std::optional<std::string>& name = std::nullopt) const;
  // The path of the folder that holds the node, below the source's folder (the empty text
  // directly below the root) or absolute; nothing for a root collection, and in the absolute form
  // nothing when the source's folder is unknown.
  std::optional<std::string> parent_path(bool absolute = false) const;
  // This node's folder as seen from the other's folder, with this node's file name added when
  // `with_filename`; nothing when either has no absolute path. std::invalid_argument when the two
  // cannot be related lexically.
  std::optional<std::string> relative_path_from(const NoteFilesystem& other,
                                                bool with_filename = true) const;
  std::optional<std::string> relative_path_from(const std::string& other_path,
                                                bool with_filename = true) const;
  // The absolute path with a link at the node's own place resolved (nothing when it leads
  // nowhere).
  std::optional<std::string> real_path() const;
  std::shared_ptr<CollectionSource> source() const { return collection_source(); }
  bool is_root_node() const;
  std::shared_ptr<NoteCollection> root_node();
  // Yes for every node below a root; for a root, whether its source's folder resolves.
  bool is_source_valid() const;
  // Whether the node or a collection above it (the root included) is read-only.
  bool is_container_readonly() const;
  // For a note: anything at the path (a link counts by itself, wherever it leads, so that an
  // alias note of a note that is gone keeps its node); for a collection: a folder there (or a
  // link to one).
  bool is_exist(const std::optional<std::string>& name = std::nullopt) const;
  // Whether this node's item is the other's or lies inside it, by path components ("Notes 2" is
  // not inside "Notes"). No when either has no path.
  bool is_contained_within(const NoteFilesystem& other) const;
  // The identity string: the store's object-ID URI ("x-coredata://…").
  std::string object_id_string() const;
  bool is_spark_file() const { return special_type().value_or("") == "spark_file"; }
  bool is_open_file() const { return special_type().value_or("") == "open_file"; }
  bool is_open_files_folder() const { return special_type().value_or("") == "open_files"; }
  bool is_inbox_folder() const { return special_type().value_or("") == "inbox"; }
  bool is_documentation_folder() const { return special_type().value_or("") == "documentation"; }

  // ---- Names, renaming and file tracking
  // Fills the in-memory fields: the file reference, then the rendered-cache file name (answered).
  std::optional<std::string> prep_object();
  // The last steps of making a node a scan found (made in its collection and source by
  // `FoundParent::make`), as `create_item` ends: the node takes the reference of the item the
  // scan examined and is saved. Its rendered-cache file name is made when first asked for: a name
  // made from the new node's temporary identity would be made again once it is saved, and a scan
  // makes every node of the library while few are shown.
  void place_found_object(std::optional<pf::FileReference> reference);
  // Takes the file reference of the node's item afresh.
  const std::optional<pf::FileReference>& cache_urls();
  const std::optional<pf::FileReference>& filereference_url() const { return filereference_; }
  // Whether the item the reference follows is still at the node's path.
  bool is_filereference_integrity() const;
  enum class UpdateFrom { Path, FileReference };
  // Reads the name (and a note's extension) from the path (the tree's own, or where the file
  // reference finds the item now), drops the note's kept text and the rendered cache, takes the
  // reference afresh and saves. With `FileReference` and no item to follow, nothing changes and
  // the answer is false.
  bool update_node(UpdateFrom from = UpdateFrom::Path);
  // Gives the node and its item the name (invalid characters replaced). False, with nothing
  // changed, for a refused name (empty, ".", "..", holding NUL) or one a sibling has (letter case
  // ignored, the node itself included). A rename that would lead onto the node's own path (a
  // root collection, whose folder is the source's) changes only the stored name. NodeFileError
  // when the item cannot be renamed on disk (nothing is ever replaced); the index is then
  // unchanged.
  bool rename(const std::string& new_name);
  // "/" and ":" become "-".
  static std::string replace_filename_invalid_chars(std::string_view name);
  // Whether a name may become a file or folder name here (after replacing invalid characters):
  // not empty, not "." or "..", no NUL.
  static bool is_acceptable_filename(std::string_view name);

  // Whether no sibling under the parent (without one: no collection of any source) has the file
  // name made of `name` and `ext`, letter case ignored. A blank name is never unique.
  static bool is_name_unique(const std::shared_ptr<NoteCollection>& parent,
                             const std::optional<std::string>& name,
                             const std::optional<std::string>& ext);
  // The name, or "<name> 2", "<name> 3"… whichever is unique first (never with the extension).
  static std::string unique_name(const std::shared_ptr<NoteCollection>& parent,
                                 const std::optional<std::string>& name,
                                 const std::optional<std::string>& ext);
  // Moves the item's file or folder into the new parent's folder (call it while the item still
  // belongs to its old parent). Nothing happens without a new parent (false). Onto its own path
  // (a reorder) nothing moves. NodeFileError when the move cannot be made; nothing is ever
  // replaced.
  static bool move_file(const NodePtr& item, const std::shared_ptr<NoteCollection>& new_parent);

  // ---- Alias notes
  // Writes the alias file (a symbolic link here) at this node's path to the target note's file.
  // False without a target, without paths, or when the link cannot be written (logged).
  bool symlink_to(const std::shared_ptr<Note>& target);
  // Writes the alias file again for every alias note whose file is gone; answers every alias note.
  static std::vector<std::shared_ptr<Note>> rebuild_all_symlinks();

  // ---- Rendered-page cache
  // The cache key of a text: its 64-bit string hash in upper-case hexadecimal ("abc" gives
  // "1EC49F71").
  static std::string cache_key(std::string_view text);
  // "<cache folder>/<cache key of the identity>.html", worked out once per node object (once more
  // when the node is saved after it, so that every context names one file); nothing while no
  // cache folder can be had.
  std::optional<std::string> rendered_cache_filename();
  bool is_rendered_cache_exists();
  // Yes when the cache file is missing or older than the note's file (or the note's file cannot
  // be examined); nothing when the node has no real path; no otherwise.
  std::optional<bool> is_rendered_cache_old();
  // The cached page (the empty text when missing); nothing when it may not be read.
  std::optional<std::string> rendered_cache_contents();
  // Replaces the cache file atomically; false when nothing was written.
  bool save_rendered_cache_contents(std::string_view page);
  // The same on the cache writes' queue (`FileSystem::replace_cache_file_later`), the file given
  // `stamp_ns` as its modification time when known.
  void save_rendered_cache_contents_later(std::string page,
                                          std::optional<int64_t> stamp_ns = std::nullopt);
  // The text given as a head and a fragment, in the queue's order and waited for
  // (`FileSystem::replace_cache_file_in_order`); false when nothing was written.
  bool save_rendered_cache_in_order(std::string_view head, std::string_view fragment,
                                    std::optional<int64_t> stamp_ns = std::nullopt);
  void delete_rendered_cache_contents();
  // "<cache folder>/<name>.html", for a rendered copy named after the node.
  std::optional<std::string> shareable_cache_filename() const;

  // ---- Bookmarks of outside files
  // The outside file the bookmark resolves to (remembered after the first success); nothing
  // without bookmark data or when it does not resolve.
  std::optional<pf::Url> bookmark_url(bool use_cache = true);
  // Stores a new bookmark of the location (none for nothing), saves, forgets the resolution.
  void set_bookmark_url(const std::optional<Categories::Location>& location);
  // A copy: the resolution it comes from is dropped whenever the bookmark changes.
  std::optional<std::string> original_bookmark_path() const {
    return resolved_bookmark_ ? resolved_bookmark_->original_path : std::nullopt;
  }
  bool enable_access();
  void disable_access();

 protected:
  void awake_from_fetch() override;
  // Notes drop the text they keep in memory.
  virtual void discard_cached_content() {}
  // The folder rendered pages of this node go to.
  std::optional<std::string> cache_folder() const;

 private:
  std::optional<pf::FileReference> filereference_;
  // Apart from the object: few nodes of a scan are ever asked for it.
  std::unique_ptr<const std::string> rendered_cache_filename_;
  bool cache_name_from_temporary_id_ = false;
  // What the bookmark resolved to, kept apart: few nodes have a bookmark, and a scan makes
  // every node of the library.
  struct ResolvedBookmark {
    std::optional<pf::Url> url;
    std::optional<std::string> original_path;
  };
  std::unique_ptr<ResolvedBookmark> resolved_bookmark_;
};

}  // namespace Concerns
