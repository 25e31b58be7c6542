#include "macos/app/services/GeneratePDFViewService.h"

#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "macos/app/views/NoteLegacyWebView.h"
#include "platform/appkit/Window.h"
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

std::shared_ptr<NoteLegacyWebView> GeneratePDFViewService::execute() {
  NoteWebView::Data data;
  if (auto note = std::dynamic_pointer_cast<Note>(export_note_))
    data = note;
  else if (auto folder = std::dynamic_pointer_cast<NoteCollection>(export_note_))
    data = folder->children();
  else
    data = std::vector<NodePtr>{};
  auto view = create_hidden_view();
  view->display_data_sync(data);
  if (view->wait_for_load() == platform::web::LoadOutcome::TimedOut)
    pf::Logger("com.tolvenhart.radodora", "Preview")
        .error("The off-screen page did not finish loading in time");
  return view;
}
