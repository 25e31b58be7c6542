/*
 * Ties library nodes to files and folders on disk, working out each path by climbing the chain of
 * collections to the source's folder. The absolute and relative paths grow out of parent_path, and
 * renames, moves, alias files and file references start from the absolute path. A rename changes
 * the disk first and the stored name after, so a refused move leaves the index as it was. Rendered
 * pages are filed by the node's identity rather than its name, which is why update_node has to
 * delete the old page itself. Folder scans make nodes through FoundParent, sharing one lookup and
 * one set of makers, and finish them with place_found_object.
 */
#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/categories/Pathname.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TextRanges.h"

namespace pf = platform::foundation;
using Categories::Location;
using pf::FileOperations;

namespace Concerns {

namespace {

std::string join(const std::string& folder, const std::string& name) {
  return Categories::appending_path_component(folder, name);
}

}  // namespace

pf::ClassInfo& NoteFilesystem::class_info() {
  // A local static is initialised once, on the first call, even with several threads. The base
  // class's entry is an argument here, so it is obtained before this class is defined.
  static pf::ClassInfo& info =
      pf::ClassRegistry::define("Concerns::NoteFilesystem", &ZOQ::ZOQManagedObject::class_info());
  return info;
}

void NoteFilesystem::destroy() {
  // Runs before the deletion because the hook still needs the node's links and identity to find
  // what belongs to it.
  prepare_for_deletion();
  ZOQ::ZOQManagedObject::destroy();
}

// ---- Stored fields ------------------------------------------------------------------------------

void NoteFilesystem::set_name(const std::optional<std::string>& name) {
  // No name is stored as an empty Value, which is distinct from a stored empty text; filename()
  // later turns both into "".
  set_value("name", name ? pf::Value(*name) : pf::Value());
}

void NoteFilesystem::set_row_order(int64_t order) {
  // An unchanged order is not written, so renumbering a long list touches only the nodes that
  // moved. An unset order compares unequal to 0, so 0 is still written the first time.
  if (integer("row_order") != order) set_value("row_order", pf::Value(order));
}

std::shared_ptr<NoteCollection> NoteFilesystem::note_collection() const {
  return related<NoteCollection>("note_collection");
}

void NoteFilesystem::set_note_collection(const std::shared_ptr<NoteCollection>& parent) {
  set_to_one("note_collection", parent);
}

std::shared_ptr<CollectionSource> NoteFilesystem::collection_source() const {
  return related<CollectionSource>("collection_source");
}

// ---- Paths, identity and kinds ------------------------------------------------------------------

std::string NoteFilesystem::filename(const std::optional<std::string>& name) const {
  return name ? *name : this->name().value_or("");
}

// Recurses towards the root, whose own answer is nothing. For a note in B, inside A, directly
// below the root, the relative form gives A the empty text, B "A" and the note "A/B".
std::optional<std::string> NoteFilesystem::parent_path(bool absolute) const {
  const auto parent = note_collection();
  if (!parent) return std::nullopt;
  const auto above = parent->parent_path(absolute);
  if (!above) {
    // The parent is the root: its place is the source's folder.
    if (!absolute) return std::string();
    const auto source = parent->collection_source();
    if (!source) return std::nullopt;
    return source->collection_folder_path();
  }
  // Only the relative form may go on from an empty text: the parent then lies directly below the
  // root, and its bare name starts the path without a leading separator.
  if (above->empty()) {
    if (absolute) return std::nullopt;  // never a relative text for an absolute path
    return parent->name().value_or("");
  }
  return join(*above, parent->name().value_or(""));
}

std::optional<std::string> NoteFilesystem::absolute_path(
    const std::optional<std::string>& name) const {
  // A root has no folder above it to join a name to, so the source's folder is the whole answer
  // and a given name is ignored. This is what lets rename find equal paths for a root.
  if (is_root_node()) {
    const auto source = collection_source();
    if (!source) return std::nullopt;
    return source->collection_folder_path();
  }
  const auto folder = parent_path(true);
  // An empty folder is refused as well as a missing one, since joining a name to it would give a
  // path relative to the working folder.
  if (!folder || folder->empty()) return std::nullopt;
  return join(*folder, filename(name));
}

std::string NoteFilesystem::relative_path(const std::optional<std::string>& name) const {
  const auto folder = parent_path(false);
  // Covers two cases: a root collection, which has no parent path, and a node directly below the
  // root, whose parent path is empty. Both answer with the file name alone.
  if (!folder || folder->empty()) return filename(name);
  return *folder + "/" + filename(name);
}

std::optional<std::string> NoteFilesystem::relative_path_from(const NoteFilesystem& other,
                                                              bool with_filename) const {
  const auto other_path = other.absolute_path();
  if (!other_path) return std::nullopt;
  return relative_path_from(*other_path, with_filename);
}

std::optional<std::string> NoteFilesystem::relative_path_from(const std::string& other_path,
                                                              bool with_filename) const {
  const auto own = absolute_path();
  if (!own) return std::nullopt;
  // Both sides are cut to their folders first, because a link inside a document is read from the
  // folder that holds it. From "/L/B/m.md" to "/L/A/n.md" this gives "../A", and the file name
  // added below makes "../A/n.md".
  const Pathname relative =
      Pathname(*own).dirname().relative_path_from(Pathname(other_path).dirname());
  if (!with_filename) return relative.to_s();
  return relative.join(filename()).to_s();
}

std::optional<std::string> NoteFilesystem::real_path() const {
  const auto path = absolute_path();
  if (!path) return std::nullopt;
  const auto actual = FileSystem::actual_path(Location(*path));
  if (!actual) return std::nullopt;
  return actual->to_path();
}

bool NoteFilesystem::is_root_node() const {
  // Looks at the stored link's identity alone, so the parent object itself is not asked for.
  return to_one_id("note_collection").is_null();
}

std::shared_ptr<NoteCollection> NoteFilesystem::root_node() {
  std::shared_ptr<NoteCollection> node = note_collection();
  // Without a parent the node is its own root. The cast gives null when such a node is a note, so
  // callers must be ready for no answer.
  if (!node) return std::dynamic_pointer_cast<NoteCollection>(self());
  while (auto up = node->note_collection())
    node = up;
  return node;
}

bool NoteFilesystem::is_source_valid() const {
  if (!is_root_node()) return true;
  const auto source = collection_source();
  return source && source->is_source_valid();
}

bool NoteFilesystem::is_container_readonly() const {
  if (is_readonly()) return true;
  const auto parent = note_collection();
  return parent && parent->is_container_readonly();
}

bool NoteFilesystem::is_exist(const std::optional<std::string>& name) const {
  const auto path = absolute_path(name);
  if (!path) return false;
  return is_note() ? FileOperations::item_exists(*path) : FileOperations::is_folder(*path);
}

bool NoteFilesystem::is_contained_within(const NoteFilesystem& other) const {
  const auto own = absolute_path();
  const auto outer = other.absolute_path();
  return own && outer && Categories::is_path_inside(*own, *outer);
}

std::string NoteFilesystem::object_id_string() const {
  return object_id().uri_representation();
}

// ---- Names, renaming and file tracking ----------------------------------------------------------

std::optional<std::string> NoteFilesystem::prep_object() {
  cache_urls();
  return rendered_cache_filename();
}

void NoteFilesystem::place_found_object(std::optional<pf::FileReference> reference) {
  filereference_ = std::move(reference);
  Database::save_now();
}

// The source is read from the member, not from the parameter, which has been moved from by then.
// This relies on collection_ being declared before source_, as members are initialised in the
// order of their declaration.
FoundParent::FoundParent(std::shared_ptr<NoteCollection> collection)
    : collection_(std::move(collection)),
      source_(collection_ ? collection_->collection_source() : nullptr),
      makers_(std::make_shared<Makers>()) {}

// The source is copied from the outer place instead of being looked up again. The makers are
// shared by pointer, so one made for a nested folder also serves the outer one.
FoundParent::FoundParent(std::shared_ptr<NoteCollection> collection, const FoundParent& outer)
    : collection_(std::move(collection)), source_(outer.source_), makers_(outer.makers_) {}

ZOQ::ObjectMaker& FoundParent::maker_for(const ZOQ::AttributeWriters& writers,
                                         ClassQuery class_query) {
  // The address of the writers table is the whole key. One table must therefore serve a single
  // node class and stay alive as long as the makers do; a second class using it would be given the
  // first one's maker.
  for (auto& [w, maker] : makers_->list)
    if (w == &writers) return *maker;
  // The two names must stay in the order of the destinations array in FoundParent::make,
  // collection first and source second, since the objects are passed there without names.
  auto maker = std::make_unique<ZOQ::ObjectMaker>(
      class_query(), writers,
      std::initializer_list<std::string_view>{"note_collection", "collection_source"});
  // Each maker is held by pointer, so a reference returned earlier stays valid when the list grows
  // and moves its entries.
  makers_->list.emplace_back(&writers, std::move(maker));
  return *makers_->list.back().second;
}

platform::store::ManagedObject* FoundParent::parent_object() const {
  return collection_.get();
}

platform::store::ManagedObject* FoundParent::source_object() const {
  return source_.get();
}

void NoteFilesystem::awake_from_fetch() {
  // Runs inside the store's fetch: a failure here must not break the fetch.
  try {
    prep_object();
  } catch (const std::exception& e) {
    // The node stays usable after a failure: without a reference the integrity check answers
    // false, and the cache file name is worked out when it is next asked for.
    Categories::log(std::string("NoteFilesystem.prep_object: ") + e.what());
  }
}

const std::optional<pf::FileReference>& NoteFilesystem::cache_urls() {
  const auto path = absolute_path();
  // The old reference is replaced even when there is no path now, so a node that lost its place
  // does not go on following its former item.
  filereference_ = path && !path->empty() ? pf::FileReference::of(*path) : std::nullopt;
  return filereference_;
}

bool NoteFilesystem::is_filereference_integrity() const {
  if (!filereference_) return false;
  const auto current = filereference_->path();
  const auto path = absolute_path();
  // Compares where the followed item is now with where the stored name and parents put it, so an
  // item moved or renamed outside the library answers false.
  return current && path && *current == *path;
}

bool NoteFilesystem::update_node(UpdateFrom from) {
  std::optional<std::string> path;
  if (from == UpdateFrom::FileReference) {
    if (filereference_) path = filereference_->path();
    // Leaving here comes before anything is dropped or saved, so the kept text and the rendered
    // page survive too.
    if (!path) return false;  // nothing to follow: the node stays as it is
  } else {
    path = absolute_path();
  }
  if (path) {
    // Only the last component is used: the node's link to its collection does not change, even if
    // the item was found in another folder. For a root collection, the path is the source's
    // folder, so the node takes that folder's name.
    const std::string component = Categories::last_path_component(*path);
    if (is_note()) {
      const std::string ext = Categories::path_extension(component);
      // A note keeps its name and extension apart: "Plan.txt" becomes the name "Plan" and the
      // extension ".txt", with the dot put back because filename() needs it.
      set_name(Categories::deleting_path_extension(component));
      set_file_ext(ext.empty() ? std::string() : "." + ext);
    } else {
      set_name(component);
    }
  }
  discard_cached_content();
  // Has to follow the new name, because the reference is taken from absolute_path(), which reads
  // the stored name.
  cache_urls();
  // The page's file name comes from the node's identity and so does not change with the name;
  // without this the old page would still be found under it.
  delete_rendered_cache_contents();
  // The node is saved as changed, a name found again unchanged too: what stands at its path was
  // changed on disk (another program's save that replaced the file), and its `updated_at` says so.
  touch();
  return Database::save_now();
}

std::string NoteFilesystem::replace_filename_invalid_chars(std::string_view name) {
  std::string out(name);
  // Working byte by byte is sound for UTF-8, where these two ASCII values never occur inside a
  // longer character. "a/b:c" becomes "a-b-c".
  for (char& c : out)
    if (c == '/' || c == ':') c = '-';
  return out;
}

bool NoteFilesystem::is_acceptable_filename(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('\0') == std::string_view::npos && name.find('/') == std::string_view::npos;
}

bool NoteFilesystem::rename(const std::string& new_name) {
  const std::string clean = replace_filename_invalid_chars(new_name);
  if (!is_acceptable_filename(clean)) return false;
  // The node is among its own siblings and letter case is ignored, so changing only "ideas" to
  // "Ideas" is refused here, as is the present name.
  if (!is_name_unique(note_collection(), clean, file_ext())) return false;
  const auto from = absolute_path();
  const auto to = absolute_path(clean);
  if (!from || !to)
    throw NodeFileError("Cannot rename " + relative_path() + ": it has no place on disk");
  // A move never replaces: a name that is free in the index may still be taken on disk.
  if (*from != *to) {
    const auto r = FileOperations::move(*from, *to);
    if (!r) throw NodeFileError(r.error, r.error_number);
  }
  // Reached only once the disk has accepted the new name. Both paths were worked out before this,
  // since absolute_path() would give the new place for either one afterwards.
  set_name(clean);
  Database::save_now();
  return true;
}

bool NoteFilesystem::is_name_unique(const std::shared_ptr<NoteCollection>& parent,
                                    const std::optional<std::string>& name,
                                    const std::optional<std::string>& ext) {
  if (!name || name->empty()) return false;
  std::vector<NodePtr> candidates;
  if (parent) {
    candidates = parent->children();
  } else {
    // Without a parent the new node would be a root, so its siblings are the collections that have
    // a source.
    for (auto& c : NoteCollection::where("collection_source").ne(nullptr).array())
      candidates.push_back(std::move(c));
  }
  // The extension takes part in the comparison: "Ideas" with ".md" collides with a sibling
  // "IDEAS.MD" but not with a folder "Ideas".
  const std::string wanted = pf::text::downcase(*name + ext.value_or(""));
  for (const auto& c : candidates)
    if (pf::text::downcase(c->filename()) == wanted) return false;
  return true;
}

std::string NoteFilesystem::unique_name(const std::shared_ptr<NoteCollection>& parent,
                                        const std::optional<std::string>& name,
                                        const std::optional<std::string>& ext) {
  const std::string base = name.value_or("");
  std::string candidate = base;
  // Counting starts at 2 because the plain name counts as the first. With "Ideas.md" and "Ideas
  // 2.md" present, "Ideas" and ".md" give "Ideas 3". Each try reads the siblings again.
  for (int64_t counter = 2; !is_name_unique(parent, candidate, ext); ++counter)
    candidate = base + " " + std::to_string(counter);
  return candidate;
}

// Changes only the disk. The item's link to its collection is left to the caller, and until that
// is set its path still points to the old folder.
bool NoteFilesystem::move_file(const NodePtr& item,
                               const std::shared_ptr<NoteCollection>& new_parent) {
  if (!item || !new_parent) return false;
  const auto from = item->absolute_path();
  const auto folder = new_parent->absolute_path();
  if (!from || !folder)
    throw NodeFileError("Cannot move " + item->relative_path() + ": it has no place on disk");
  const std::string to = join(*folder, item->filename());
  if (*from == to) return true;
  const auto r = FileOperations::move(*from, to);
  if (!r) throw NodeFileError(r.error, r.error_number);
  return true;
}

// ---- Alias notes --------------------------------------------------------------------------------

bool NoteFilesystem::symlink_to(const std::shared_ptr<Note>& target) {
  if (!target) return false;
  const auto target_path = target->absolute_path();
  const auto own = absolute_path();
  if (!target_path || !own) return false;
  return FileSystem::create_alias_file(pf::Url::file_url(*target_path), pf::Url::file_url(*own));
}

std::vector<std::shared_ptr<Note>> NoteFilesystem::rebuild_all_symlinks() {
  auto list = Note::where(pf::Dictionary{{"is_alias", true}}).array();
  for (const auto& alias : list) {
    const auto path = alias->absolute_path();
    if (!path || FileOperations::exists(*path)) continue;
    // The answer is ignored on purpose of the loop: an alias that has lost its target, or cannot
    // be written, does not keep the remaining ones from being rebuilt.
    alias->symlink_to(alias->alias_of());
  }
  return list;
}

// ---- Rendered-page cache ------------------------------------------------------------------------

namespace {

// The hash of cache_key over a text's UTF-16 units (any indexable sequence of them).
template <class Units>
uint64_t cache_hash(const Units& units, size_t n) {
  // Starting from the length makes texts of different lengths begin differently. All the
  // arithmetic is unsigned and wraps at 64 bits, which the resulting key depends on.
  uint64_t h = n;
  auto group = [&h, &units](size_t i) {
    // The lower factors are 257 cubed, squared and single, but the first is the fourth power cut
    // to 32 bits. A group is therefore not the same as four single steps, and neither may replace
    // the other without changing keys.
    h = h * 67503105u + uint64_t(units[i]) * 16974593u + uint64_t(units[i + 1]) * 66049u +
        uint64_t(units[i + 2]) * 257u + uint64_t(units[i + 3]);
  };
  // Up to 96 units everything counts, in groups of four and then singly. Above that the three
  // windows cannot overlap: for 100 units they are 0 to 31, 34 to 65 and 68 to 99, and units
  // between them do not affect the key.
  if (n <= 96) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
      group(i);
    for (; i < n; ++i)
      h = h * 257u + uint64_t(units[i]);
  } else {
    // Long texts count by their first, middle and last 32 units.
    for (size_t start : {size_t(0), n / 2 - 16, n - 32})
      for (size_t i = start; i < start + 32; i += 4)
        group(i);
  }
  // The remainder keeps the shift between 0 and 31. For "abc", h goes 3, 868, 223174, 57355817;
  // adding itself shifted by 3 multiplies it by 9, giving 516202353, which is 1EC49F71.
  h += h << (n % 32);
  return h;
}

// The bytes of an ASCII text, read as its UTF-16 units.
struct AsciiUnits {
  // A view only, so the text must outlive the hashing.
  std::string_view text;
  char16_t operator[](size_t i) const { return static_cast<unsigned char>(text[i]); }
};

}  // namespace

