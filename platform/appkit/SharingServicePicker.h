#pragma once
// Sharing: a picker offers the services that can take some items, as a menu under the control
// that opened it, and runs the one chosen. This desktop has two services:
//
// - E-mail: a new message in the user's mail program through `xdg-email`, with a file attached
//   or a text as its body. The program is started with an argument list, never through a shell,
//   so names and texts arrive exactly as they are.
// - Copy: a file's URL, or a text as rich text (HTML) and plain text, on the clipboard.
//
// Before a service acts, the picker asks its delegate for the service's delegate; the service
// then asks that delegate for the window the share comes from and tells it that the items are
// about to be shared, and the delegate may still stop the share (a file that could not be
// prepared).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/foundation/AttributedString.h"

namespace platform::appkit {

class View;
class Window;

// One thing to share: a file, by its absolute path, or a text with its attributes.
struct SharingItem {
  enum class Kind { File, Text };
  Kind kind = Kind::Text;
  std::string path;
  platform::foundation::AttributedString text;

  static SharingItem file(std::string path) {
    SharingItem item;
    item.kind = Kind::File;
    item.path = std::move(path);
    return item;
  }
  static SharingItem attributed_text(platform::foundation::AttributedString text) {
    SharingItem item;
    item.kind = Kind::Text;
    item.text = std::move(text);
    return item;
  }
  // The file's URL ("file:///…", escaped as a URL needs); empty for a text.
  std::string file_url() const;
  // The text as HTML: its characters escaped, links and colours kept.
  std::string html() const;
};

class SharingService;

class SharingServiceDelegate {
 public:
  virtual ~SharingServiceDelegate() = default;
  // The window the service's interface belongs to (null: none).
  virtual Window* sharing_service_source_window(SharingService& /*service*/,
                                                const std::vector<SharingItem>& /*items*/) {
    return nullptr;
  }
  // The items are about to be shared: last chance to prepare them. False stops the share.
  virtual bool sharing_service_will_share_items(SharingService& /*service*/,
                                                const std::vector<SharingItem>& /*items*/) {
    return true;
  }
  // The service could not hand the items on: its program did not start (told at once), or it
  // ended with a failure, having taken nothing (told later, on the main thread).
  virtual void sharing_service_did_fail(SharingService& /*service*/,
                                        const std::string& /*reason*/) {}
};

class SharingService {
 public:
  enum class Kind { Email, Copy };
  explicit SharingService(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  // "E-mail" or "Copy".
  std::string title() const;

  // The services that can take the items, in the order the picker lists them; none for none.
  static std::vector<std::shared_ptr<SharingService>> sharing_services_for_items(
      const std::vector<SharingItem>& items);

  // Held weakly by the caller's promise: the delegate outlives the share.
  SharingServiceDelegate* delegate() const { return delegate_; }
  void set_delegate(SharingServiceDelegate* delegate) { delegate_ = delegate; }
  // The window the delegate named for the last share (null: none).
  Window* source_window() const { return source_window_; }

  // Shares the items: the delegate names the window and may stop the share, then the service
  // acts. Answers whether the items were handed on.
  bool perform_with_items(const std::vector<SharingItem>& items);

  // The program the e-mail service starts ("xdg-email"); tests point it elsewhere.
  static std::string& email_program();
  // The argument list the e-mail service passes for the items.
  static std::vector<std::string> email_arguments(const std::vector<SharingItem>& items);

 private:
  bool send_email(const std::vector<SharingItem>& items);
  void copy(const std::vector<SharingItem>& items);

  Kind kind_;
  SharingServiceDelegate* delegate_ = nullptr;
  Window* source_window_ = nullptr;
};

class SharingServicePicker;

class SharingServicePickerDelegate {
 public:
  virtual ~SharingServicePickerDelegate() = default;
  // The delegate of the service the user chose (null: the service has none).
  virtual SharingServiceDelegate* sharing_service_picker_delegate_for_service(
      SharingServicePicker& picker, SharingService& service) = 0;
};

class SharingServicePicker {
 public:
  explicit SharingServicePicker(std::vector<SharingItem> items) : items_(std::move(items)) {}
  const std::vector<SharingItem>& items() const { return items_; }
  SharingServicePickerDelegate* delegate() const { return delegate_; }
  void set_delegate(SharingServicePickerDelegate* delegate) { delegate_ = delegate; }

  // The services offered for the items (none for no items).
  const std::vector<std::shared_ptr<SharingService>>& services();
  // Opens the menu of services at the edge of the rectangle of the view and runs the chosen one
  // (see `choose`); answers it, or null when nothing was chosen or there is nothing to offer.
  std::shared_ptr<SharingService> show_relative_to_rect(const Rect& rect, View* view,
                                                        RectEdge edge);
  // Runs the service as a choice in the menu does: the picker's delegate names the service's
  // delegate, then the service shares the items. Answers whether the items were handed on.
  bool choose(SharingService& service);

 private:
  std::vector<SharingItem> items_;
  std::vector<std::shared_ptr<SharingService>> services_;
  bool services_made_ = false;
  SharingServicePickerDelegate* delegate_ = nullptr;
};

}  // namespace platform::appkit
