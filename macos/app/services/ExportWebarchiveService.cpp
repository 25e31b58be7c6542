#include "macos/app/services/ExportWebarchiveService.h"

#include "libs/kamuvet/core/App.h"
#include "macos/app/services/ExportSupport.h"
#include "macos/app/views/NoteLegacyWebView.h"
#include "platform/appkit/Panels.h"
#include "platform/foundation/PrintInfo.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

void ExportWebarchiveService::execute() {
  auto panel = ak::SavePanel::save_panel();
  panel->set_name_field_string_value(export_note_ ? export_note_->name().value_or("") : "");
  panel->set_allowed_file_types({"mhtml"});
  if (auto* delegate = App::delegate()) delegate->set_operate_modally(true);
  panel->begin_sheet_modal_for_window(window_, [self = shared_from_this(), panel](int result) {
    if (auto* delegate = App::delegate()) delegate->set_operate_modally(false);
    if (result == ak::kOKButton && panel->url()) self->export_to(*panel->url());
  });
}

bool ExportWebarchiveService::export_to(const std::string& path) {
  std::string reason;
  auto view = ExportSupport::load_page(export_note_, pf::PrintInfo::shared()->oriented_paper_size(),
                                       reason);
  if (!view) {
    ExportSupport::report_export_failure(path, reason);
    return false;
  }
  const auto archive = view->web_archive();
  if (!archive.ok) {
    ExportSupport::report_export_failure(path, archive.error);
    return false;
  }
  return ExportSupport::write_export(path, archive.bytes);
}
