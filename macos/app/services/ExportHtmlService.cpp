#include "macos/app/services/ExportHtmlService.h"

#include "common/vezodazi_zazivu/helpers/NodePages.h"
#include "macos/app/services/ExportSupport.h"

void ExportHtmlService::execute() {
  ExportSupport::run_save_panel(
      export_note_, window_, "html",
      [self = shared_from_this()](const std::string& path) { self->export_to(path); });
}

std::string ExportHtmlService::page() const {
  RenderOptions options{format_, true, {}};
  std::string page;
  if (auto note = std::dynamic_pointer_cast<Note>(export_note_))
    page = NodePages::build_html(export_note_, options);
  else if (auto folder = std::dynamic_pointer_cast<NoteCollection>(export_note_))
    page = NodePages::build_folder_page(folder, options);
  else
    page = NodePages::build_html(std::vector<Concerns::NodePtr>{}, options);
  // Read in another program: whole tiles, no links to the application's commands.
  return HtmlTemplate::standalone_page(std::move(page));
}

void ExportHtmlService::export_to(const std::string& path) {
  ExportSupport::write_export(path, page());
}
