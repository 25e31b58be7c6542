/*
 * Creates folder nodes of the library, lists their children in order, deletes them, and moves,
 * aliases or copies items between them. Each node's place among its siblings is its row_order. A
 * change of place rebuilds the whole sibling list, renumbers it from 0 and saves. Both copy
 * operations first bring the new item in as an ordinary child and then hand it to
 * move_item_at_index to be placed. Where the disk is involved it is changed before the order is,
 * so a failure there leaves the siblings as they were.
 */
#include "common/vezodazi_zazivu/models/NoteCollection.h"

#include <algorithm>
#include <stdexcept>

#include "common/vezodazi_zazivu/helpers/FileExtensions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/services/FolderRefreshService.h"
#include "libs/kamuvet/core/App.h"

namespace pf = platform::foundation;
using Categories::Location;
using Concerns::NodePtr;

namespace {

// The list in `row_order`, equal orders kept as they come. Each order is read once, not at every
// comparison: a read goes through the object's lock.
template <class List>
List by_row_order(List list) {
  // Each key pairs an order with the item's original position. Orders 2, 0, 2 give (2,0), (0,1),
  // (2,2), which sort to (0,1), (2,0), (2,2): the items come out as 1, 0, 2.
  std::vector<std::pair<int64_t, size_t>> keys;
  keys.reserve(list.size());
  bool sorted = true;
  for (size_t i = 0; i < list.size(); ++i) {
    keys.emplace_back(list[i]->row_order(), i);
    sorted = sorted && (i == 0 || keys[i - 1].first <= keys[i].first);
  }
  // A list already in order goes back as it is, without a sort or a second list.
  if (sorted) return list;
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  List out;
  out.reserve(list.size());
  // Each position occurs once among the keys, so moving the item out of the old list never touches
  // an emptied slot.
  for (const auto& [order, i] : keys)
    out.push_back(std::move(list[i]));
  return out;
}

// Null for a note as well as for a null node. Since list_of takes null as the root level,
// move_item_at_index refuses notes before it casts.
std::shared_ptr<NoteCollection> as_collection(const NodePtr& node) {
  return std::dynamic_pointer_cast<NoteCollection>(node);
}

// The list an item is taken from or put into: a collection's children, or the root collections
// of all sources when there is no collection.
std::vector<NodePtr> list_of(const std::shared_ptr<NoteCollection>& parent) {
  if (parent) return parent->children();
  std::vector<NodePtr> out;
  for (auto& root : CollectionSource::root_collections().array())
    out.push_back(std::move(root));
  return out;
}

// Brings the index into 0..bound: with bound 3, -1 becomes 0 and 9 becomes 3. A negative bound
// gives 0, so a caller about to read an element must rule out the empty list itself.
int64_t clamp(int64_t index, int64_t bound) {
  return std::max<int64_t>(std::min(index, bound), 0);
}

// Expects the complete sibling list: a sibling left out would keep its old number and collide with
// a new one. Nothing is saved here; the callers do that once at the end.
void renumber(const std::vector<NodePtr>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    list[i]->set_row_order(static_cast<int64_t>(i));
}

// The position of the node in the list, by identity.
int64_t index_of(const std::vector<NodePtr>& list, const NodePtr& node) {
  // Compares pointers, so two items of the same name are told apart. The answer is -1 when the
  // node is not in the list.
  const auto it = std::find(list.begin(), list.end(), node);
  return it == list.end() ? -1 : static_cast<int64_t>(it - list.begin());
}

// An index out of range takes the nearest item instead of failing; only an empty list throws. The
// pointer is returned by value, so the item outlives its removal from the list.
NodePtr pick(const std::vector<NodePtr>& list, int64_t index, const char* operation) {
  if (list.empty())
    throw std::invalid_argument(std::string(operation) + ": there is no item at that position");
  return list[static_cast<size_t>(clamp(index, static_cast<int64_t>(list.size()) - 1))];
}

// Null passes, because for a move it stands for the root level. Operations that need a real
// collection use collection_target.
void refuse_note_target(const NodePtr& new_parent, const char* operation) {
  if (new_parent && new_parent->is_note())
    throw std::invalid_argument(std::string(operation) + ": new_parent can't be a Note");
}

std::shared_ptr<NoteCollection> collection_target(const NodePtr& new_parent,
                                                  const char* operation) {
  refuse_note_target(new_parent, operation);
  auto target = as_collection(new_parent);
  if (!target) throw std::invalid_argument(std::string(operation) + ": new_parent can't be a nil");
  return target;
}

}  // namespace

const std::vector<std::string>& NoteCollection::SPECIAL_TYPES() {
  static const std::vector<std::string> types{"inbox", "documentation", "open_files"};
  return types;
}

