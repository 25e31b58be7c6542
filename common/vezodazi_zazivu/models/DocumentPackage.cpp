/*
 * Prepares the application's own folder and index at launch, fills the library with its start-up
 * items and takes everything down again at quit. The constructor finishes interrupted saves,
 * empties the rendered-page cache and opens the store; `setup_data` then checks the sources and
 * makes what is missing. `create_initial_source` sets `local_source_`, and the methods that make
 * the Inbox, the documentation and the open-files folder hang their collections below its root, so
 * they have to run after it. `close` ends access and watches before the store is saved and closed.
 * The cache folder's path is shared under a mutex.
 */
#include "common/vezodazi_zazivu/models/DocumentPackage.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileExtensions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/yaml/Yaml.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

namespace pf = platform::foundation;
using Categories::Location;
using pf::FileOperations;

namespace {

std::string join(const std::string& folder, const std::string& name) {
  return Categories::appending_path_component(folder, name);
}

// An empty string stands for "no such folder"; callers test for it before they join a name to it
// or delete anything.
std::string path_of(const std::optional<pf::Url>& url) {
  if (!url) return {};
  return Categories::to_path(*url).value_or("");
}

std::string without_trailing_slashes(std::string path) {
  // The size check keeps "/" itself: "/a/b//" becomes "/a/b", but "/" stays "/".
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// Strictly below the folder, by components (the folder itself is not inside).
bool is_strictly_inside(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  // Compared as written: a "." or ".." component could lead anywhere.
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  // The second comparison shuts out the folder itself, however it is written: "/a/b/" is not
  // strictly inside "/a/b", while "/a/b/c" is.
  return Categories::is_path_inside(path, folder) &&
         without_trailing_slashes(path) != without_trailing_slashes(folder);
}

std::string identifier() {
  return App::identifier().value_or("com.tolvenhart.radodora");
}

// Changes the node in memory only; the caller saves. Without a type the mark is removed and the
// node becomes an ordinary one.
void set_special_type(const Concerns::NodePtr& node, const std::optional<std::string>& type) {
  node->set_value("special_type", type ? pf::Value(*type) : pf::Value());
}

// An order-file entry must name an entry of its own folder: nothing above it or below it.
bool is_plain_entry_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

// ---- Constants ----------------------------------------------------------------------------------

const std::string& DocumentPackage::DEFAULT_PACKAGE_NAME() {
  // Asked at every call, as the build mode is: a name kept from the first call would stay that of
  // the mode of that moment.
  static const std::string test_name = "default", name = "Collection.radodora";
  return Preferences::is_testing() ? test_name : name;
}

namespace {

// The package of the name in the application's folder; none without that folder.
std::string package_path_in(const std::string& application, const std::string& name) {
  // Joining to an empty folder would give a relative path, so no application folder gives no
  // package path. Code that makes or deletes the package folder tests for that.
  return application.empty() ? std::string() : join(application, name);
}

}  // namespace

std::string DocumentPackage::default_package_path() {
  return package_path_in(path_of(FileSystem::applicationDirectory()), DEFAULT_PACKAGE_NAME());
}

std::string DocumentPackage::INITIAL_DATA_PATH() {
  return App::resources_path() + "/documents";
}

// The values of `special_type` that the creation methods below give to collections and look them
// up by; a changed spelling would no longer match the nodes already stored.
const std::vector<std::string>& DocumentPackage::NOTE_COLLECTION_TYPES() {
  static const std::vector<std::string> types{"inbox", "documentation", "open_files"};
  return types;
}

const std::vector<std::string>& DocumentPackage::NOTE_TYPES() {
  static const std::vector<std::string> types{"spark_file"};
  return types;
}

// ---- Creation -----------------------------------------------------------------------------------

DocumentPackage::DocumentPackage() : package_name_(DEFAULT_PACKAGE_NAME()) {
  const std::string application = path_of(FileSystem::applicationDirectory());
  package_path_ = package_path_in(application, package_name_);
  // Asked before the next line makes the folder; afterwards the folder would be there on a first
  // run too.
  first_run_ = !package_path_.empty() && !FileOperations::is_folder(package_path_);
  if (!package_path_.empty()) FileSystem::mkdir_p(Location(package_path_));
  // A save that a crash interrupted is finished before anything reads the notes again.
  for (auto& report : pf::FileWriter::restore_note_recovery_files()) {
    const char* what = report.outcome == pf::RecoveryReport::Outcome::Restored    ? "restored"
                       : report.outcome == pf::RecoveryReport::Outcome::KeptAside ? "kept aside"
                                                                                  : "discarded";
    // Logged before the report is moved into `kept_saves_` below, because its strings may be empty
    // after the move.
    Categories::log("DocumentPackage: interrupted save of " + report.note_path + " " + what +
                    (report.detail.empty() ? "" : ": " + report.detail));
    if (report.outcome == pf::RecoveryReport::Outcome::KeptAside)
      kept_saves_.push_back(std::move(report));
  }
  // Temporary files of writes that a crash cut short, in the application's own folders (those
  // in the library's folders go when the scans meet them).
  for (const std::string& folder :
       {application, package_path_, Categories::parent_path(pf::UserDefaults::standard()->path()),
        Preferences::editor_themes_path(), Preferences::html_themes_path()})
    if (!folder.empty()) pf::FileWriter::remove_stale_temporaries(folder);
  // Rendered pages do not outlive a launch: the folder is removed here and made again when
  // `cache_folder` is first asked for it.
  clear_cache();
  Database::load_or_create(package_name_);
}

// Works out the name and the path and does nothing else: no folder is made, no interrupted save is
// finished, no cache is emptied and no store is opened. An empty name stands for the default one.
DocumentPackage::DocumentPackage(WithoutStore options)
    : package_name_(options.package_name.empty() ? DEFAULT_PACKAGE_NAME()
                                                 : std::move(options.package_name)) {
  package_path_ = package_path_in(path_of(FileSystem::applicationDirectory()), package_name_);
}

DocumentPackage::~DocumentPackage() = default;

DocumentPackage* DocumentPackage::current() {
  auto* delegate = App::delegate();
  return delegate ? delegate->document_package() : nullptr;
}

// ---- Launch and quit ----------------------------------------------------------------------------

void DocumentPackage::setup_data(bool replace_docs) {
  copy_themes();
  // The order matters: sources that no longer resolve go first, so that no root collection is made
  // for them, and orphans are looked for once the remaining sources have their roots.
  validate_sources();
  validate_sources_root_collection();
  remove_orphan_collections();
  // Has to come before the creation steps below, which find the local source in `local_source_`
  // and make nothing without it or its root. The Inbox comes before the Spark File, which is
  // placed in it.
  create_initial_source();
  create_inbox();
  try {
    create_spark_file();
  } catch (const std::invalid_argument& e) {
    // Without an Inbox there is nowhere to put it; the rest of the launch goes on.
    Categories::log(std::string("DocumentPackage.create_spark_file: ") + e.what());
  }
  create_documentation(replace_docs);
  create_open_files();
  // Comes after the creation steps, so that a local source made in this launch gets its access and
  // its watch too.
  enable_access();
  report_kept_saves();
}

void DocumentPackage::report_kept_saves() {
  if (kept_saves_.empty()) return;
  std::string informative =
      "The note was changed or moved since, so it was left as it is. The text of the interrupted "
      "save was kept here:";
  // A report without a kept path contributes its detail text, so that each kept save has a line in
  // the alert.
  for (const auto& report : kept_saves_)
    informative += "\n" + (report.kept_path.empty() ? report.detail : report.kept_path);
  if (auto* delegate = App::delegate())
    delegate->show_alert("A save that was interrupted could not be finished.", informative);
}

void DocumentPackage::copy_themes() {
  FileSystem::mkdir_p(Location(Preferences::editor_themes_path()));
  FileSystem::mkdir_p(Location(Preferences::html_themes_path()));
}

void DocumentPackage::validate_sources() {
  for (const auto& source : CollectionSource::array()) {
    if (source->is_source_valid()) continue;
    const std::string name = source->display_name();
    const auto folder = source->collection_folder_path();
    const std::string location =
        folder ? "It is located at " + *folder : "Unable to determine original location";
    if (auto* delegate = App::delegate())
      delegate->show_alert("'" + name + "' is no longer valid and will be removed. " + location);
    Categories::log("Removed source '" + name + "' that has invalid bookmark");
    source->destroy();
  }
}

void DocumentPackage::validate_sources_root_collection() {
  for (const auto& source : CollectionSource::array()) {
    // Only a source without a root is repaired; one that has its root is left untouched.
    if (source->root_collection()) continue;
    if (auto* delegate = App::delegate())
      delegate->show_alert("Fixing an issue with " + source->collection_folder_path().value_or(""));
    source->create_root_collection();
  }
}

void DocumentPackage::remove_orphan_collections() {
  for (const auto& orphan : NoteCollection::orphans().array())
    orphan->destroy();
}

void DocumentPackage::enable_access() {
  for (const auto& source : CollectionSource::array()) {
    // Resolved afresh, as time and other steps lie between this and `validate_sources`. A source
    // that fails now is removed with a log entry only, without an alert.
    if (source->is_source_valid()) {
      source->enable_access_to_collection_folder();
      source->enable_file_monitoring(source.get());
    } else {
      Categories::log("Removed source '" + source->name().value_or("") +
                      "' that has invalid bookmark");
      source->destroy();
    }
  }
  // Notes that carry a bookmark of their own need access apart from their source's. `close` runs
  // the same query to end it.
  for (const auto& note : Note::where("bookmark").ne(nullptr).array())
    note->enable_access();
}

void DocumentPackage::refresh_sources() {
  for (const auto& source : CollectionSource::array()) {
    // A source whose folder cannot be resolved is passed over and kept, unlike in `enable_access`,
    // which removes it.
    if (!source->is_source_valid()) continue;
    Categories::dlog("Refreshing source: " + source->name().value_or(""));
    try {
      source->refresh_all_files();
    } catch (const std::exception& e) {
      // One source that cannot be scanned must not keep the others out of the index.
      Categories::log("DocumentPackage.refresh_sources: " + source->name().value_or("") + ": " +
                      e.what());
    }
  }
}

void DocumentPackage::close() {
  const auto sources = CollectionSource::array();
  for (const auto& source : sources)
    source->disable_access_to_collection_folder();
  for (const auto& source : sources)
    source->disable_file_monitoring();
  for (const auto& note : Note::where("bookmark").ne(nullptr).array())
    note->disable_access();
  // Let go before the store closes, so that this object does not hold on to one of the store's
  // objects beyond that.
  local_source_.reset();
  Database::clean_up();
}

// ---- Rendered-page cache ------------------------------------------------------------------------

std::string DocumentPackage::rendered_cache_path() const {
  return join(join(pf::StandardPaths::caches(), identifier()), "renderedCache");
}

std::optional<std::string> DocumentPackage::cache_folder() {
  std::lock_guard lock(mutex_);
  // Only a folder that was made is remembered; after a failure the next call tries again.
  if (cache_folder_) return cache_folder_;
  const std::string folder = rendered_cache_path();
  if (!FileSystem::mkdir_p(Location(folder))) return std::nullopt;
  cache_folder_ = folder;
  return cache_folder_;
}

void DocumentPackage::clear_cache() {
  std::lock_guard lock(mutex_);
  // Writes still under way are waited for, since one that ended after the removal could put a file
  // back. The lock is held throughout, so `cache_folder` cannot hand out the folder in the middle
  // of it.
  FileSystem::wait_for_cache_writes();
  FileSystem::remove_dir(Location(rendered_cache_path()));
  cache_folder_.reset();
}

// Only names the file. The folder is made when needed, but the page itself is not written here, so
// the path may lead to no file yet.
std::optional<std::string> DocumentPackage::cached_html_file_path() {
  const auto folder = cache_folder();
  if (!folder) return std::nullopt;
  return join(*folder, "current.html");
}

bool DocumentPackage::destroy_nuclear() {
  const std::string application = path_of(FileSystem::applicationDirectory());
  const std::string documents = path_of(FileSystem::documentsDirectory());
  const std::string local = without_trailing_slashes(path_of(CollectionSource::local_source_url()));
  const std::string own_local =
      without_trailing_slashes(path_of(FileSystem::default_document_directory()));
  // Everything is checked before anything is deleted: a refusal changes nothing.
  std::string refused;
  // Two conditions guard the deletion. The package must lie below the application's folder; an
  // empty package path passes and is skipped further down. The local folder must be the default
  // document folder and lie below the documents folder: with "/D/App" as the default, "/D/Other"
  // is refused, and so is "/D" itself.
  if (!package_path_.empty() && !is_strictly_inside(package_path_, application))
    refused = package_path_;
  else if (local.empty() || local != own_local || !is_strictly_inside(local, documents))
    refused = local.empty() ? "(no local folder)" : local;
  if (!refused.empty()) {
    Categories::log("DocumentPackage.destroy_nuclear: refused to delete '" + refused +
                    "': only the library's own folders may be deleted");
    return false;
  }
  // The reference goes first, because the object belongs to the store that the next line deletes.
  local_source_.reset();
  Database::reset_now();
  if (!package_path_.empty()) FileSystem::remove_dir(Location(package_path_));
  FileSystem::remove_dir(Location(local));
  return true;
}

// ---- Start-up items -----------------------------------------------------------------------------

std::shared_ptr<CollectionSource> DocumentPackage::create_initial_source(
    const std::optional<pf::Data>& bookmark) {
  // A local source already in the store is taken as it is, and the `bookmark` argument is then not
  // used. It matters only when the source is made; without one, `create_item` finds the local
  // library folder by itself.
  local_source_ = CollectionSource::where(pf::Dictionary{{"source_type", "local"}}).first();
  if (local_source_) return local_source_;
  local_source_ = CollectionSource::create_item(
      pf::Dictionary{{"name", LOCAL_SOURCE_NAME},
                     {"source_type", "local"},
                     {"bookmark", bookmark ? pf::Value(*bookmark) : pf::Value()},
                     {"is_expanded", true}});
  if (auto root = local_source_->root_collection()) {
    // Taken by its place in the sidebar's list, which row numbers with gaps would not give.
    const auto roots = CollectionSource::root_collections().array();
    // For roots listed as A, B and the new one, the position passed on is 2, whatever row numbers
    // the three carry.
    const auto it = std::find(roots.begin(), roots.end(), root);
    if (it != roots.end())
      NoteCollection::move_item_at_index(it - roots.begin(), nullptr, 0, nullptr);
  }
  return local_source_;
}

std::shared_ptr<NoteCollection> DocumentPackage::create_inbox() {
  auto inbox = NoteCollection::where(pf::Dictionary{{"special_type", "inbox"}}).first();
  // Nothing is returned when the Inbox is already in the local source, just as when it could not
  // be made, so the answer tells only whether a new one was made. An Inbox that belongs to another
  // source does not count and is replaced below.
  if (inbox && local_source_ && inbox->collection_source() == local_source_) return nullptr;
  const auto root = local_source_ ? local_source_->root_collection() : nullptr;
  if (!root) {
    Categories::log("DocumentPackage.create_inbox: the local library folder is missing");
    return nullptr;
  }
  if (inbox) {
    // The old Inbox stays, as an ordinary folder of its source.
    set_special_type(inbox, std::nullopt);
    // The old Inbox gives up its mark, and this is saved before the new one gets it. Lookups take
    // the first collection marked "inbox", and with two of them they could find the wrong one.
    Database::save_now();
  }
  return NoteCollection::create_item(pf::Dictionary{{"name", INBOX_NAME},
                                                    {"special_type", "inbox"},
                                                    {"is_expanded", true},
                                                    {"parent", pf::Value(root)}});
}

void DocumentPackage::create_spark_file() {
  if (Note::spark_file()) return;
  // Looked up by name in the whole store, not just in the Inbox. A note the user already has under
  // this name is marked instead of a second one being made.
  if (auto named = Note::where(pf::Dictionary{{"name", SPARK_NAME}}).first()) {
    use_as_spark_file(named);
    return;
  }
  // May find nothing; the note is then asked for with a null parent, and `setup_data` catches the
  // `std::invalid_argument` that this can lead to.
  auto inbox = NoteCollection::where(pf::Dictionary{{"special_type", "inbox"}}).first();
  std::string why;
  auto spark = Note::create_item(
      pf::Dictionary{{"name", SPARK_NAME},
                     {"special_type", "spark_file"},
                     {"parent", inbox ? pf::Value(inbox) : pf::Value()},
                     {"original_file", pf::Value(INITIAL_DATA_PATH() + "/Inbox/Spark File.md")}},
      &why);
  // Nothing stands in for it: the next launch tries again.
  if (!spark)
    if (auto* d = App::delegate())
      d->show_alert(std::string("The Spark File could not be made"),
                    "Its starting text could not be copied into the Inbox: " + why +
                        ". It will be made at the next launch.");
}

void DocumentPackage::use_as_spark_file(const std::shared_ptr<Note>& note) {
  if (!note) return;
  // The mark is taken away before it is given, so that one note holds it at the end. When `note`
  // is already the Spark File, it loses the mark here and gets it back on the next line.
  if (auto current = Note::spark_file()) set_special_type(current, std::nullopt);
  set_special_type(note, std::string("spark_file"));
  Database::save_now();
}

std::shared_ptr<NoteCollection> DocumentPackage::create_documentation(bool replace) {
  const auto root = local_source_ ? local_source_->root_collection() : nullptr;
  if (!root) return nullptr;
  auto existing = NoteCollection::documentation_folder();
  // Documentation that belongs to another source is replaced even when the caller did not ask for
  // it, so that it ends up in the local library.
  if (existing && existing->collection_source() != local_source_) replace = true;
  if (existing && !replace) return existing;

  const std::string from = INITIAL_DATA_PATH() + "/" + DOCUMENTATION_NAME;
  const auto root_path = root->absolute_path();
  if (!root_path) return nullptr;
  const std::string target = join(*root_path, DOCUMENTATION_NAME);
  if (replace) {
    if (existing) existing->move_to_trash();
    // Checked apart from the node: the folder may still be there because the old section lay in
    // another source, or because no node stood for it. Left in place, it would keep the new copy
    // from being made.
    if (FileOperations::is_folder(target)) FileSystem::trash_file(Location(target));
  }
  // A folder that is still here is indexed as it stands, with no fresh copy. The manifest is
  // renamed only after copying, to the hidden name under which `import_folder` looks for it.
  if (!FileOperations::is_folder(target)) {
    if (!FileSystem::copy_item(Location(from), Location(target))) return nullptr;
    FileSystem::rename(Location(join(target, "manifest.yml")),
                       Location(join(target, ".manifest.yml")));
  }
  return add_doc_folder_as_section(target);
}

std::shared_ptr<NoteCollection> DocumentPackage::add_doc_folder_as_section(
    const std::string& folder) {
  if (!FileOperations::is_folder(folder)) return nullptr;
  const auto root = local_source_ ? local_source_->root_collection() : nullptr;
  if (!root) return nullptr;
  // Only the last part of the path is kept as the name, so `folder` has to lie directly in the
  // root's folder: "<root>/Documentation" becomes "Documentation" below the root, while a deeper
  // folder would get a node with the wrong path. The section is made first because its contents
  // need it as their parent.
  auto section = NoteCollection::create_item(
      pf::Dictionary{{"name", pf::Value(Categories::last_path_component(folder))},
                     {"is_readonly", true},
                     {"special_type", "documentation"},
                     {"is_expanded", true},
                     {"parent", pf::Value(root)}});
  add_folder_to_collection(section);
  return section;
}

namespace {

using Visited = std::set<std::pair<dev_t, ino_t>>;

// Makes nodes for what the collection's folder holds, folder by folder, calling itself for each
// subfolder. `visited` is shared by the whole descent and holds device and inode numbers. As
// `stat` follows links, a link in folder A that leads back to A gives the same pair as A, and the
// descent ends there.
void import_folder(const std::shared_ptr<NoteCollection>& collection, Visited& visited) {
  const auto folder = collection->absolute_path();
  if (!folder) return;
  struct stat st {};
  // A folder reached again through a link (a loop) is not imported a second time.
  if (::stat(folder->c_str(), &st) != 0 || !visited.insert({st.st_dev, st.st_ino}).second) return;

  std::vector<std::string> order;
  const std::string manifest = join(*folder, ".manifest.yml");
  if (FileOperations::is_regular_file(manifest)) {
    // A manifest that cannot be read as text becomes a null value and is treated like a missing
    // one.
    const FileContent text = FileSystem::read_file(Location(manifest));
    const pf::Value loaded = text.is_text() ? YAML::load(text.text) : pf::Value();
    // An empty file, or one whose document is not a mapping, counts as no order at all.
    if (loaded.is_dictionary()) {
      const pf::Value& listed = loaded.as_dictionary().get("order");
      if (listed.is_array())
        for (const auto& item : listed.as_array()) {
          // Text that is a plain name is taken over, "." and ".." are passed over quietly, and the
          // rest is logged: "Guides/Intro.md" for its slash, or a number because it is no text.
          if (item.is_string() && is_plain_entry_name(item.as_string())) {
            order.push_back(item.as_string());
          } else if (!(item.is_string() && (item.as_string() == "." || item.as_string() == ".."))) {
            Categories::log("DocumentPackage.add_folder_to_collection: " + manifest + " lists " +
                            item.inspect() + ", which is no entry of its folder");
          }
        }
    }
  }
  // A manifest with at least one usable name decides alone: entries it does not list are not
  // imported. The folder's own listing is used only when no name came out of it.
  if (order.empty()) {
    auto names = FileOperations::list_folder(*folder).value_or(std::vector<std::string>{});
    std::vector<std::pair<std::string, std::string>> keyed;
    // `std::move` is only a cast here; the name is moved once the pair is built, after `downcase`
    // has read it.
    for (auto& n : names)
      keyed.emplace_back(pf::text::downcase(n), std::move(n));
    // Sorted without regard to case: "b.md", "A.md" becomes "A.md", "b.md". Names that differ only
    // in case keep the order of the listing.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, name] : keyed)
      order.push_back(std::move(name));
  }

  for (const auto& name : order) {
    const std::string entry = join(*folder, name);
    if (FileOperations::is_folder(entry)) {
      auto sub = NoteCollection::create_item(
          pf::Dictionary{{"name", pf::Value(name)}, {"parent", pf::Value(collection)}});
      import_folder(sub, visited);
      continue;
    }
    const std::string extension = Categories::path_extension(name);
    // `path_extension` gives "md" for "Intro.md", while the check wants ".md", hence the added
    // dot. Files without an extension or with an unsupported one get no node.
    if (extension.empty() || !FileExtensions::is_supported_extension("." + extension)) continue;
    Note::create_item(
        pf::Dictionary{{"file_name", pf::Value(name)}, {"parent", pf::Value(collection)}});
  }
}

}  // namespace

void DocumentPackage::add_folder_to_collection(const std::shared_ptr<NoteCollection>& collection) {
  if (!collection) return;
  // A new set for each call, so the guard against loops covers one import, and a later import of
  // the same folder is not held back by it.
  Visited visited;
  import_folder(collection, visited);
  Database::save_now();
}

std::shared_ptr<NoteCollection> DocumentPackage::create_open_files() {
  // One such folder in any source is enough; unlike the Inbox, it is not replaced when it lies
  // outside the local source. Nothing is returned then, or when the local source has no root, so
  // an answer means that the folder was newly made.
  if (NoteCollection::where(pf::Dictionary{{"special_type", "open_files"}}).first()) return nullptr;
  const auto root = local_source_ ? local_source_->root_collection() : nullptr;
  if (!root) return nullptr;
  return NoteCollection::create_item(pf::Dictionary{{"name", OPEN_FILES_NAME},
                                                    {"special_type", "open_files"},
                                                    {"is_expanded", true},
                                                    {"parent", pf::Value(root)}});
}