std::string NoteFilesystem::cache_key(std::string_view text) {
  // Identities and most texts are ASCII, whose UTF-16 units are its bytes.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  uint64_t h;
  if (ascii) {
    h = cache_hash(AsciiUnits{text}, text.size());
  } else {
    // Length and values must be those of UTF-16 units, and outside ASCII the bytes differ from
    // them: "é" is two bytes but one unit.
    const std::u16string units = pf::text::utf16(text);
    h = cache_hash(units, units.size());
  }
  // Upper-case hexadecimal without leading zeros ("%" PRIX64), written by hand: every node made
  // asks for one.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Sixteen places hold any 64-bit value at four bits a digit. They are filled from the end, as
  // the lowest digit comes out first.
  char buf[16];
  char* end = buf + sizeof buf;
  char* p = end;
  // Tests after the first digit so that zero still gives "0"; the empty text hashes to zero and
  // gets that key.
  do {
    *--p = kDigits[h & 0xF];
    h >>= 4;
  } while (h != 0);
  return std::string(p, end);
}

std::optional<std::string> NoteFilesystem::cache_folder() const {
  // The source's folder wins; the current document package is asked only for a node that has no
  // source.
  if (const auto source = collection_source()) return source->cache_folder();
  if (auto* package = DocumentPackage::current()) return package->cache_folder();
  return std::nullopt;
}

