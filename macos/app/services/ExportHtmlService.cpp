/*
 * Builds one HTML string from a note or folder and passes it to the shared export helpers, which
 * ask for the file and write it.
 */
#include "macos/app/services/ExportHtmlService.h"

#include "common/vezodazi_zazivu/helpers/NodePages.h"
#include "macos/app/services/ExportSupport.h"
#include "platform/appkit/BusyCursor.h"

void ExportHtmlService::execute() {
  // The callback's shared pointer keeps the service alive, so the service must already be owned by
  // a shared_ptr here.
  ExportSupport::run_save_panel(
      export_note_, window_, "html",
      [self = shared_from_this()](const std::string& path) { self->export_to(path); });
}

std::string ExportHtmlService::page() const {
  RenderOptions options{format_, true, {}};
  if (std::dynamic_pointer_cast<Note>(export_note_))
    return NodePages::build_html(export_note_, options);
  if (auto folder = std::dynamic_pointer_cast<NoteCollection>(export_note_))
    return NodePages::build_folder_page(folder, options);
  // An item that is neither kind, or null, gives a page built from an empty list.
  return NodePages::build_html(std::vector<Concerns::NodePtr>{}, options);
}

void ExportHtmlService::export_to(const std::string& path) {
  std::string built;
  {
    platform::appkit::BusyCursor busy;
    built = page();
  }
  ExportSupport::write_export(path, built);
}