ZOQ::RelationshipSet<Note> NoteCollection::notes() {
  return relationship_set<Note>("notes");
}

// Neither scope's collections have a parent; the source decides between them. With a source a
// collection is a root, without one it is an orphan and list_of does not show it.
void NoteCollection::declare_scopes() {
  scope("root_collections", ZOQ::query()
                                ->where("note_collection")
                                ->eq(nullptr)
                                ->and_("collection_source")
                                ->ne(nullptr)
                                ->sort_by("row_order"));
  scope(
      "orphans",
      ZOQ::query()->where("note_collection")->eq(nullptr)->and_("collection_source")->eq(nullptr));
  scope("in_order", ZOQ::query()->sort_by("row_order"));
}

std::shared_ptr<NoteCollection> NoteCollection::documentation_folder() {
  return where(pf::Dictionary{{"special_type", "documentation"}}).first();
}

std::shared_ptr<NoteCollection> NoteCollection::create_item(pf::Dictionary options) {
  pf::Dictionary merged{{"is_expanded", false}, {"is_readonly", false}, {"special_type", nullptr}};
  for (const auto& [key, value] : options)
    merged.set(key, value);
  // The parent is taken out of the options because it is linked through the relationship further
  // down, not passed to create as an attribute.
  auto parent = merged.get("parent").object_as<NoteCollection>();
  merged.erase("parent");
  if (!merged.get("row_order").truthy()) {
    // Counted before the new collection exists, so it does not count itself: a parent with three
    // children gives 3, the position after the orders 0, 1 and 2.
    merged.set("row_order", pf::Value(parent ? parent->children_count()
                                             : where("collection_source").ne(nullptr).count()));
  }
  const pf::Value& given_name = merged.get("name");
  // A name that is missing or not a string becomes the empty string before the check, while the
  // error message shows the value as it was given.
  const std::string name =
      replace_filename_invalid_chars(given_name.is_string() ? given_name.as_string() : "");
  if (!is_acceptable_filename(name))
    throw std::invalid_argument("NoteCollection.create_item: " + given_name.inspect() +
                                " can't be a folder name");
  merged.set("name", pf::Value(unique_name(parent, name, std::nullopt)));

  auto collection = create(merged);
  if (parent) {
    parent->note_collections() << collection;
    // The child takes over its parent's source. move_item_at_index compares these sources, so
    // nested collections need one as much as roots do.
    collection->set_to_one("collection_source", parent->collection_source());
  }
  // A folder already there is adopted as it is.
  if (const auto path = collection->absolute_path()) FileSystem::mkdir_p(Location(*path));
  collection->prep_object();
  Database::save_now();
  return collection;
}

std::shared_ptr<NoteCollection> NoteCollection::create_for_found_folder(
    Concerns::FoundParent& parent, const std::string& name, int64_t row_order,
    std::optional<pf::FileReference> reference) {
  // The entries create_item's record ends up with, in its order.
  static const ZOQ::AttributeWriters writers{"is_expanded", "is_readonly", "special_type", "name",
                                             "row_order"};
  // The values are matched to the writers by position: a change to one list needs the same change
  // in the other.
  auto collection = parent.make<NoteCollection>(
      writers,
      {pf::Value(false), pf::Value(false), pf::Value(), pf::Value(name), pf::Value(row_order)});
  collection->place_found_object(std::move(reference));
  return collection;
}

std::vector<NodePtr> NoteCollection::children() {
  // The sub-collections, then the notes, each in the relationship's order, sorted once: the same
  // as each sorted, then both together, since the sort keeps equal orders as they come.
  std::vector<NodePtr> out;
  for (const char* relationship : {"note_collections", "notes"})
    for (auto& member : to_many(relationship))
      if (auto node = std::dynamic_pointer_cast<Concerns::NoteFilesystem>(std::move(member)))
        out.push_back(std::move(node));
  return by_row_order(std::move(out));
}

int64_t NoteCollection::children_count() {
  return note_collections().count() + notes().count();
}

bool NoteCollection::has_children() {
  return note_collections().count() > 0 || notes().count() > 0;
}

std::vector<std::shared_ptr<Note>> NoteCollection::notes_sorted() {
  auto own_notes = notes();
  if (own_notes.count() == 0) return {};
  return by_row_order(own_notes.array());
}

// Depth first, with what lies below the sub-collections ahead of this collection's own children.
// For a folder F holding note n, next to a note m, the list is n, F, m. F appears once, since its
// own call does not list itself. This collection is not in the result.
std::vector<NodePtr> NoteCollection::descendents() {
  std::vector<NodePtr> out;
  for (const auto& child : by_row_order(note_collections().array())) {
    auto below = child->descendents();
    out.insert(out.end(), below.begin(), below.end());
  }
  auto own = children();
  out.insert(out.end(), own.begin(), own.end());
  return out;
}

