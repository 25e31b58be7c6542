/*
 * Converts stored data in place: one conversion moves a folder on disk and reports whether it did,
 * the other rebuilds settings and database records around a library source. Both check their
 * preconditions first and return without touching the library when one is not met. The second is
 * driven by an old setting, which it removes only after the new records are saved, so an
 * interrupted run still finds the setting next time.
 */
#include "macos/app/models/Migration.h"

#include <set>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/NSUserDefaults.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

namespace pf = platform::foundation;

namespace {
// The logger is built on the first call, so the application identifier is read then and not during
// static initialization.
const pf::Logger& logger() {
  static const pf::Logger l(App::identifier().value_or("radodora"), "Migration");
  return l;
}
}  // namespace

bool Migration::migrate_to_v_1_2() {
  const auto app_folder = FileSystem::applicationDirectory();
  const auto local = CollectionSource::local_source_url();
  if (app_folder && local) {
    const std::string sections = app_folder->path() + "/Collection.radodora/sections";
    const std::string target = local->path();
    if (pf::FileOperations::is_folder(sections)) {
      const auto entries = pf::FileOperations::list_folder(target);
      // Only a listing that succeeded and came back empty lets the move go on. A target that could
      // not be listed is treated like a full one, so its contents are never put at risk.
      if (entries && entries->empty()) {
        // The empty folder has to go first, so that the old folder can take over its exact path in
        // the rename.
        if (FileSystem::remove_dir(target)) {
          if (FileSystem::rename(sections, target)) {
            NoteCollection::rebuild_all_symlinks();
            logger().info("Migrated sections to default location");
            return true;
          }
          // The sections stay where they were; the local library folder is made again empty.
          FileSystem::mkdir_p(target);
          logger().error("Unable to move the sections folder to the local library folder");
          return false;
        }
      }
    }
  }
  // Each check that fails above ends here, including an unknown application folder or an empty
  // target that could not be removed.
  logger().info("Unable to migrate sections, destination not empty or source does not exist");
  return false;
}

void Migration::migrate_to_v_1_6() {
  // This comes before the bookmark check, so animations are turned off even when there is no old
  // note folder to convert.
  Preferences::set_animations(pf::Value(false));
  const pf::Value stored = RoridUrov::NSUserDefaults::get("note_folder");
  if (!stored.is_data()) return;
  const pf::Data bookmark = stored.as_data();
  const BookmarkResolution resolved = FileSystem::resolve_security_bookmark(bookmark);
  // A bookmark that does not resolve ends the run with "note_folder" still stored, so a later call
  // can try again.
  if (!resolved.url) return;

  // Taken before any source or collection is made below.
  const auto parentless = NoteCollection::where("note_collection").eq(nullptr).array();

  std::shared_ptr<CollectionSource> source;
  const auto local = CollectionSource::local_source_url();
  if (!local || resolved.url->path() != local->path()) {
    // A folder's path may end in a slash: the name is the last component before it.
    source = CollectionSource::create_item(
        pf::Dictionary{{"name", pf::Value(Categories::last_path_component(resolved.url->path()))},
                       {"bookmark", pf::Value(bookmark)},
                       {"source_type", pf::Value("folder")}});
  } else if (auto* delegate = App::delegate(); delegate && delegate->document_package()) {
    // When the old folder is the local library itself, the document package makes the source.
    // Without a delegate or a package the source stays null and the next check stops the run.
    source = delegate->document_package()->create_initial_source(bookmark);
  }
  // Nothing has been reparented at this point and the old setting is still there.
  if (!source) return;
  const auto root = source->root_collection();

  // Every source's root collection is parentless by nature: none becomes a child (so a root can
  // never become its own parent).
  std::set<const NoteCollection*> roots;
  // Roots are matched by object address, which relies on a collection fetched by a query and one
  // returned by its source being the same object.
  for (const auto& s : CollectionSource::array())
    if (auto r = s->root_collection()) roots.insert(r.get());
  // If the source has no root collection, this loop changes nothing, but the nodes below still get
  // their source.
  for (const auto& c : parentless)
    if (root && !roots.count(c.get())) c->set_note_collection(root);
  // Adding a node to the source's collections or notes is setting the node's source.
  for (const auto& c : NoteCollection::where("collection_source").eq(nullptr).array())
    c->set_to_one("collection_source", source);
  for (const auto& n : Note::where("collection_source").eq(nullptr).array())
    n->set_to_one("collection_source", source);
  // The save must come before the settings are removed: if the process stopped in between in the
  // other order, the bookmark would be lost with no source saved for it.
  Database::save_now();

  RoridUrov::NSUserDefaults::remove("note_folder");
  RoridUrov::NSUserDefaults::remove("current_version");
  pf::UserDefaults::standard()->synchronize();

  for (const auto& n : Note::array()) {
    const std::string ext = n->file_ext().value_or("");
    // An extension "md" becomes ".md", while ".md" is left alone, so a second pass adds no second
    // dot. Testing for empty first keeps front() from being called on an empty string.
    if (ext.empty() || ext.front() != '.') n->set_file_ext("." + ext);
  }
}
