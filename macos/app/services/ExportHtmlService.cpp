#include "macos/app/services/ExportHtmlService.h"

#include "common/vezodazi_zazivu/helpers/NodePages.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/services/ExportSupport.h"
#include "platform/appkit/Panels.h"

namespace ak = platform::appkit;

void ExportHtmlService::execute() {
  auto panel = ak::SavePanel::save_panel();
  panel->set_name_field_string_value(export_note_ ? export_note_->name().value_or("") : "");
  panel->set_allowed_file_types({"html"});
  if (auto* delegate = App::delegate()) delegate->set_operate_modally(true);
  panel->begin_sheet_modal_for_window(window_, [self = shared_from_this(), panel](int result) {
    if (auto* delegate = App::delegate()) delegate->set_operate_modally(false);
    if (result == ak::kOKButton && panel->url()) self->export_to(*panel->url());
  });
}

std::string ExportHtmlService::page() const {
  RenderOptions options{format_, true, {}};
  if (auto note = std::dynamic_pointer_cast<Note>(export_note_))
    return NodePages::build_html(export_note_, options);
  if (auto folder = std::dynamic_pointer_cast<NoteCollection>(export_note_))
    return NodePages::build_folder_page(folder, options);
  return NodePages::build_html(std::vector<Concerns::NodePtr>{}, options);
}

void ExportHtmlService::export_to(const std::string& path) {
  ExportSupport::write_export(path, page());
}
