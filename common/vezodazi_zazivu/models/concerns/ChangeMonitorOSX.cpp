#include "common/vezodazi_zazivu/models/concerns/ChangeMonitorOSX.h"

namespace Concerns {

void ChangeMonitorOSX::enable_file_monitoring(bool enable) {
  auto folder = enable ? monitored_folder_url() : std::nullopt;
  pending_.clear();
  watched_folder_ = std::move(folder);
}

void ChangeMonitorOSX::disable_file_monitoring() {
  watched_folder_.reset();
  pending_.clear();
}

}  // namespace Concerns
