#include "common/vezodazi_zazivu/models/DocumentPackage.h"

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/StandardPaths.h"

namespace pf = platform::foundation;

std::optional<std::string> DocumentPackage::cache_folder() {
  std::lock_guard lock(mutex_);
  if (cache_folder_) return cache_folder_;
  const std::string identifier = App::identifier().value_or("com.tolvenhart.radodora");
  const std::string folder = Categories::appending_path_component(
      Categories::appending_path_component(pf::StandardPaths::caches(), identifier),
      "renderedCache");
  if (!FileSystem::mkdir_p(Categories::Location(folder))) return std::nullopt;
  cache_folder_ = folder;
  return cache_folder_;
}

void DocumentPackage::clear_cache() {
  std::lock_guard lock(mutex_);
  const std::string identifier = App::identifier().value_or("com.tolvenhart.radodora");
  const std::string folder = Categories::appending_path_component(
      Categories::appending_path_component(pf::StandardPaths::caches(), identifier),
      "renderedCache");
  FileSystem::remove_dir(Categories::Location(folder));
  cache_folder_.reset();
}

DocumentPackage* DocumentPackage::current() {
  auto* delegate = App::delegate();
  return delegate ? delegate->document_package() : nullptr;
}
