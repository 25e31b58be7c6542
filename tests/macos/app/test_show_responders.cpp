// The responder chain printed from a view: the heading, then each responder in chain order.
#include <gtest/gtest.h>

#include <algorithm>

#include "macos/app/categories/ShowResponders.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/foundation/StandardStreams.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;

class DelegateForTest : public ak::Responder {};

// A view in a window with a controller; the heading collected from standard output, the entries
// from standard error (where the printer writes in the test build).
class ShowResponders : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::standard_output().set_sink_for_testing([this](std::string_view s) { out += s; });
    pf::standard_error().set_sink_for_testing([this](std::string_view s) { err += s; });
    window->content_view()->add_subview(view);
  }
  void TearDown() override {
    pf::standard_output().set_sink_for_testing({});
    pf::standard_error().set_sink_for_testing({});
    ak::ResponderChain::set_application_responder(nullptr);
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = err.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(err.substr(start, end - start));
    return lines;
  }
  std::string out, err;
  std::shared_ptr<ak::Window> window = ak::Window::make();
  std::shared_ptr<ak::WindowController> controller = ak::WindowController::make(window);
  std::shared_ptr<ak::View> view = ak::View::make();
};

TEST_F(ShowResponders, TheChainFromAViewInOrder) {
  DelegateForTest delegate;
  ak::ResponderChain::set_application_responder(&delegate);
  ResponderCategories::show_responders({view.get(), nullptr});

  EXPECT_EQ(out, "--- Responder Chain\n");
  const auto lines = entries();
  // The view, the content view, the window, its controller, the delegate.
  ASSERT_EQ(lines.size(), 5u) << err;
  EXPECT_NE(lines[0].find(view->description()), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(window->content_view()->description()), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("NSWindow"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("NSWindowController"), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find(":"), std::string::npos) << lines[4];
  EXPECT_NE(lines[4].find("DelegateForTest"), std::string::npos) << lines[4];

  // Started from a responder with no next one, it prints that one alone.
  err.clear();
  ResponderCategories::show_responders({nullptr, &delegate});
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(ShowResponders, ByNameFromTheReceiverOrTheResponderGiven) {
  EXPECT_TRUE(view->send("show_responders").is_nil());  // view, content view, window, controller
  EXPECT_EQ(entries().size(), 4u);
  err.clear();
  view->send("show_responders:", {pf::Value(std::static_pointer_cast<pf::Object>(window))});
  EXPECT_EQ(entries().size(), 2u);  // from the window given, not the receiver
  err.clear();
  controller->send("show_responders:", {pf::Value()});
  EXPECT_EQ(entries().size(), 1u);
  err.clear();
  EXPECT_THROW(view->send("show_responders:", {pf::Value("view")}), std::invalid_argument);
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "--- Responder Chain\n--- Responder Chain\n--- Responder Chain\n");
}

}  // namespace