std::vector<NodePtr> NoteCollection::all_aliased_items() {
  std::vector<NodePtr> out;
  // Goes through the alias notes of the whole library, because an alias may stand in a different
  // folder from its target. What counts is where the target lies, not the alias.
  for (auto& note : Note::where(pf::Dictionary{{"is_alias", true}}).array()) {
    const auto target = note->alias_of();
    if (target && target->is_contained_within(*this)) out.push_back(std::move(note));
  }
  // Collections are never alias nodes: they have nothing to stand for, so none is listed.
  return out;
}

bool NoteCollection::is_trashable() {
  const auto kind = special_type();
  // The special kinds are refused wherever they stand in the tree, so this comes before the root
  // test.
  if (kind &&
      std::find(SPECIAL_TYPES().begin(), SPECIAL_TYPES().end(), *kind) != SPECIAL_TYPES().end())
    return false;
  if (is_root_node()) {
    const auto source = collection_source();
    // A root is refused only when it has a source and that source is local.
    return !(source && source->is_local());
  }
  return true;
}

bool NoteCollection::move_to_trash() {
  if (!App::is_osx()) throw std::runtime_error("NoteCollection.move_to_trash not supported in iOS");
  if (is_root_node()) {
    // The source leaves the library; its folder stays where it is.
    if (auto source = collection_source()) {
      // The clean-up needs the source, so it runs before the source is destroyed.
      source->clean_up();
      source->destroy();
    }
  } else {
    // The path is asked for and the folder trashed while the node still exists; only then are
    // access and the node given up.
    if (const auto path = absolute_path()) FileSystem::trash_file(Location(*path));
    disable_access();
    destroy();
  }
  return Database::save_now();
}

std::vector<std::shared_ptr<Note>> NoteCollection::refresh(std::optional<int64_t> depth) {
  FolderRefreshService service;
  return service.refresh(std::static_pointer_cast<NoteCollection>(self()), depth);
}

// Collections have no alias nodes, so one post for the collection itself is enough.
void NoteCollection::notify_self_and_aliases_of_changes(const std::string& notification) {
  App::notification_center().post(notification, pf::Value(self()));
}

void NoteCollection::prepare_for_deletion() {
  // Sub-collections pass the call on to their own children, so it reaches the notes at every
  // depth.
  for (const auto& child : children())
    child->prepare_for_deletion();
}

std::optional<std::string> NoteCollection::plist_filename() const {
  const auto path = absolute_path();
  if (!path) return std::nullopt;
  return Categories::appending_path_component(*path, PLIST_NAME);
}

// ---- Moving, aliasing and copying ---------------------------------------------------------------

bool NoteCollection::can_move(const NodePtr& item,
                              const std::shared_ptr<NoteCollection>& new_parent) {
  // An item staying with its parent already holds its name there, so the uniqueness check applies
  // only to a change of parent.
  if (item->note_collection() == new_parent) return true;
  return is_name_unique(new_parent, item->name(), item->file_ext());
}

bool NoteCollection::move_item_at_index(int64_t from_index, const NodePtr& old_parent_node,
                                        int64_t to_index, const NodePtr& new_parent_node) {
  static constexpr const char* kOperation = "move_item_at_index";
  // Notes are refused before the casts below: a note would become null there and be treated as the
  // root level.
  refuse_note_target(new_parent_node, kOperation);
  if (old_parent_node && old_parent_node->is_note())
    throw std::invalid_argument("move_item_at_index: old_parent can't be a Note");
  const auto old_parent = as_collection(old_parent_node);
  const auto new_parent = as_collection(new_parent_node);

  std::vector<NodePtr> list;
  NodePtr item;
  // Also true when both are null, which is a reorder of the root collections.
  if (old_parent == new_parent) {
    // A reorder: nothing moves on disk.
    list = list_of(new_parent);
    item = pick(list, from_index, kOperation);
    const int64_t position = index_of(list, item);
    list.erase(list.begin() + position);
    // to_index counts positions in the list before the item is taken out. Moving A from 0 to 3 in
    // A B C D leaves B C D, so 3 becomes 2 and the result is B C A D.
    if (to_index > position) --to_index;
  } else {
    if (!old_parent || !new_parent)
      throw std::invalid_argument(
          "move_item_at_index: an item can't move between the root level and a collection");
    std::vector<NodePtr> old_list = old_parent->children();
    item = pick(old_list, from_index, kOperation);
    if (!can_move(item, new_parent)) throw std::invalid_argument("there is a duplicate item here");
    if (item->collection_source() != new_parent->collection_source())
      throw std::invalid_argument(
          "move_item_at_index: an item can't move to another library source");
    // The disk first: when the move fails there, nothing in the index has changed.
    move_file(item, new_parent);
    old_list.erase(old_list.begin() + index_of(old_list, item));
    // Closes the gap the item leaves behind, so the old siblings run from 0 again.
    renumber(old_list);
    // Read before the item is linked to the new parent, so the item is not in the list yet and the
    // insert below does not double it.
    list = new_parent->children();
  }
  // The bound is the size, not the last index, so an item can be put after the last one.
  const int64_t position = clamp(to_index, static_cast<int64_t>(list.size()));
  list.insert(list.begin() + position, item);
  renumber(list);
  item->set_note_collection(new_parent);
  return Database::save_now();
}