std::optional<std::string> NoteFilesystem::rendered_cache_filename() {
  // A name made while the node was not saved yet is made again from its saved identity, which
  // is what the node's objects in other contexts (the preview's page builds) name the file by.
  if (rendered_cache_filename_ &&
      !(cache_name_from_temporary_id_ && !object_id().is_temporary_id()))
    return *rendered_cache_filename_;
  const auto folder = cache_folder();
  // A missing folder is not remembered, so a later call tries again.
  if (!folder) return std::nullopt;
  rendered_cache_filename_ =
      std::make_unique<const std::string>(join(*folder, cache_key(object_id_string()) + ".html"));
  // Remembers which kind of identity the name was made from. Once the node is saved, the test
  // above sees the difference and makes the name one more time.
  cache_name_from_temporary_id_ = object_id().is_temporary_id();
  return *rendered_cache_filename_;
}

bool NoteFilesystem::is_rendered_cache_exists() {
  const auto file = rendered_cache_filename();
  return file && FileOperations::item_exists(*file);
}

std::optional<bool> NoteFilesystem::is_rendered_cache_old() {
  const auto file = rendered_cache_filename();
  const auto cached = file ? FileOperations::modification_time_ns(*file) : std::nullopt;
  if (!cached) return true;
  const auto source = real_path();
  // The real path is used so that an alias note is judged by the file it leads to, not by the
  // link.
  if (!source) return std::nullopt;
  const auto written = FileOperations::modification_time_ns(*source);
  // A note file that cannot be examined gives no reason to trust the page made from it.
  if (!written) return true;
  // Equal times count as fresh, which matters for pages stamped with a given time: a note written
  // at 200 with a page stamped 200 is current, and one written at 201 is not.
  return *written > *cached;
}

