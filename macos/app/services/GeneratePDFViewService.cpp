/*
 * Loads the page of a note or folder into a web view in a window placed off the screen, and blocks
 * until the page and then its mathematics are done or have failed. The outcomes stay in the
 * service while the view is returned in either case, so a caller must run it first, then ask
 * whether it is ready, and only then use the view or fetch the reason.
 */
#include "macos/app/services/GeneratePDFViewService.h"

#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "macos/app/views/NoteLegacyWebView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Log.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using Concerns::NodePtr;

// A width strictly between 500 and 800 is raised to 800 and the height is kept: 595 by 842 becomes
// 800 by 842, while 842 by 595 stays as it is.
pf::Size GeneratePDFViewService::page_size(pf::Size paper) {
  if (paper.width > 500 && paper.width < 800) paper.width = 800;
  return paper;
}

std::shared_ptr<NoteLegacyWebView> GeneratePDFViewService::create_hidden_view() {
  // The adjusted size replaces the stored one; a second call changes nothing more, since 800 is
  // outside the adjusted range.
  content_size_ = page_size(content_size_);
  const double width = content_size_.width;
  const double height = content_size_.height;
  // The pointer handed out owns both: the window lives exactly as long as its view is used.
  struct Holder {
    std::shared_ptr<ak::Window> window;
    std::shared_ptr<NoteLegacyWebView> view;
  };
  auto holder = std::make_shared<Holder>();
  // At x = -1000 a window 800 wide ends at -200, left of the origin.
  holder->window = ak::Window::make(ak::Rect(-1000, -1000, width, height),
                                    ak::kWindowStyleTitled | ak::kWindowStyleClosable);
  holder->view = NoteLegacyWebView::make(ak::Rect(0, 0, width, height));
  holder->window->set_content_view(holder->view);
  // This shared_ptr constructor shares the holder's reference count but points at the view, so
  // releasing the last copy frees the holder and with it the window.
  return std::shared_ptr<NoteLegacyWebView>(holder, holder->view.get());
}

namespace {

const pf::Logger& logger() {
  static const pf::Logger log("com.tolvenhart.radodora", "Preview");
  return log;
}

}  // namespace

std::shared_ptr<NoteLegacyWebView> GeneratePDFViewService::execute() {
  NoteWebView::Data data;
  if (auto note = std::dynamic_pointer_cast<Note>(export_note_))
    data = note;
  else if (auto folder = std::dynamic_pointer_cast<NoteCollection>(export_note_))
    data = folder->children();
  else
    data = std::vector<NodePtr>{};
  auto view = create_hidden_view();
  view->set_for_paper(for_paper_);
  // A run that stops at the load must not keep the mathematics outcome of an earlier run.
  math_outcome_ = NoteLegacyWebView::MathOutcome::None;
  view->display_data_sync(data);
  outcome_ = view->wait_for_load();
  // The description is stored now because the failure text may be asked for after the view is
  // gone.
  failure_description_ = view->failure_description();
  if (outcome_ == platform::web::LoadOutcome::TimedOut)
    logger().error("The off-screen page did not finish loading in time");
  // Waiting for mathematics makes sense only on a finished page; any other load outcome already
  // makes the service not ready.
  if (outcome_ != platform::web::LoadOutcome::Finished) return view;
  // The mathematics gets a wait of its own with the full limit, not what the load left over.
  math_outcome_ = view->wait_for_math_typeset(platform::web::WebView::load_wait_limit());
  if (math_outcome_ == NoteLegacyWebView::MathOutcome::TimedOut)
    logger().error("The off-screen page's mathematics was not typeset in time");
  else if (math_outcome_ == NoteLegacyWebView::MathOutcome::Failed)
    logger().error("The off-screen page's mathematics typesetter did not run");
  return view;
}

// None counts as success as well as Typeset. The failure text is empty for exactly these states,
// so both methods must change together.
bool GeneratePDFViewService::is_ready() const {
  return outcome_ == platform::web::LoadOutcome::Finished &&
         (math_outcome_ == NoteLegacyWebView::MathOutcome::None ||
          math_outcome_ == NoteLegacyWebView::MathOutcome::Typeset);
}

std::string GeneratePDFViewService::failure_reason() const {
  const std::string name = export_note_ ? export_note_->name().value_or("") : std::string();
  const std::string page = "The page of \u201c" + name + "\u201d";
  // The cast drops any fraction, so a limit of 2.5 would be told as 2 seconds.
  const auto seconds = static_cast<long long>(platform::web::WebView::load_wait_limit());
  // The failed cases break out to a return behind their switch, so the function returns a text on
  // every path even for a value with no case.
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
  // With a description "no data" the text ends in "could not be loaded: no data."; without one it
  // ends right after "loaded".
  return page + " could not be loaded" +
         (failure_description_.empty() ? std::string(".") : ": " + failure_description_ + ".");
}
