#pragma once
// The off-screen page of an item for printing and the PDF and web-archive exports: a window far
// off the screen, never shown, with a NoteLegacyWebView at a page width derived from the paper
// width; `execute` builds the item's page (a note's, or a folder's children's) on the calling
// (main) thread, loads it and waits until the load has ended and then until the page's
// mathematics is typeset (each at most the web layer's limit of a load wait): the typesetter works
// on after the load, and a page used before it is done shows the TeX source. How the waits ended
// is kept for the caller, which must not print or archive a page that failed, never finished or
// whose mathematics is not typeset. A page for paper (`set_for_paper`) shows a folder's tiles
// whole and no links to the application's commands; otherwise it is the page as built.
//
// The view that `execute` answers keeps its window: the window goes when the last copy of that
// pointer goes.

#include <memory>
#include <string>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "macos/app/views/NoteLegacyWebView.h"
#include "platform/foundation/Geometry.h"
#include "platform/web/WebView.h"

class GeneratePDFViewService {
 public:
  GeneratePDFViewService(Concerns::NodePtr export_note, platform::foundation::Size content_size)
      : export_note_(std::move(export_note)), content_size_(content_size) {}

  const Concerns::NodePtr& export_note() const { return export_note_; }
  void set_export_note(Concerns::NodePtr note) { export_note_ = std::move(note); }
  const platform::foundation::Size& content_size() const { return content_size_; }
  void set_content_size(platform::foundation::Size size) { content_size_ = size; }
  // Whether the page goes on paper (printing and the PDF export); false by default.
  void set_for_paper(bool for_paper) { for_paper_ = for_paper; }

  // Builds the page on the calling (main) thread and waits, the event loop running without user
  // input, until it is loaded and typeset or a wait's limit has passed. Always answers a view.
  std::shared_ptr<NoteLegacyWebView> execute();

  // How the last `execute` wait ended: finished, the page's main frame failed, or the limit
  // passed; and for a failure the engine's description.
  platform::web::LoadOutcome outcome() const { return outcome_; }
  // How the wait for the page's mathematics ended (after a load that finished).
  NoteLegacyWebView::MathOutcome math_outcome() const { return math_outcome_; }
  // Whether the page can be printed or archived: loaded, and its mathematics (if any) typeset.
  bool is_ready() const;
  const std::string& failure_description() const { return failure_description_; }
  // A sentence for the user on a page that is not ready ("The page of “Plan” …"); empty when
  // it is.
  std::string failure_reason() const;

  // The page size for a paper size: a width strictly between 500 and 800 becomes 800.
  static platform::foundation::Size page_size(platform::foundation::Size paper);

 private:
  std::shared_ptr<NoteLegacyWebView> create_hidden_view();

  Concerns::NodePtr export_note_;
  platform::foundation::Size content_size_;
  bool for_paper_ = false;
  platform::web::LoadOutcome outcome_ = platform::web::LoadOutcome::Finished;
  NoteLegacyWebView::MathOutcome math_outcome_ = NoteLegacyWebView::MathOutcome::None;
  std::string failure_description_;
};
