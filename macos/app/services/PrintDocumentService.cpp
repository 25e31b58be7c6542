#include "macos/app/services/PrintDocumentService.h"

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/services/ExportSupport.h"
#include "macos/app/services/GeneratePDFViewService.h"
#include "macos/app/views/NoteLegacyWebView.h"
#include "platform/appkit/Panels.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Progress.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace pw = platform::web;
using Concerns::NodePtr;

namespace {

std::string quoted(const std::string& text) {
  return "\u201c" + text + "\u201d";
}

// One print command, from the dialog to the page printed. The dialog opens at once and the page
// is made meanwhile; a job confirmed before its page is ready waits under a progress indication,
// which also stays while the page is printed. The job keeps itself alive until it has ended.
class PrintJob : public std::enable_shared_from_this<PrintJob> {
 public:
  PrintJob(NodePtr item, std::shared_ptr<pf::PrintInfo> info)
      : item_(std::move(item)),
        name_(item_ ? item_->name().value_or("") : std::string()),
        info_(std::move(info)),
        page_(item_, info_->oriented_paper_size()) {}

  void start() {
    self_ = shared_from_this();
    std::weak_ptr<PrintJob> weak = self_;
    ak::PrintPanel::run(info_, name_, [weak](std::shared_ptr<pf::PrintInfo> job) {
      if (auto self = weak.lock()) self->answered(std::move(job));
    });
    // After the dialog, so that nothing the page needs first stands before it.
    if (ended_) return;
    page_.set_stage_observer([this](GeneratePDFViewService::Stage) { show_stage(); });
    page_.execute_in_background(
        [this](std::shared_ptr<NoteLegacyWebView> view) { page_ended(std::move(view)); });
  }

 private:
  void answered(std::shared_ptr<pf::PrintInfo> job) {
    if (job) {
      // What a user expects the next print to start from; the rest was for this job.
      auto& shared = info_->settings();
      const auto& chosen = job->settings();
      shared.paper_name = chosen.paper_name;
      shared.paper_size = chosen.paper_size;
      shared.orientation = chosen.orientation;
      if (chosen.job_disposition == pf::PrintInfo::kSaveJob) {
        // The folder of the file is where the next print into a file starts.
        if (const pf::Value* path = chosen.job_settings.find(pf::PrintInfo::kSavePath))
          shared.job_settings.set(pf::PrintInfo::kSavePath, *path);
      } else {
        shared.printer_name = chosen.printer_name;
      }
    }
    Preferences::set_print_settings(info_);
    if (!job) return end();
    job_ = std::move(job);
    if (view_) return print();
    if (failure_) {
      ExportSupport::report_print_failure(item_, *failure_);
      return end();
    }
    show_progress(stage_message());
  }

  void page_ended(std::shared_ptr<NoteLegacyWebView> view) {
    if (page_.is_ready())
      view_ = std::move(view);
    else
      failure_ = page_.failure_reason();
    if (!job_) return;  // the dialog is still up
    if (view_) return print();
    // The alert comes after the indication has gone.
    close_progress();
    ExportSupport::report_print_failure(item_, *failure_);
    end();
  }

  std::string stage_message() const {
    if (page_.stage() == GeneratePDFViewService::Stage::Typesetting)
      return "Typesetting the mathematics on the page of " + quoted(name_) + " for printing\u2026";
    return "Preparing the page of " + quoted(name_) + " for printing\u2026";
  }

  // While the page is made; once it is, the stage stays at its end.
  void show_stage() {
    if (progress_ && page_.stage() != GeneratePDFViewService::Stage::Ended)
      progress_->set_message(stage_message());
  }

  // Into the file the dialog chose, as PDF, or on its printer.
  void print() {
    const auto& s = job_->settings();
    std::weak_ptr<PrintJob> weak = weak_from_this();
    if (s.job_disposition == pf::PrintInfo::kSaveJob) {
      const pf::Value* path = s.job_settings.find(pf::PrintInfo::kSavePath);
      if (!path || !path->is_string() || path->as_string().empty()) {
        ExportSupport::report_print_failure(item_, "No file was given to print into.");
        return end();
      }
      const std::string file = path->as_string();
      show_output("Printing " + quoted(name_) + " into " + quoted(ExportSupport::file_name(file)) + "\u2026",
                  true);
      view_->request_pdf_data(*job_, [weak, file](pw::PageOutput pdf) {
        auto self = weak.lock();
        if (!self || self->ended_) return;
        // The alerts come after the indication has gone.
        self->close_progress();
        if (pdf.ok)
          ExportSupport::write_export(file, pdf.bytes);
        else
          ExportSupport::report_export_failure(file, pdf.error);
        self->end();
      });
      return;
    }
    // Once the engine has the page, the job cannot be called back.
    show_output("Sending " + quoted(name_) + " to the printer\u2026", false);
    view_->request_print(*job_, [weak](pw::PageOutput printed) {
      auto self = weak.lock();
      if (!self || self->ended_) return;
      self->close_progress();
      if (!printed.ok) ExportSupport::report_print_failure(self->item_, printed.error);
      self->end();
    });
  }

  // The job's progress indication, shown with the message unless it is up already; cancelling it
  // ends the job.
  void show_progress(const std::string& message) {
    if (progress_) return;
    progress_ = pf::ProgressIndication::show("Print", message, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->end();
    });
  }

  void show_output(const std::string& message, bool cancellable) {
    show_progress(message);
    progress_->set_message(message);
    progress_->set_cancellable(cancellable);
  }

  void close_progress() {
    if (progress_) progress_->close();
  }

  // Nothing more is printed: the page goes, and the job once the call that ends it is over.
  void end() {
    if (ended_) return;
    ended_ = true;
    close_progress();
    page_.cancel();
    view_.reset();
    pf::DispatchQueue::main()->async([self = std::move(self_)] {});
  }

  NodePtr item_;
  std::string name_;
  std::shared_ptr<pf::PrintInfo> info_;
  GeneratePDFViewService page_;
  std::shared_ptr<PrintJob> self_;
  std::shared_ptr<pf::PrintInfo> job_;  // the dialog's confirmed job; none while it is up
  std::shared_ptr<NoteLegacyWebView> view_;
  std::optional<std::string> failure_;
  std::shared_ptr<pf::ProgressIndication> progress_;
  bool ended_ = false;
};

}  // namespace

std::shared_ptr<pf::PrintInfo> PrintDocumentService::create_print_info() {
  auto info = pf::PrintInfo::shared();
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
  std::make_shared<PrintJob>(export_note_, info)->start();
  return info;
}
