// Each link of the responder chain answers the next one: views and the controllers of their
// views, the window, its controller, the application object, the application responder.
#include <gtest/gtest.h>

#include "platform/appkit/NextResponder.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;

class Plain : public ak::Responder {};

TEST(NextResponder, TheChainInOrder) {
  auto window = ak::Window::make();
  auto controller = ak::WindowController::make(window);
  EXPECT_EQ(window->window_controller(), controller.get());
  EXPECT_EQ(window->send("nextResponder").as_object(), controller);

  auto box_controller = std::make_shared<ak::ViewController>();
  const auto& box = box_controller->view();
  auto leaf = ak::View::make();
  window->content_view()->add_subview(box);
  box->add_subview(leaf);
  Plain application_object, delegate;
  ak::ResponderChain::set_application_object(&application_object);
  ak::ResponderChain::set_application_responder(&delegate);

  std::vector<ak::ResponderLink> chain;
  for (ak::ResponderLink link{leaf.get(), nullptr}; link; link = ak::next_responder(link))
    chain.push_back(link);
  EXPECT_EQ(chain, (std::vector<ak::ResponderLink>{
                       {leaf.get(), nullptr},
                       {box.get(), nullptr},
                       {nullptr, box_controller.get()},
                       {window->content_view().get(), nullptr},
                       {nullptr, window.get()},
                       {nullptr, controller.get()},
                       {nullptr, &application_object},
                       {nullptr, &delegate},
                   }));
  // By name, objects only.
  EXPECT_EQ(leaf->send("nextResponder").as_object().get(), box.get());
  EXPECT_EQ(box->send("nextResponder").as_object(), box_controller);
  EXPECT_TRUE(controller->window() == window);
  // By name the chain runs to its end: the application object and the delegate, which are no
  // objects here, answer as stand-ins that go on from where they stand.
  const pf::Value application = controller->send("nextResponder");
  ASSERT_TRUE(application.is_object());
  EXPECT_EQ(application.as_object()->object_class().name(), "NSApplication");
  EXPECT_EQ(ak::responder_link(application), (ak::ResponderLink{nullptr, &application_object}));
  EXPECT_EQ(controller->send("nextResponder").as_object(), application.as_object());  // the same
  const pf::Value last = application.as_object()->send("nextResponder");
  ASSERT_TRUE(last.is_object());
  EXPECT_EQ(ak::responder_link(last), (ak::ResponderLink{nullptr, &delegate}));
  EXPECT_TRUE(last.as_object()->send("nextResponder").is_nil());
  EXPECT_EQ(ak::responder_link(ak::responder_value({leaf.get(), nullptr})),
            (ak::ResponderLink{leaf.get(), nullptr}));
  EXPECT_FALSE(ak::responder_link(pf::Value(int64_t(3))));

  // Without a window controller the window leads to the application object; a view outside any
  // window to it as well.
  controller->set_window(nullptr);
  EXPECT_EQ(window->window_controller(), nullptr);
  EXPECT_EQ(ak::next_responder({nullptr, window.get()}),
            (ak::ResponderLink{nullptr, &application_object}));
  auto loose = ak::View::make();
  EXPECT_EQ(ak::next_responder({loose.get(), nullptr}),
            (ak::ResponderLink{nullptr, &application_object}));
  ak::ResponderChain::set_application_object(nullptr);
  EXPECT_EQ(ak::next_responder({nullptr, window.get()}), (ak::ResponderLink{nullptr, &delegate}));
  ak::ResponderChain::set_application_responder(nullptr);
  EXPECT_FALSE(ak::next_responder({nullptr, window.get()}));
}

}  // namespace
