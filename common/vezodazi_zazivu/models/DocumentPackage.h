#pragma once
// The library package: the single object the application delegate owns for the library as a
// whole. Made at launch, it makes the package folder, finishes note saves a crash interrupted,
// empties the rendered-page cache and opens the index store; `setup_data` then repairs the
// library and makes sure its fixed items exist (the local source, the Inbox, the Spark File, the
// documentation and Open Files), starting access and monitoring; `refresh_sources`
// rescans every source; `close` stops it all and closes the store at quit.
//
// Everything but `cache_folder` runs on the main thread (page building asks for the cache folder
// from its own queue).

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Value.h"

class CollectionSource;
class Note;
class NoteCollection;

class DocumentPackage {
 public:
  // "Collection.radodora"; "default" in the test build.
  static const std::string& DEFAULT_PACKAGE_NAME();
  // The package folder a launch opens: DEFAULT_PACKAGE_NAME in the application's folder (made
  // when missing; the package folder itself is not). Empty when the system names no data folder.
  static std::string default_package_path();
  // "<resources>/documents": the start-up documents shipped with the application.
  static std::string INITIAL_DATA_PATH();
  // The local source's stored name, as stores have it since the first version; the sidebar shows
  // it as LOCAL_SOURCE_SHOWN_NAME (`CollectionSource::display_name`).
  static constexpr const char* LOCAL_SOURCE_NAME = "On My Mac";
  static constexpr const char* LOCAL_SOURCE_SHOWN_NAME = "On This Computer";
  static constexpr const char* INBOX_NAME = "Inbox";
  static constexpr const char* SPARK_NAME = "Spark File";
  static constexpr const char* OPEN_FILES_NAME = "Open Files";
  static constexpr const char* DOCUMENTATION_NAME = "Radodora Documentation";
  static const std::vector<std::string>& NOTE_COLLECTION_TYPES();
  static const std::vector<std::string>& NOTE_TYPES();

  // The launch: names the package, notes whether its folder is new (the first run), makes it,
  // restores interrupted note saves (logging each), removes stale temporary files of interrupted
  // writes from the application's own folders, empties the rendered-page cache and opens the
  // index store (store errors reach the caller).
  DocumentPackage();
  // A package that only names its folders and owns the cache folder, for code that opens a store
  // of its own (tests, benchmarks): nothing is made, restored or opened.
  struct WithoutStore {
    std::string package_name;
  };
  explicit DocumentPackage(WithoutStore options);
  virtual ~DocumentPackage();
  DocumentPackage(const DocumentPackage&) = delete;
  DocumentPackage& operator=(const DocumentPackage&) = delete;

  const std::string& package_name() const { return package_name_; }
  const std::string& package_path() const { return package_path_; }
  bool is_first_run() const { return first_run_; }
  const std::shared_ptr<CollectionSource>& local_source() const { return local_source_; }

  // Repairs and completes the start-up data, in this order: theme folders, invalid sources
  // (alert, removed), sources without a root collection (alert, repaired), orphan collections,
  // the local source, Inbox, Spark File, documentation (`replace_docs`: a fresh copy), Open Files,
  // then access and monitoring for every source; last, `report_kept_saves`.
  void setup_data(bool replace_docs = false);
  // The interrupted saves of this launch whose text was kept beside a note that had changed
  // since (or elsewhere), and the alert that tells the user where they are (none when there are
  // none).
  const std::vector<platform::foundation::RecoveryReport>& kept_saves() const {
    return kept_saves_;
  }
  void report_kept_saves();
  // Rescans every valid source to the bottom of its tree.
  void refresh_sources();
  // Stops folder access for every source, then monitoring for every source, then access to
  // outside notes; saves and closes the store.
  void close();

  // "<caches>/<bundle identifier>/renderedCache", made with the folders above it on first use and
  // then remembered; nothing when it cannot be made. Page building asks from its own queue.
  std::optional<std::string> cache_folder();
  // Removes the cache folder with everything in it and forgets it, so that no rendered page
  // outlives the run that wrote it.
  void clear_cache();
  // "<cache folder>/current.html".
  std::optional<std::string> cached_html_file_path();
  // Resets the library: deletes the index store, the package folder and the local library folder.
  // Only the application's own folders are ever deleted: when the package folder is not inside
  // the application folder, or the local folder is not the library's own below the documents
  // folder, nothing is deleted or changed, the refusal is logged and the answer is false.
  bool destroy_nuclear();

  // ---- Steps of `setup_data`, callable on their own
  void copy_themes();
  void validate_sources();
  void validate_sources_root_collection();
  void enable_access();

  // ---- Start-up items; each finds its item by its marker and makes it only when missing
  // The local source (made with the bookmark, or one of the local library folder, placed first).
  std::shared_ptr<CollectionSource> create_initial_source(
      const std::optional<platform::foundation::Data>& bookmark = std::nullopt);
  // The new Inbox, or nothing when the local source already has one (an Inbox of another source
  // loses its marker and a new one is made).
  std::shared_ptr<NoteCollection> create_inbox();
  // Marks a note named "Spark File" when one exists, else copies the shipped one into the Inbox.
  // std::invalid_argument ("parent can't be a nil") when a copy is needed and there is no Inbox.
  void create_spark_file();
  void use_as_spark_file(const std::shared_ptr<Note>& note);
  // The documentation collection: the existing one, or (with `replace`, or when it lies in
  // another source) a fresh copy of the shipped folder imported in the order of its order files.
  std::shared_ptr<NoteCollection> create_documentation(bool replace = false);
  std::shared_ptr<NoteCollection> create_open_files();
  std::shared_ptr<NoteCollection> add_doc_folder_as_section(const std::string& folder);
  // Imports the collection's folder: the entries its ".manifest.yml" lists under "order" (all of
  // them sorted by lower-case name without one), folders with everything below.
  void add_folder_to_collection(const std::shared_ptr<NoteCollection>& collection);

  // The package the application delegate holds, or null (before launch, after quit, in tests
  // without one).
  static DocumentPackage* current();

 private:
  void remove_orphan_collections();
  std::string rendered_cache_path() const;

  std::string package_name_;
  std::string package_path_;
  bool first_run_ = false;
  std::vector<platform::foundation::RecoveryReport> kept_saves_;
  std::shared_ptr<CollectionSource> local_source_;
  std::mutex mutex_;
  std::optional<std::string> cache_folder_;
};
