#include "macos/app/services/GeneratePDFViewService.h"

#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "macos/app/views/NoteLegacyWebView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/EventWait.h"
#include "platform/foundation/Log.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using Concerns::NodePtr;

GeneratePDFViewService::GeneratePDFViewService(NodePtr export_note, pf::Size content_size)
    : export_note_(std::move(export_note)), content_size_(content_size) {}

pf::Size GeneratePDFViewService::page_size(pf::Size paper) {
  if (paper.width > 500 && paper.width < 800) paper.width = 800;
  return paper;
}

std::shared_ptr<NoteLegacyWebView> GeneratePDFViewService::create_hidden_view() {
  content_size_ = page_size(content_size_);
  const double width = content_size_.width;
  const double height = content_size_.height;
  // The pointer handed out owns both: the window lives exactly as long as its view is used.
  struct Holder {
    std::shared_ptr<ak::Window> window;
    std::shared_ptr<NoteLegacyWebView> view;
  };
  auto holder = std::make_shared<Holder>();
  holder->window = ak::Window::make(ak::Rect(-1000, -1000, width, height),
                                    ak::kWindowStyleTitled | ak::kWindowStyleClosable);
  holder->view = NoteLegacyWebView::make(ak::Rect(0, 0, width, height));
  holder->window->set_content_view(holder->view);
  return std::shared_ptr<NoteLegacyWebView>(holder, holder->view.get());
}

// One page being made: what the steps' callbacks reach (weakly: once the service has gone or the
// run was stopped or replaced, they do nothing).
struct GeneratePDFViewService::Run {
  std::shared_ptr<NoteLegacyWebView> view;
  std::function<void(std::shared_ptr<NoteLegacyWebView>)> done;
};

namespace {

const pf::Logger& logger() {
  static const pf::Logger log("com.tolvenhart.radodora", "Preview");
  return log;
}

}  // namespace

GeneratePDFViewService::~GeneratePDFViewService() {
  cancel();
}

std::shared_ptr<NoteLegacyWebView> GeneratePDFViewService::execute() {
  auto wait = std::make_shared<pf::EventWait>();
  auto result = std::make_shared<std::shared_ptr<NoteLegacyWebView>>();
  begin(true, [wait, result](std::shared_ptr<NoteLegacyWebView> view) {
    *result = std::move(view);
    wait->end();
  });
  const auto view = run_ ? run_->view : *result;
  // The load and the typesetting each end by the limit; a little more is allowed for the answers.
  wait->run(2 * platform::web::WebView::load_wait_limit() + 5);
  return *result ? *result : view;
}

void GeneratePDFViewService::execute_in_background(
    std::function<void(std::shared_ptr<NoteLegacyWebView>)> done) {
  begin(false, std::move(done));
}

void GeneratePDFViewService::cancel() {
  if (!run_) return;
  auto run = std::exchange(run_, nullptr);
  run->done = nullptr;
  if (run->view) run->view->close();
  if (stage_ != Stage::Ended) set_stage(Stage::Idle);
}

void GeneratePDFViewService::set_stage(Stage stage) {
  stage_ = stage;
  if (stage_observer_) stage_observer_(stage);
}

void GeneratePDFViewService::begin(bool build_here,
                                   std::function<void(std::shared_ptr<NoteLegacyWebView>)> done) {
  cancel();
  NoteWebView::Data data;
  if (auto note = std::dynamic_pointer_cast<Note>(export_note_))
    data = note;
  else if (auto folder = std::dynamic_pointer_cast<NoteCollection>(export_note_))
    data = folder->children();
  else
    data = std::vector<NodePtr>{};
  auto run = std::make_shared<Run>();
  run_ = run;
  run->done = std::move(done);
  run->view = create_hidden_view();
  outcome_ = platform::web::LoadOutcome::Finished;
  math_outcome_ = NoteLegacyWebView::MathOutcome::None;
  failure_description_.clear();
  set_stage(Stage::Building);
  if (build_here) {
    run->view->display_data_sync(data);
    return loading(run);
  }
  std::weak_ptr<Run> weak = run;
  run->view->display_data_in_background(data, [this, weak](std::optional<std::string> error) {
    auto run = weak.lock();
    if (!run || run != run_) return;
    if (!error) return loading(run);
    outcome_ = platform::web::LoadOutcome::Failed;
    failure_description_ = *error;
    finish(run);
  });
}

void GeneratePDFViewService::loading(const std::shared_ptr<Run>& run) {
  set_stage(Stage::Loading);
  std::weak_ptr<Run> weak = run;
  run->view->when_loaded([this, weak](platform::web::LoadOutcome outcome) {
    auto run = weak.lock();
    if (!run || run != run_) return;
    outcome_ = outcome;
    failure_description_ = run->view->failure_description();
    if (outcome_ == platform::web::LoadOutcome::TimedOut)
      logger().error("The off-screen page did not finish loading in time");
    if (outcome_ != platform::web::LoadOutcome::Finished) return finish(run);
    typesetting(run);
  });
}

void GeneratePDFViewService::typesetting(const std::shared_ptr<Run>& run) {
  set_stage(Stage::Typesetting);
  std::weak_ptr<Run> weak = run;
  run->view->when_math_typeset(
      platform::web::WebView::load_wait_limit(), [this, weak](NoteLegacyWebView::MathOutcome math) {
        auto run = weak.lock();
        if (!run || run != run_) return;
        math_outcome_ = math;
        if (math_outcome_ == NoteLegacyWebView::MathOutcome::TimedOut)
          logger().error("The off-screen page's mathematics was not typeset in time");
        else if (math_outcome_ == NoteLegacyWebView::MathOutcome::Failed)
          logger().error("The off-screen page's mathematics typesetter did not run");
        finish(run);
      });
}

void GeneratePDFViewService::finish(const std::shared_ptr<Run>& run) {
  set_stage(Stage::Ended);
  auto done = std::exchange(run->done, nullptr);
  auto view = run->view;
  run_.reset();
  if (done) done(std::move(view));
}

bool GeneratePDFViewService::is_ready() const {
  return outcome_ == platform::web::LoadOutcome::Finished &&
         (math_outcome_ == NoteLegacyWebView::MathOutcome::None ||
          math_outcome_ == NoteLegacyWebView::MathOutcome::Typeset);
}

std::string GeneratePDFViewService::failure_reason() const {
  const std::string name = export_note_ ? export_note_->name().value_or("") : std::string();
  const std::string page = "The page of \u201c" + name + "\u201d";
  const auto seconds = static_cast<long long>(platform::web::WebView::load_wait_limit());
  switch (outcome_) {
    case platform::web::LoadOutcome::Finished:
      switch (math_outcome_) {
        case NoteLegacyWebView::MathOutcome::None:
        case NoteLegacyWebView::MathOutcome::Typeset:
          return {};
        case NoteLegacyWebView::MathOutcome::TimedOut:
          return "The mathematics on the page of \u201c" + name + "\u201d was not typeset within " +
                 std::to_string(seconds) + " seconds.";
        case NoteLegacyWebView::MathOutcome::Failed:
          break;
      }
      return "The mathematics on the page of \u201c" + name +
             "\u201d could not be typeset: the typesetter did not start.";
    case platform::web::LoadOutcome::TimedOut:
      return page + " did not finish loading within " + std::to_string(seconds) + " seconds.";
    case platform::web::LoadOutcome::Failed:
      break;
  }
  return page + " could not be loaded" +
         (failure_description_.empty() ? std::string(".") : ": " + failure_description_ + ".");
}
