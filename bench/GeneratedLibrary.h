// A generated library in a temporary home, for benchmarks of indexing: 10 top folders with 99
// sub-folders each (1,000 folders) and 10 short notes in every folder (10,000 notes). It is made
// once per run and kept to its end (the store and the application may still refer to it at exit),
// so its folder is removed by path when the run ends.
#pragma once

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/LibraryHome.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "libs/zoq/Zoq.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"

class GeneratedLibrary {
 public:
  static constexpr int kTopFolders = 10;
  static constexpr int kSubFolders = 99;  // per top folder
  static constexpr int kNotesPerFolder = 10;
  static constexpr int kFolders = kTopFolders * (1 + kSubFolders);
  static constexpr int kNotes = kFolders * kNotesPerFolder;

  static GeneratedLibrary& shared() {
    static GeneratedLibrary* made = [] {
      auto* library = new GeneratedLibrary;
      static const std::string home = library->home_.path();
      std::atexit([] { platform::foundation::FileOperations::remove(home); });
      return library;
    }();
    return *made;
  }

  const std::string& folder() const { return folder_; }
  // The temporary home the library lies in.
  std::string home() const { return home_.path(); }
  const std::vector<std::string>& note_paths() const { return note_paths_; }
  // The name of the store the last `new_source` made.
  const std::string& last_store() const { return last_store_; }

  // A new, empty store of its own with the library folder (or the folder given) added as a
  // source (its refresh not yet run).
  std::shared_ptr<CollectionSource> new_source(const std::string& folder = std::string()) {
    namespace pf = platform::foundation;
    ZOQ::ZOQObject::forget_all_for_testing();
    last_store_ = "bench-" + std::to_string(stores_++);
    Database::load_or_create(last_store_);
    return CollectionSource::create_item(
        pf::Dictionary{{"name", "Library"},
                       {"source_url", pf::Value(folder.empty() ? folder_ : folder)},
                       {"source_type", "folder"}});
  }

 private:
  GeneratedLibrary() : folder_(home_.path() + "/Library") {
    namespace pf = platform::foundation;
    auto add_notes = [this](const std::string& dir) {
      for (int n = 0; n < kNotesPerFolder; ++n) {
        std::string path = dir + "/Note " + std::to_string(n) + ".md";
        if (!pf::FileWriter::write_atomically(path, "# Note\n")) throw std::runtime_error(path);
        note_paths_.push_back(std::move(path));
      }
    };
    for (int t = 0; t < kTopFolders; ++t) {
      const std::string top = folder_ + "/Top " + std::to_string(t);
      pf::FileOperations::make_folders(top);
      add_notes(top);
      for (int s = 0; s < kSubFolders; ++s) {
        const std::string sub = top + "/Sub " + std::to_string(s);
        pf::FileOperations::make_folders(sub);
        add_notes(sub);
      }
    }
  }

  LibraryHome home_;
  std::string folder_;
  std::vector<std::string> note_paths_;
  std::string last_store_;
  int stores_ = 0;
};
