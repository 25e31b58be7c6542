#pragma once
// What a controller that opens the sharing picker (the main controller from the toolbar's Share
// button, the window controller from the main touch bar) does for the chosen service: it becomes
// the service's delegate, names the window the service belongs to, and writes the shown item's
// page into its share file just before the service takes it. A page that cannot be written stops
// the share with an alert: the service never gets an empty file.

#include <string>
#include <vector>

#include "platform/appkit/SharingServicePicker.h"

namespace platform::appkit {
class Window;
}  // namespace platform::appkit

class SharingServiceDelegate : public platform::appkit::SharingServicePickerDelegate,
                               public platform::appkit::SharingServiceDelegate {
 public:
  // The controller itself.
  platform::appkit::SharingServiceDelegate* sharing_service_picker_delegate_for_service(
      platform::appkit::SharingServicePicker& picker,
      platform::appkit::SharingService& service) override;
  platform::appkit::Window* sharing_service_source_window(
      platform::appkit::SharingService& service,
      const std::vector<platform::appkit::SharingItem>& items) override;
  // A file (the first item) gets the shown item's page; a text is shared as it is.
  bool sharing_service_will_share_items(
      platform::appkit::SharingService& service,
      const std::vector<platform::appkit::SharingItem>& items) override;
  void sharing_service_did_fail(platform::appkit::SharingService& service,
                                const std::string& reason) override;

  // What the content area offers to share now (see `ContentSplitController::sharing_items`);
  // nothing without a window.
  static std::vector<platform::appkit::SharingItem> content_to_share();

 protected:
  // The window of the including controller: a window controller's own, else its view's.
  virtual platform::appkit::Window* sharing_window() const = 0;
};
