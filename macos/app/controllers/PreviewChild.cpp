#include "macos/app/controllers/PreviewChild.h"

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"

namespace pf = platform::foundation;

std::optional<pf::Url> PreviewChild::empty_shareable_file(const Concerns::NodePtr& node) {
  const auto path = node ? node->shareable_cache_filename() : std::nullopt;
  if (!path) return std::nullopt;
  // A placeholder that cannot be written shares nothing (the failure is logged by the write).
  if (!FileSystem::replace_file(*path, "")) return std::nullopt;
  return pf::Url::file_url(*path);
}

bool PreviewChild::write_page(const pf::Url& url, const std::string& page) {
  const auto path = Categories::to_path(url);
  return path && FileSystem::replace_file(*path, page);
}
