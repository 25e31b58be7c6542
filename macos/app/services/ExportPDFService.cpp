/*
 * Exports a PDF in two stages joined by one info object: the panel fills in the file, paper and
 * orientation, then the export derives a print job from them, has an off-screen page produce the
 * bytes and gives those to the shared writer. The info is shared with the callback, so it outlives
 * the call that showed the panel.
 */
#include "macos/app/services/ExportPDFService.h"

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/services/ExportSupport.h"
#include "macos/app/views/NoteLegacyWebView.h"
#include "platform/appkit/BusyCursor.h"
#include "platform/appkit/Panels.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

void ExportPDFService::execute() {
  auto info = std::make_shared<ak::PDFInfo>();
  if (auto size = Preferences::export_pdf_papersize()) info->set_paper_size(*size);
  // The stored number 1 means landscape and any other portrait. The export stores the enum value
  // by a cast, so the choice survives a round trip only while Landscape has the value 1.
  if (auto orientation = Preferences::export_pdf_orientation())
    info->set_orientation(*orientation == 1 ? pf::PrintInfo::Orientation::Landscape
                                            : pf::PrintInfo::Orientation::Portrait);
  auto panel = ak::PDFPanel::panel();
  panel->set_default_file_name(export_note_ ? export_note_->name().value_or("") : "");
  panel->set_options(ak::PDFPanel::kShowsPaperSize | ak::PDFPanel::kShowsOrientation);
  if (auto* delegate = App::delegate()) delegate->set_operate_modally(true);
  // The panel's result code is ignored: the export goes by whether the info has a file, and
  // returns at once when it has none.
  panel->begin_sheet_with_pdf_info(info, window_, [self = shared_from_this(), info](int) {
    if (auto* delegate = App::delegate()) delegate->set_operate_modally(false);
    self->export_pdf(*info);
  });
}

std::shared_ptr<pf::PrintInfo> ExportPDFService::create_print_info(const ak::PDFInfo& info) {
  // The settings below are changed on this copy, so margins and paper do not leak into other print
  // jobs.
  auto job = pf::PrintInfo::shared()->copy();
  auto& s = job->settings();
  s.top_margin = 25;
  s.bottom_margin = 25;
  s.left_margin = 20;
  s.right_margin = 20;
  s.orientation = info.orientation();
  if (!(s.paper_size == info.paper_size())) {
    // Another paper than the shared one's: its size says which.
    s.paper_name.clear();
    s.paper_size = info.paper_size();
  }
  s.job_disposition = pf::PrintInfo::kSaveJob;
  s.job_settings.set(pf::PrintInfo::kSavePath, pf::Value(info.url().value_or("")));
  return job;
}

bool ExportPDFService::export_pdf(const ak::PDFInfo& info) {
  if (!info.url()) return false;
  const std::string path = *info.url();
  auto job = create_print_info(info);
  // One struct carries both kinds of failure: the page load writes its reason into the error
  // field, while a loaded page replaces the whole struct with its own result.
  platform::web::PageOutput pdf;
  {
    ak::BusyCursor busy;
    if (auto view = ExportSupport::load_page(export_note_, info.oriented_paper_size(),
                                             ExportSupport::PageUse::Paper, pdf.error))
      pdf = view->pdf_data(*job);
  }
  bool written = false;
  if (pdf.ok)
    written = ExportSupport::write_export(path, pdf.bytes);
  else
    ExportSupport::report_export_failure(path, pdf.error);
  // The choice is remembered even when the page or the write failed, so the next attempt starts
  // from the same paper.
  Preferences::set_export_pdf_papersize(info.paper_size());
  Preferences::set_export_pdf_orientation(static_cast<int64_t>(info.orientation()));
  return written;
}