std::optional<std::string> NoteFilesystem::rendered_cache_contents() {
  const auto file = rendered_cache_filename();
  // Having no cache folder reads like a missing page, so that nothing at all is left to mean a
  // page that may not be read.
  if (!file) return std::string();
  FileContent content = FileSystem::read_file(Location(*file));
  if (content.kind == FileContent::Kind::PermissionError) return std::nullopt;
  return std::move(content.text);
}

bool NoteFilesystem::save_rendered_cache_contents(std::string_view page) {
  const auto file = rendered_cache_filename();
  if (!file) return false;
  // In the cache writes' order, so that no write queued before lands over this one. A page that
  // is lost is made again: the write does not wait for the disk (an empty file left by a crash
  // lacks the settings line and is stale).
  return FileSystem::replace_cache_file_in_order(*file,
                                                 std::span<const std::string_view>(&page, 1));
}

void NoteFilesystem::save_rendered_cache_contents_later(std::string page,
                                                        std::optional<int64_t> stamp_ns) {
  // Without a cache file name the page is dropped silently; the caller gets no sign of it.
  if (const auto file = rendered_cache_filename())
    FileSystem::replace_cache_file_later(*file, std::move(page), stamp_ns);
}

bool NoteFilesystem::save_rendered_cache_in_order(std::string_view head, std::string_view fragment,
                                                  std::optional<int64_t> stamp_ns) {
  const auto file = rendered_cache_filename();
  if (!file) return false;
  // The pieces are views into the caller's texts, and this array lives until the return, so they
  // are good for as long as the call waits for its write.
  const std::string_view pieces[] = {head, fragment};
  return FileSystem::replace_cache_file_in_order(*file, pieces, stamp_ns);
}

