/*
 * Provides the steps that the export services string together: asking for a file, loading a page
 * off screen, writing the bytes and reporting failure. Loading only hands its reason back, so the
 * caller must report it, whereas writing shows its own alert and the caller must not show a second
 * one.
 */
#include "macos/app/services/ExportSupport.h"

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/services/GeneratePDFViewService.h"
#include "macos/app/views/NoteLegacyWebView.h"
#include "platform/appkit/Panels.h"

namespace ExportSupport {

namespace {

// Without an application delegate the message is dropped silently.
void show(const std::string& message, const std::string& informative) {
  if (auto* delegate = App::delegate()) delegate->show_alert(message, informative);
}

}  // namespace

void run_save_panel(const Concerns::NodePtr& item, const platform::appkit::Window* window,
                    const std::string& file_type, std::function<void(const std::string&)> write) {
  namespace ak = platform::appkit;
  auto panel = ak::SavePanel::save_panel();
  panel->set_name_field_string_value(item ? item->name().value_or("") : "");
  panel->set_allowed_file_types({file_type});
  if (auto* delegate = App::delegate()) delegate->set_operate_modally(true);
  // The closure outlives this function, so it takes over the writer and holds the panel, whose
  // file it reads when the answer comes.
  panel->begin_sheet_modal_for_window(window, [panel, write = std::move(write)](int result) {
    // Modal operation ends before the writer runs and on Cancel too; otherwise the delegate would
    // stay modal after the sheet closed.
    if (auto* delegate = App::delegate()) delegate->set_operate_modally(false);
    if (result == ak::kOKButton && panel->url()) write(*panel->url());
  });
}

void report_export_failure(const std::string& path, const std::string& reason) {
  show("Could not export \u201c" + Categories::last_path_component(path) + "\u201d",
       reason + "\n\nNothing was written to " + path + ".");
}

void report_print_failure(const Concerns::NodePtr& item, const std::string& reason) {
  const std::string name = item ? item->name().value_or("") : std::string();
  show("Could not print \u201c" + name + "\u201d", reason);
}

bool write_export(const std::string& path, std::string_view bytes) {
  std::string error;
  // The error text is used only on failure, with a general sentence when the replacement gave
  // none.
  if (FileSystem::replace_file(path, bytes, &error)) return true;
  report_export_failure(path,
                        error.empty() ? std::string("The file could not be written.") : error);
  return false;
}

std::shared_ptr<NoteLegacyWebView> load_page(const Concerns::NodePtr& item,
                                             platform::foundation::Size paper, PageUse use,
                                             std::string& reason) {
  GeneratePDFViewService service(item, paper);
  service.set_for_paper(use == PageUse::Paper);
  auto view = service.execute();
  // A view that is not ready is dropped here, so callers cannot print or archive a partly loaded
  // page. The reason is left untouched on success.
  if (service.is_ready()) return view;
  reason = service.failure_reason();
  return nullptr;
}

}  // namespace ExportSupport
