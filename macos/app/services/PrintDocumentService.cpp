/*
 * Prepares the item's page before the user is asked anything, then leaves the output itself to the
 * print panel's callback. The shared print information links one job to the next: `execute` sets
 * its margins, the callback copies a few of the confirmed job's settings into it, and it is stored
 * before the job runs. The job's disposition then decides between PDF bytes written to a path and
 * a print on paper.
 */
#include "macos/app/services/PrintDocumentService.h"

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/services/ExportSupport.h"
#include "macos/app/views/NoteLegacyWebView.h"
#include "platform/appkit/BusyCursor.h"
#include "platform/appkit/Panels.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace pw = platform::web;
using Concerns::NodePtr;

namespace {

// What a user expects the next print to start from; the rest was for this job.
void keep_for_next_print(pf::PrintInfo& shared_info, const pf::PrintInfo& job) {
  auto& shared = shared_info.settings();
  const auto& chosen = job.settings();
  shared.paper_name = chosen.paper_name;
  shared.paper_size = chosen.paper_size;
  shared.orientation = chosen.orientation;
  // Each kind of job updates only its own memory: a print into a file leaves the remembered
  // printer alone, and a print on paper leaves the remembered file path alone.
  if (chosen.job_disposition == pf::PrintInfo::kSaveJob) {
    // The folder of the file is where the next print into a file starts.
    if (const pf::Value* path = chosen.job_settings.find(pf::PrintInfo::kSavePath))
      shared.job_settings.set(pf::PrintInfo::kSavePath, *path);
  } else {
    shared.printer_name = chosen.printer_name;
  }
}

// Prints the page with the job's print information: into its file as PDF, or on its printer.
void run_job(const NodePtr& item, NoteLegacyWebView& view, const pf::PrintInfo& job) {
  const auto& s = job.settings();
  if (s.job_disposition == pf::PrintInfo::kSaveJob) {
    const pf::Value* path = s.job_settings.find(pf::PrintInfo::kSavePath);
    // The path is checked before any rendering, so a missing, non-text or empty one ends the job
    // with an alert and no PDF is made.
    if (!path || !path->is_string() || path->as_string().empty()) {
      ExportSupport::report_print_failure(item, "No file was given to print into.");
      return;
    }
    pw::PageOutput pdf;
    {
      // The inner scope ends the busy pointer before the file is written or an alert opens.
      ak::BusyCursor busy;
      pdf = view.pdf_data(job);
    }
    if (pdf.ok)
      ExportSupport::write_export(path->as_string(), pdf.bytes);
    else
      ExportSupport::report_export_failure(path->as_string(), pdf.error);
    return;
  }
  pw::PageOutput printed;
  {
    ak::BusyCursor busy;
    printed = view.print(job);
  }
  if (!printed.ok) ExportSupport::report_print_failure(item, printed.error);
}

}  // namespace

std::shared_ptr<pf::PrintInfo> PrintDocumentService::create_print_info() {
  auto info = pf::PrintInfo::shared();
  // `s` is a reference into the shared object, so the margins change for every holder of it and
  // not just for this print.
  auto& s = info->settings();
  s.top_margin = 25;
  s.bottom_margin = 25;
  s.left_margin = 20;
  s.right_margin = 20;
  return info;
}

std::shared_ptr<pf::PrintInfo> PrintDocumentService::execute() {
  if (!export_note_) return nullptr;
  auto info = create_print_info();
  std::string reason;
  std::shared_ptr<NoteLegacyWebView> view;
  {
    ak::BusyCursor busy;
    view = ExportSupport::load_page(export_note_, info->oriented_paper_size(),
                                    ExportSupport::PageUse::Paper, reason);
  }
  // No view means the page could not be made ready, and `reason` says why. The settings are stored
  // here as well, since the panel's callback will not run on this path.
  if (!view) {
    Preferences::set_print_settings(info);
    ExportSupport::report_print_failure(export_note_, reason);
    return info;
  }
  // The callback may run after `execute` has returned, so it captures the item, the view and the
  // print information by value and needs nothing from the service. A null job is a cancelled
  // panel: the settings are still stored, but nothing is copied or printed.
  ak::PrintPanel::run(info, export_note_->name().value_or(""),
                      [item = export_note_, view, info](std::shared_ptr<pf::PrintInfo> job) {
                        if (job) keep_for_next_print(*info, *job);
                        Preferences::set_print_settings(info);
                        if (job) run_job(item, *view, *job);
                      });
  return info;
}