void NoteFilesystem::delete_rendered_cache_contents() {
  const auto file = rendered_cache_filename();
  if (!file) return;
  // A write still in the queue would otherwise land after the removal and bring the old page back.
  FileSystem::wait_for_cache_writes();
  FileSystem::remove_file(Location(*file));
}

std::optional<std::string> NoteFilesystem::shareable_cache_filename() const {
  const auto folder = cache_folder();
  if (!folder) return std::nullopt;
  // Uses the bare name, so "Ideas.md" gives "Ideas.html". Nodes of the same name that share a
  // cache folder also share this file, unlike the page named by identity.
  return join(*folder, name().value_or("") + ".html");
}

// ---- Bookmarks of outside files -----------------------------------------------------------------

std::optional<pf::Url> NoteFilesystem::bookmark_url(bool use_cache) {
  const auto data = bookmark();
  if (!data) return std::nullopt;
  // Only a resolution that gave a URL is reused. After a failure the next call resolves again, so
  // a file that returns is found without any reset.
  if (resolved_bookmark_ && resolved_bookmark_->url && use_cache) return resolved_bookmark_->url;
  const BookmarkResolution r = FileSystem::resolve_security_bookmark(*data);
  if (!resolved_bookmark_) resolved_bookmark_ = std::make_unique<ResolvedBookmark>();
  // On failure the path reported with the error is kept, so original_bookmark_path() can still
  // tell where the file was expected.
  resolved_bookmark_->original_path = r.url ? Categories::to_path(*r.url) : r.error_path;
  resolved_bookmark_->url = r.url;
  return resolved_bookmark_->url;
}

void NoteFilesystem::set_bookmark_url(const std::optional<Location>& location) {
  set_bookmark(location ? FileSystem::create_security_bookmark(*location) : std::nullopt);
  Database::save_now();
  // Without this, bookmark_url() would go on answering with the file of the previous bookmark.
  resolved_bookmark_.reset();
}

bool NoteFilesystem::enable_access() {
  const auto url = bookmark_url();
  if (!url) return false;
  return FileSystem::enable_scoped_access_to_url(*url);
}

void NoteFilesystem::disable_access() {
  // Goes through the remembered resolution, so it names the URL that enable_access used unless the
  // bookmark was set or resolved afresh in between. Unlike there, a missing URL is passed on as it
  // is.
  FileSystem::disable_scoped_access_to_url(bookmark_url());
}

}  // namespace Concerns
