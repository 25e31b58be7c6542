#pragma once
// The off-screen page of an item for printing and the PDF and web-archive exports: a window far
// off the screen, never shown, with a NoteLegacyWebView at a page width derived from the paper
// width; `execute` builds and loads the item's page (a note's, or a folder's children's) and waits
// until the load has ended and then until the page's mathematics is typeset (each at most the web
// layer's limit of a load wait): the typesetter works on after the load, and a page used before
// it is done shows the TeX source. How the waits ended is kept for the caller, which must not
// print or archive a page that failed, never finished or whose mathematics is not typeset.
// `execute_in_background` does the same without holding the main thread: the page is built on a
// queue of its own and the waits are the event loop's, so the caller goes on (printing opens its
// dialog meanwhile) and is called back when the page is ready or has failed.
//
// The view that `execute` answers keeps its window: the window goes when the last copy of that
// pointer goes.

#include <functional>
#include <memory>
#include <string>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "macos/app/views/NoteLegacyWebView.h"
#include "platform/foundation/Geometry.h"
#include "platform/web/WebView.h"

class GeneratePDFViewService {
 public:
  GeneratePDFViewService(Concerns::NodePtr export_note, platform::foundation::Size content_size);

  const Concerns::NodePtr& export_note() const { return export_note_; }
  void set_export_note(Concerns::NodePtr note) { export_note_ = std::move(note); }
  const platform::foundation::Size& content_size() const { return content_size_; }
  void set_content_size(platform::foundation::Size size) { content_size_ = size; }

  GeneratePDFViewService(const GeneratePDFViewService&) = delete;
  GeneratePDFViewService& operator=(const GeneratePDFViewService&) = delete;
  ~GeneratePDFViewService();

  // Builds the page on the calling (main) thread and waits, the event loop running without user
  // input, until it is loaded and typeset or a wait's limit has passed.
  std::shared_ptr<NoteLegacyWebView> execute();
  // What `execute` does, without waiting: the page is built off the main thread, then loaded and
  // typeset while the event loop goes on; `done` gets the view on the main thread once that has
  // ended, however it ended (`is_ready` and `failure_reason` say how). Never after `cancel` or
  // once the service has gone. A service runs one page at a time: a new run replaces the last.
  void execute_in_background(std::function<void(std::shared_ptr<NoteLegacyWebView>)> done);
  // Stops the run: its load ends, its view goes and its `done` is not called.
  void cancel();

  // What the run waits for now, and who hears of each change (on the main thread).
  enum class Stage { Idle, Building, Loading, Typesetting, Ended };
  Stage stage() const { return stage_; }
  void set_stage_observer(std::function<void(Stage)> observer) {
    stage_observer_ = std::move(observer);
  }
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
  struct Run;
  std::shared_ptr<NoteLegacyWebView> create_hidden_view();
  void begin(bool build_here, std::function<void(std::shared_ptr<NoteLegacyWebView>)> done);
  void loading(const std::shared_ptr<Run>& run);
  void typesetting(const std::shared_ptr<Run>& run);
  void finish(const std::shared_ptr<Run>& run);
  void set_stage(Stage stage);

  Concerns::NodePtr export_note_;
  platform::foundation::Size content_size_;
  platform::web::LoadOutcome outcome_ = platform::web::LoadOutcome::Finished;
  NoteLegacyWebView::MathOutcome math_outcome_ = NoteLegacyWebView::MathOutcome::None;
  std::string failure_description_;
  std::shared_ptr<Run> run_;
  Stage stage_ = Stage::Idle;
  std::function<void(Stage)> stage_observer_;
};
