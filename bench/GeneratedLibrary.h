// A generated library in a temporary home, for benchmarks of indexing: top folders with 99
// sub-folders each and 10 short notes in every folder; 10 top folders make the usual library
// (1,000 folders, 10,000 notes), 100 the large one (10,000 folders, 100,000 notes). Each size is
// made once per run and kept to its end (the store and the application may still refer to it at
// exit), so its folder is removed by path when the run ends. A library can also be opened over a
// folder made by another process (`over`), which it leaves in place.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/LibraryHome.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "libs/zoq/Zoq.h"
#include "platform/foundation/FileOperations.h"

class GeneratedLibrary {
 public:
  static constexpr int kSubFolders = 99;  // per top folder
  static constexpr int kNotesPerFolder = 10;
  static constexpr int kUsualTopFolders = 10;
  static constexpr int kLargeTopFolders = 100;

  static GeneratedLibrary& shared(int top_folders = kUsualTopFolders) {
    static std::map<int, GeneratedLibrary*> made;
    auto& library = made[top_folders];
    if (!library) {
      library = new GeneratedLibrary(top_folders);
      static std::vector<std::string> homes;
      if (homes.empty())
        std::atexit([] {
          for (const auto& home : homes)
            platform::foundation::FileOperations::remove(home);
        });
      homes.push_back(library->home_.path());
      library->generate();
    }
    return *library;
  }

  // A library over a folder generated before with `top_folders`, in a home of its own.
  static std::unique_ptr<GeneratedLibrary> over(const std::string& folder, int top_folders) {
    auto library = std::unique_ptr<GeneratedLibrary>(new GeneratedLibrary(top_folders));
    library->folder_ = folder;
    return library;
  }

  int folders() const { return top_folders_ * (1 + kSubFolders); }
  int notes() const { return folders() * kNotesPerFolder; }
  // Every node of the index after a refresh: the notes, the folders and the root folder.
  int nodes() const { return notes() + folders() + 1; }

  const std::string& folder() const { return folder_; }
  // The temporary home the library lies in.
  const std::string& home() const { return home_.path(); }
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
  explicit GeneratedLibrary(int top_folders)
      : top_folders_(top_folders), folder_(home_.path() + "/Library") {}

  void generate() {
    namespace pf = platform::foundation;
    // Plain writes: the benchmarks read the files, nothing needs them on the disk itself.
    auto add_notes = [this](const std::string& dir) {
      for (int n = 0; n < kNotesPerFolder; ++n) {
        std::string path = dir + "/Note " + std::to_string(n) + ".md";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, "# Note\n", 7) != 7) throw std::runtime_error(path);
        ::close(fd);
        note_paths_.push_back(std::move(path));
      }
    };
    for (int t = 0; t < top_folders_; ++t) {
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

  int top_folders_;
  LibraryHome home_;
  std::string folder_;
  std::vector<std::string> note_paths_;
  std::string last_store_;
  int stores_ = 0;
};