bool NoteCollection::alias_item_at_index(int64_t from_index, const NodePtr& old_parent_node,
                                         int64_t to_index, const NodePtr& new_parent_node) {
  static constexpr const char* kOperation = "alias_item_at_index";
  const auto new_parent = collection_target(new_parent_node, kOperation);
  const NodePtr item = pick(list_of(as_collection(old_parent_node)), from_index, kOperation);
  const auto note = std::dynamic_pointer_cast<Note>(item);
  if (!note) throw std::invalid_argument("alias_item_at_index: only a note can be aliased");
  // The list is taken before the alias is created, so the alias enters it only through the insert.
  // If create_alias throws, no sibling has been renumbered.
  std::vector<NodePtr> list = new_parent->children();
  const int64_t position = clamp(to_index, static_cast<int64_t>(list.size()));
  auto alias = note->create_alias(new_parent);
  list.insert(list.begin() + position, alias);
  renumber(list);
  return Database::save_now();
}

bool NoteCollection::copy_item_at_index(int64_t from_index, const NodePtr& old_parent_node,
                                        int64_t to_index, const NodePtr& new_parent_node) {
  static constexpr const char* kOperation = "copy_item_at_index";
  const auto new_parent = collection_target(new_parent_node, kOperation);
  const auto old_parent = as_collection(old_parent_node);
  const NodePtr item = pick(old_parent == new_parent ? new_parent->children() : list_of(old_parent),
                            from_index, kOperation);
  const auto from = item->absolute_path();
  const auto folder = new_parent->absolute_path();
  if (!from || !folder)
    throw NodeFileError("Cannot copy " + item->relative_path() + ": it has no place on disk");
  // The copy gets a file name that is free in the target folder, so an item can also be copied
  // next to itself.
  const auto target = FileSystem::unique_name(
      Location(Categories::appending_path_component(*folder, item->filename())));
  const std::string target_path = *target.to_path();
  if (!FileSystem::copy_item(Location(*from), target)) return false;

  // The copied file enters the index through a rescan of the folder, which may add other new files
  // too. That is why the copy is then looked up by name and not taken as the last child.
  new_parent->refresh(std::nullopt);
  // The copy is the node of the new file's own name, whatever else the rescan brought in.
  const std::string copied_name = Categories::last_path_component(target_path);
  const std::vector<NodePtr> list = new_parent->children();
  const auto copy = std::find_if(list.begin(), list.end(),
                                 [&](const NodePtr& n) { return n->filename() == copied_name; });
  if (copy == list.end()) return false;
  // A reorder within one parent. With the copy at 4 of five children, to_index 1 puts it at 1;
  // to_index 7 first drops to 6 and is then clamped to 4, so the copy stays last.
  move_item_at_index(index_of(list, *copy), new_parent, to_index, new_parent);
  return Database::save_now();
}

bool NoteCollection::copy_file_to_index(const Location& file, int64_t to_index,
                                        const NodePtr& new_parent_node, std::string* error) {
  // A null or note target throws, while a file that cannot be taken gives false with the reason in
  // error.
  const auto new_parent = collection_target(new_parent_node, "copy_file_to_index");
  // The caller may pass no error string, so the reason is stored only when there is a place for
  // it.
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const auto path = file.to_path();
  if (!path) return fail("it is not a local file");
  const std::string extension = Categories::path_extension(*path);
  // The extension comes without its dot, which is added for the lookup. A file with no extension
  // is refused first, so a lone "." is never looked up.
  if (extension.empty() || !FileExtensions::is_supported_extension("." + extension))
    return fail("the library does not take files of this kind");
  const std::string base =
      Categories::deleting_path_extension(Categories::last_path_component(*path));
  // The note is the file's copy, byte for byte, or there is none (`Note::create_item`).
  std::string why;
  auto note = Note::create_item(pf::Dictionary{{"name", pf::Value(base)},
                                               {"parent", pf::Value(new_parent)},
                                               {"original_file", pf::Value(*path)}},
                                &why);
  if (!note) return fail(why);
  // create_item has already linked the note to the parent, so this only reorders it among its
  // siblings.
  move_item_at_index(index_of(new_parent->children(), note), new_parent, to_index, new_parent);
  return Database::save_now();
}
