#include "common/vezodazi_zazivu/services/FolderRefreshService.h"

#include <algorithm>
#include <unordered_set>

#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/helpers/FileExtensions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Text.h"

namespace pf = platform::foundation;
using Concerns::NodePtr;
using Concerns::NoteFilesystem;

namespace {

void left_out(const std::string& path, const char* why) {
  Categories::log("FolderRefreshService: " + path + " is not taken into the library: " + why);
}

}  // namespace

std::vector<std::shared_ptr<Note>> FolderRefreshService::refresh(
    const std::shared_ptr<NoteCollection>& folder, std::optional<int64_t> depth) {
  aliases_.clear();
  if (!folder) return {};
  scan(folder, depth);
  Database::save_now();
  bool linked = false;
  for (const auto& alias : aliases_) {
    const auto real = alias->real_path();
    if (!real) continue;
    const auto found = CollectionSource::find_node_by_path_in_library(Categories::Location(*real));
    if (auto target = std::dynamic_pointer_cast<Note>(found.node); target && target != alias) {
      alias->set_alias_of(target);
      linked = true;
    }
  }
  if (linked) Database::save_now();
  return aliases_;
}

void FolderRefreshService::scan(const std::shared_ptr<NoteCollection>& folder,
                                std::optional<int64_t> depth) {
  const auto path = folder->absolute_path();
  if (!path) return;

  // Children whose file or folder is gone leave the index.
  for (const auto& child : folder->children()) {
    const auto child_path = child->absolute_path();
    const bool there =
        child_path && (child->is_note() ? pf::FileOperations::item_exists(*child_path)
                                        : pf::FileOperations::is_folder(*child_path));
    if (!there) child->destroy();
  }

  if (!depth || *depth > 0) {
    const std::optional<int64_t> below = depth ? std::optional<int64_t>(*depth - 1) : std::nullopt;
    for (const auto& sub : folder->note_collections().array())
      scan(sub, below);
  }

  auto names = pf::FileOperations::list_folder(*path);
  if (!names) return;
  std::vector<std::pair<std::string, std::string>> sorted;  // lower-case form, name
  for (auto& n : *names)
    sorted.emplace_back(pf::text::downcase(n), std::move(n));
  std::sort(sorted.begin(), sorted.end());

  std::unordered_set<std::string> known;
  for (const auto& child : folder->children())
    known.insert(child->filename());
  const auto source = folder->collection_source();
  const auto source_folder = source ? source->collection_folder_path() : std::nullopt;

  for (const auto& [lower, name] : sorted) {
    if (known.count(name)) continue;
    const std::string full = Categories::appending_path_component(*path, name);
    if (!FileExtensions::is_allowed(full, source_folder)) continue;
    if (NoteFilesystem::replace_filename_invalid_chars(name) != name) {
      left_out(full, "its name holds a character a library name cannot");
      continue;
    }
    const bool is_link = pf::FileOperations::is_symbolic_link(full);
    if (!is_link && pf::FileOperations::is_folder(full)) {
      if (!NoteCollection::is_name_unique(folder, name, std::nullopt)) {
        left_out(full, "another item of that name in other letter case is in the library");
        continue;
      }
      auto collection = NoteCollection::create_item(
          pf::Dictionary{{"name", pf::Value(name)}, {"parent", pf::Value(folder)}});
      scan(collection, std::nullopt);
      continue;
    }
    const std::string extension = Categories::path_extension(name);
    if (extension.empty() || !FileExtensions::is_supported_extension("." + extension)) continue;
    const std::string base = Categories::deleting_path_extension(name);
    if (!NoteFilesystem::is_acceptable_filename(base) ||
        !Note::is_name_unique(folder, base, "." + extension)) {
      left_out(full, "another item of that name in other letter case is in the library");
      continue;
    }
    auto note = Note::create_item(pf::Dictionary{{"name", pf::Value(base)},
                                                 {"file_ext", pf::Value("." + extension)},
                                                 {"parent", pf::Value(folder)},
                                                 {"is_alias", is_link},
                                                 {"dont_create_file", true}});
    if (is_link) aliases_.push_back(note);
  }
}
