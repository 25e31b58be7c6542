#pragma once
// What a library source keeps for watching its folder: the folder being watched and the queue of
// refresh operations waiting to be applied. This is the least the library model needs: it
// records when a source starts and stops watching; the event stream itself and the handling of
// its events are added with the change monitor.

#include <functional>
#include <optional>
#include <vector>

#include "platform/foundation/Url.h"

namespace Concerns {

class ChangeMonitorOSX {
 public:
  virtual ~ChangeMonitorOSX() = default;

  // With `enable` false, or without a folder, the watch is dropped; otherwise the folder is
  // watched (again) with an empty queue.
  void enable_file_monitoring(bool enable);
  // Stops the watch and empties the queue.
  void disable_file_monitoring();

  bool is_file_monitoring() const { return watched_folder_.has_value(); }
  const std::optional<platform::foundation::Url>& watched_folder() const { return watched_folder_; }
  std::vector<std::function<void()>>& pending_operations() { return pending_; }

 protected:
  // The folder to watch.
  virtual std::optional<platform::foundation::Url> monitored_folder_url() = 0;

 private:
  std::optional<platform::foundation::Url> watched_folder_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace Concerns
