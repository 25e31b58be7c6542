/*
 * Serves as the delegate of whichever service the picker offers, and fills the share file at the
 * last moment. The picker is handed this same object, which then names the source window, writes
 * the page when the items are about to go, and reports a failure. The page comes from the preview
 * reached through the application delegate, not from the items, which supply just the path to
 * write to.
 */
#include "macos/app/delegates/SharingServiceDelegate.h"

#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/ContentSplitController.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/controllers/PreviewChild.h"
#include "macos/app/controllers/PreviewController.h"
#include "macos/app/helpers/DesktopOpening.h"
#include "platform/appkit/BusyCursor.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/Url.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

namespace {

void alert(const std::string& message, const std::string& informative) {
  pf::AlertRequest request;
  request.message = message;
  request.informative = informative;
  pf::Alerts::run(request);
}

}  // namespace

ak::SharingServiceDelegate* SharingServiceDelegate::sharing_service_picker_delegate_for_service(
    ak::SharingServicePicker&, ak::SharingService&) {
  return this;
}

ak::Window* SharingServiceDelegate::sharing_service_source_window(
    ak::SharingService&, const std::vector<ak::SharingItem>&) {
  return sharing_window();
}

// Only the first item is looked at: an empty list or a first item that is not a file goes through
// untouched. Any missing link between the application delegate and the current preview leaves
// `written` false, so the share is refused with the alert.
bool SharingServiceDelegate::sharing_service_will_share_items(
    ak::SharingService&, const std::vector<ak::SharingItem>& items) {
  if (items.empty()) return true;
  const ak::SharingItem& first = items.front();
  if (first.kind != ak::SharingItem::Kind::File) return true;
  auto* delegate = App::delegate();
  auto* main = delegate ? delegate->main_controller() : nullptr;
  const auto& content = main ? main->content_controller() : nullptr;
  const auto& preview = content ? content->preview_controller() : nullptr;
  const auto& child = preview ? preview->current_controller() : nullptr;
  bool written = false;
  if (child) {
    // The page is made and written on the main thread, as an export's is: the pointer says so.
    const ak::BusyCursor busy;
    // The busy cursor lives until the end of this block, so it is gone before the alert below can
    // run.
    written = child->generate_html_temp_file(pf::Url::file_url(first.path));
  }
  if (written) return true;
  alert("The page cannot be shared",
        "It could not be written to \u201C" + first.path + "\u201D, so nothing was sent.");
  return false;
}

void SharingServiceDelegate::sharing_service_did_fail(ak::SharingService& service,
                                                      const std::string& reason) {
  // A failed mail goes through the desktop helper, and other services name themselves in the
  // alert.
  if (service.kind() == ak::SharingService::Kind::Email)
    DesktopOpening::nothing_answered("No mail program could send the message", reason);
  else
    alert(service.title() + " failed", reason);
}

std::vector<ak::SharingItem> SharingServiceDelegate::content_to_share() {
  auto* delegate = App::delegate();
  auto* main = delegate ? delegate->main_controller() : nullptr;
  if (!main || !main->content_controller()) return {};
  return main->content_controller()->sharing_items();
}
