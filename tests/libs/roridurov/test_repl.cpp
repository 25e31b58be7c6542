// The console view inspector: numbered trees, tree selectors, windows, choosing and adjusting
// the item, the blink, the shortcuts and the line console.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "libs/pelizo/Pelizo.h"
#include "libs/roridurov/all/repl/Repl.h"
#include "libs/roridurov/cocoa/Description.h"
#include "libs/roridurov/cocoa/repl/Console.h"
#include "libs/roridurov/cocoa/repl/Kernel.h"
#include "libs/roridurov/osx/ui/ViewDescription.h"
#include "platform/appkit/Animation.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/appkit/WindowList.h"
#include "platform/foundation/StandardStreams.h"
#include "tests/support/Support.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace Repl = RoridUrov::Repl;

pf::Value v(const std::shared_ptr<pf::Object>& o) {
  return pf::Value(o);
}
pf::Value n(int64_t i) {
  return pf::Value(i);
}

class Inspector : public ::testing::Test {
 protected:
  void SetUp() override {
    Repl::register_shortcuts();
    Repl::reset_for_testing();
    pf::standard_output().set_sink_for_testing([this](std::string_view s) { out_ += s; });
    pf::standard_error().set_sink_for_testing([this](std::string_view s) { err_ += s; });
  }
  void TearDown() override {
    Repl::reset_for_testing();
    ak::AnimationContext::set_manual_clock_for_testing(false);
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < out_.size(); ++i)
      if (out_[i] == '\n') {
        out.push_back(out_.substr(start, i - start));
        start = i + 1;
      }
    out_.clear();
    return out;
  }
  std::string out_, err_;
};

std::string text_of(const std::shared_ptr<ak::Layer>& l) {
  return RoridUrov::to_s(*l);
}

TEST_F(Inspector, TheWorkedTree) {
  auto w = ak::Layer::make(), a = ak::Layer::make(), a1 = ak::Layer::make(),
       a1a = ak::Layer::make(), a2 = ak::Layer::make(), b = ak::Layer::make(),
       b1 = ak::Layer::make();
  w->add_sublayer(a);
  w->add_sublayer(b);
  a->add_sublayer(a1);
  a->add_sublayer(a2);
  a1->add_sublayer(a1a);
  b->add_sublayer(b1);

  EXPECT_EQ(Repl::tree(v(w)).as_object(), w);
  EXPECT_EQ(lines().size(), 8u);
  Repl::set_default(v(w));
  Repl::adjust(n(2));  // A1 in the tree just printed
  EXPECT_EQ(Repl::adjust().as_object(), a1);
  Repl::collapse(n(5));  // B
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "  0: . " + text_of(w),
                         "  1: +-- " + text_of(a),
                         "  2: |   +-- \x1b[1m" + text_of(a1) + "\x1b[0m",
                         "  3: |   |   `-- " + text_of(a1a),
                         "  4: |   `-- " + text_of(a2),
                         "  5: <<< " + text_of(b),
                         "",
                     }));
  Repl::adjust(n(4));
  EXPECT_EQ(Repl::adjust().as_object(), a2);
  Repl::adjust(n(-1));
  EXPECT_EQ(Repl::adjust().as_object(), b);
  EXPECT_TRUE(Repl::adjust(n(99)).is_nil());
  EXPECT_TRUE(Repl::adjust().is_nil());

  // Unfolding B shows B1 below it.
  Repl::collapse(n(5));
  const auto open = lines();
  ASSERT_EQ(open.size(), 8u);
  EXPECT_EQ(open[6], "  6:     `-- " + text_of(b1));
  // Collapsing the same number twice ends with the unfolded tree; nothing stays collapsed.
  Repl::collapse(n(5));
  Repl::collapse(n(5));
  const auto again = lines();
  ASSERT_EQ(again.size(), 15u);  // seven lines folded, eight unfolded
  EXPECT_EQ(again[5], "  5: <<< " + text_of(b));
  EXPECT_EQ(again[13], "  6:     `-- " + text_of(b1));

  // The number column up to 1000.
  auto many = ak::Layer::make();
  for (int i = 0; i < 1000; ++i)
    many->add_sublayer(ak::Layer::make());
  Repl::tree(v(many));
  const auto l = lines();
  ASSERT_EQ(l.size(), 1002u);
  EXPECT_TRUE(l[9].starts_with("  9: +-- CALayer(#"));
  EXPECT_TRUE(l[10].starts_with(" 10: +-- CALayer(#"));
  EXPECT_TRUE(l[100].starts_with("100: +-- CALayer(#"));
  EXPECT_TRUE(l[999].starts_with("999: +-- CALayer(#"));
  EXPECT_TRUE(l[1000].starts_with("1000:`-- CALayer(#"));
  EXPECT_EQ(Repl::draw_tree(v(a), std::string(""), true, 5), 8);  // a, a1, a1a, a2
}

// An item class whose children are given by a test.
class Node : public pf::Object {
 public:
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& cls = pf::ClassRegistry::define("ReplTestNode");
    return cls;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override { return name; }
  std::string name;
  pf::Array children;
  static std::shared_ptr<Node> make(std::string name) {
    auto node = std::make_shared<Node>();
    node->name = std::move(name);
    return node;
  }
};

TEST_F(Inspector, TheRegistryOfTreeSelectors) {
  auto top = Node::make("top");
  auto leaf = Node::make("leaf");
  top->children = {v(leaf), pf::Value()};
  // No selector for the class or its superclasses.
  try {
    Repl::tree(v(top));
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unable to determine a RoridUrov::Repl::tree selector for ReplTestNode");
  }
  EXPECT_EQ(out_, "");
  try {
    Repl::tree(v(top), std::string("children"), [](const pf::Value&) { return pf::Value(); });
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "You can't hand me a block AND a selector.  I don't know what to do with both!");
  }
  EXPECT_EQ(out_, "");
  EXPECT_FALSE(Repl::tree_selectors(Node::klass()));

  // A block given to tree stays registered for the class; nil children are leaves.
  Repl::tree(v(top), std::nullopt,
             [](const pf::Value& item) { return pf::Value(item.object_as<Node>()->children); });
  EXPECT_EQ(lines(), (std::vector<std::string>{"  0: . top", "  1: +-- leaf", "  2: `-- ", ""}));
  EXPECT_TRUE(Repl::tree_selectors(Node::klass()));
  // An empty registration counts as none.
  Repl::register_tree_selector(Node::klass(), std::nullopt);
  EXPECT_FALSE(Repl::tree_selectors(Node::klass()));
  // Views are registered with the name of their operation; the class of nil has a block.
  EXPECT_EQ(Repl::tree_selectors(ak::View::klass())->name, "subviews");

  // Selectors that lead back to an ancestor stop before anything is printed.
  Repl::register_tree_selector(Node::klass(), std::nullopt, [](const pf::Value& item) {
    return pf::Value(item.object_as<Node>()->children);
  });
  leaf->children = {v(top)};
  EXPECT_THROW(Repl::tree(v(top)), std::runtime_error);
  EXPECT_EQ(out_, "");
  leaf->children.clear();  // the two nodes would otherwise keep each other alive
  // A root of a class nothing is registered for.
  EXPECT_THROW(Repl::tree(pf::Value("text")), std::runtime_error);
}

TEST_F(Inspector, WindowsRootAndMenus) {
  for (const auto& w : ak::WindowList::windows())
    (void)w;
  auto empty = ak::Window::make();
  auto first_full = ak::Window::make();
  auto second = ak::Window::make();
  first_full->content_view()->add_subview(ak::View::make(ak::Rect(0, 0, 10, 10)));
  second->content_view()->add_subview(ak::View::make());
  const auto all = ak::WindowList::windows();
  ASSERT_GE(all.size(), 3u);
  ak::WindowList::set_key_window_for_testing(nullptr);
  ak::WindowList::set_main_window_for_testing(nullptr);
  // Neither key nor main: the first window whose content view holds a view.
  EXPECT_EQ(Repl::window().as_object(), first_full);
  ak::WindowList::set_main_window_for_testing(second);
  EXPECT_EQ(Repl::window().as_object(), second);
  ak::WindowList::set_key_window_for_testing(empty);
  EXPECT_EQ(Repl::window().as_object(), empty);
  EXPECT_EQ(Repl::window(pf::Value(false)).as_object(), empty);
  EXPECT_EQ(Repl::window(n(0)).as_object(), all.front());
  EXPECT_EQ(Repl::window(n(-1)).as_object(), all.back());
  EXPECT_TRUE(Repl::window(n(1000)).is_nil());
  EXPECT_EQ(Repl::get_tree_item(n(-1)).as_object(), all.back());
  EXPECT_EQ(Repl::get_tree_item(pf::Value(2.5)), pf::Value(2.5));

  // The root is the current window's controller; nil without one; an error without a window.
  EXPECT_TRUE(Repl::root().is_nil());
  auto controller = ak::WindowController::make(second);
  ak::WindowList::set_key_window_for_testing(second);
  EXPECT_EQ(Repl::root().as_object(), controller);
  ak::WindowList::set_key_window_for_testing(nullptr);
  ak::WindowList::set_main_window_for_testing(nullptr);
  // The tree of a window controller: the controller, its window, the content view's subviews.
  Repl::tree(v(controller));
  const auto lines_of_controller = lines();
  ASSERT_EQ(lines_of_controller.size(), 4u);
  EXPECT_EQ(lines_of_controller[1], "  1: `-- " + second->description());
  EXPECT_TRUE(lines_of_controller[2].starts_with("  2:     `-- NSView(#"));
  empty.reset();
  first_full.reset();
  controller.reset();
  second.reset();
  for (const auto& w : ak::WindowList::windows())
    w->content_view()->subviews();
  if (Repl::window().is_nil()) {
    EXPECT_THROW(Repl::root(), pf::NoMethodError);
    // A window tree of nothing is a single empty leaf.
    EXPECT_EQ(Repl::build_default_tree(), (pf::Array{pf::Value()}));
  }

  // A menu tree: items, a submenu below its item, and an empty leaf below an item without one.
  auto menu = ak::Menu::make("Main");
  auto sub = ak::Menu::make("Sub");
  auto with = menu->add_item_with_title("Open", "open:", "");
  auto without = menu->add_item_with_title("Quit", "quit:", "");
  auto inner = sub->add_item_with_title("Inner", "inner:", "");
  with->set_submenu(sub);
  Repl::tree(v(menu));
  const auto l = lines();
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[0], "  0: . " + menu->description());
  EXPECT_EQ(l[1], "  1: +-- " + with->description());
  EXPECT_EQ(l[2], "  2: |   `-- " + sub->description());
  EXPECT_EQ(l[3], "  3: |       `-- " + inner->description());
  EXPECT_EQ(l[4], "  4: |           `-- ");
  EXPECT_EQ(l[5], "  5: `-- " + without->description());
  EXPECT_EQ(l[6], "  6:     `-- ");
}

TEST_F(Inspector, AWindowsTreeListsItsContentViewsSubviewsWithoutParentParts) {
  auto window = ak::Window::make(ak::Rect(0, 0, 300, 200));
  auto a = ak::View::make(ak::Rect(1, 2, 30, 40));
  window->content_view()->add_subview(a);
  ak::WindowList::set_key_window_for_testing(window);
  Repl::tree();
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"  0: . " + window->description(),
                                      "  1: `-- NSView(#" + RoridUrov::identity_text(a.get()) +
                                          ", [[1.0, 2.0], [30.0, 40.0]])",
                                      ""}));
  // Before any tree, numbers count in the current window's tree, even with a default root.
  Repl::reset_for_testing();
  Repl::set_default(pf::Value("ignored"));
  EXPECT_EQ(Repl::adjust(n(1)).as_object(), a);
}

TEST_F(Inspector, NudgesOriginSizeAndRestore) {
  EXPECT_THROW(Repl::frame(), std::runtime_error);
  EXPECT_THROW(Repl::right(), std::runtime_error);
  EXPECT_EQ(Repl::format_frame(ak::Rect()), "[[0.0, 0.0], [0.0, 0.0]]");
  EXPECT_EQ(Repl::format_frame(ak::Rect(10, 20, 100, 1e15)), "[[10.0, 20.0], [100.0, 1.0e+15]]");

  auto super = ak::View::make(ak::Rect(0, 0, 200, 100));
  super->set_flipped(false);
  auto view = ak::View::make(ak::Rect(10, 100, 50, 20));
  super->add_subview(view);
  EXPECT_EQ(Repl::adjust(v(view)).as_object(), view);
  Repl::right();
  Repl::right(pf::Value(0.5));
  Repl::left(n(-3));  // as right 3
  Repl::down();
  Repl::up(n(5));
  Repl::wider(n(10));
  Repl::thinner(n(100));  // a negative width is assigned as it stands
  Repl::taller();
  Repl::shorter(pf::Value(0.5));
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "[[11.0, 100.0], [50.0, 20.0]]", "[[11.5, 100.0], [50.0, 20.0]]",
                         "[[14.5, 100.0], [50.0, 20.0]]", "[[14.5, 101.0], [50.0, 20.0]]",
                         "[[14.5, 96.0], [50.0, 20.0]]", "[[14.5, 96.0], [60.0, 20.0]]",
                         "[[14.5, 96.0], [-40.0, 20.0]]", "[[14.5, 96.0], [-40.0, 21.0]]",
                         "[[14.5, 96.0], [-40.0, 20.5]]"}));
  EXPECT_EQ(view->frame(), ak::Rect(14.5, 96, -40, 20.5));
  EXPECT_THROW(Repl::right(pf::Value()), std::invalid_argument);

  EXPECT_EQ(ak::point_from(Repl::origin()), (ak::Point{14.5, 96}));
  EXPECT_EQ(ak::point_from(Repl::origin(pf::Value(), n(5))), (ak::Point{14.5, 96}));
  Repl::origin(n(10), n(20));
  Repl::size(n(30), n(40));
  Repl::size(ak::to_value(ak::Size{50, 20}));
  EXPECT_EQ(view->frame(), ak::Rect(10, 20, 50, 20));
  EXPECT_TRUE(Repl::frame(pf::Value()).is_object() || ak::rect_from(Repl::frame()).has_value());
  lines();

  // Restore puts back the frame the view had when chosen, onto the item adjusted now.
  const pf::Value record = Repl::restore();
  EXPECT_EQ(view->frame(), ak::Rect(10, 100, 50, 20));
  EXPECT_EQ(lines(), (std::vector<std::string>{"[[10.0, 100.0], [50.0, 20.0]]"}));
  EXPECT_TRUE(record.as_dictionary().contains("frame"));
  auto layer = ak::Layer::make(ak::Rect(1, 1, 1, 1));
  EXPECT_TRUE(Repl::adjust_init(v(layer)).is_nil());
  Repl::adjust(v(layer));
  Repl::restore();
  EXPECT_EQ(layer->frame(), ak::Rect(10, 100, 50, 20));
  // A layer has no superview to centre in.
  EXPECT_THROW(Repl::center(), pf::NoMethodError);
}

TEST_F(Inspector, CentringInSlots) {
  auto super = ak::View::make(ak::Rect(0, 0, 300, 200));
  auto view = ak::View::make(ak::Rect(7, 9, 50, 20));
  super->add_subview(view);
  Repl::adjust(v(view));
  struct Case {
    pf::Args args;
    ak::Point origin;
  };
  const Case cases[] = {
      {{}, {125, 9}},
      {{pf::Value("vertical")}, {7, 90}},
      {{pf::Value("horizontal")}, {125, 9}},
      {{pf::Value("both")}, {125, 9}},  // an h, but no v or y
      {{pf::Value::symbol("xy")}, {125, 90}},
      {{pf::Value("HV")}, {125, 90}},
      {{pf::Value("Y")}, {7, 90}},
      {{pf::Value::symbol("v"), pf::Value("h")}, {125, 9}},
      {{n(3), n(2)}, {125, 9}},  // slots of 100: the middle third
      {{n(2)}, {50, 9}},         // the left half
      {{pf::Value("y"), n(2), n(2)}, {7, 140}},
      {{pf::Value("none")}, {7, 9}},
  };
  for (const auto& c : cases) {
    view->set_frame(ak::Rect(7, 9, 50, 20));
    EXPECT_EQ(Repl::center(c.args).as_object(), view);
    EXPECT_EQ(view->frame().origin, c.origin) << pf::Value(c.args).inspect();
  }
  view->set_frame(ak::Rect(7, 9, 51, 20));
  Repl::center();
  EXPECT_EQ(view->frame().origin.x, 124.5);
  lines();

  view->set_frame(ak::Rect(7, 9, 50, 20));
  try {
    Repl::center({n(1), n(2), n(3)});
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "I don't know what to do with 3");
  }
  try {
    Repl::center({pf::Value()});
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "I don't know what to do with nil");
  }
  // A count below one is refused and changes nothing.
  EXPECT_THROW(Repl::center({n(0)}), std::invalid_argument);
  EXPECT_THROW(Repl::center({pf::Value(0.5)}), std::invalid_argument);
  EXPECT_EQ(view->frame(), ak::Rect(7, 9, 50, 20));
  EXPECT_EQ(out_, "");
}

TEST_F(Inspector, BlinkFlashesTwiceAndRemovesTheOverlay) {
  ak::AnimationContext::set_manual_clock_for_testing(true);
  EXPECT_THROW(Repl::blink(), std::runtime_error);
  auto window = ak::Window::make(ak::Rect(0, 0, 300, 200));
  auto box = ak::View::make(ak::Rect(20, 30, 100, 50));
  auto item = ak::View::make(ak::Rect(5, 6, 40, 10));
  window->content_view()->add_subview(box);
  box->add_subview(item);
  Repl::adjust(v(item));
  EXPECT_TRUE(Repl::blink(pf::Value::symbol("red")).is_nil());
  const auto& content = window->content_view();
  ASSERT_EQ(content->subviews().size(), 2u);
  const std::weak_ptr<ak::View> overlay = content->subviews().back();
  EXPECT_EQ(overlay.lock()->frame(), ak::Rect(25, 36, 40, 10));
  EXPECT_TRUE(overlay.lock()->background_color().has_value());
  const std::pair<double, double> steps[] = {{0.4, 1}, {0.2, 0}, {0.2, 1}, {0.2, 0}};
  EXPECT_EQ(overlay.lock()->alpha_value(), 0);
  for (const auto& [seconds, alpha] : steps) {
    ak::AnimationContext::advance_for_testing(seconds / 2);
    ASSERT_TRUE(overlay.lock());
    EXPECT_NEAR(overlay.lock()->alpha_value(), 0.5, 1e-9);
    ak::AnimationContext::advance_for_testing(seconds / 2);
    if (auto o = overlay.lock()) {
      EXPECT_NEAR(o->alpha_value(), alpha, 1e-9);
    }
  }
  EXPECT_EQ(content->subviews().size(), 1u);
  EXPECT_EQ(ak::AnimationContext::running_groups(), 0u);
  EXPECT_EQ(item->frame(), ak::Rect(5, 6, 40, 10));

  // An item outside any window gets the overlay as its own last subview; closing mid-blink.
  auto loose = ak::View::make(ak::Rect(3, 4, 20, 10));
  Repl::adjust(v(loose));
  Repl::blink();
  ASSERT_EQ(loose->subviews().size(), 1u);
  EXPECT_EQ(loose->subviews()[0]->frame(), ak::Rect(0, 0, 20, 10));
  EXPECT_FALSE(loose->subviews()[0]->background_color().has_value());
  ak::AnimationContext::advance_for_testing(0.5);
  loose.reset();
  Repl::reset_for_testing();
  ak::AnimationContext::advance_for_testing(1.0);
  EXPECT_EQ(ak::AnimationContext::running_groups(), 0u);

  // The same with a window that goes mid-blink.
  auto other = ak::Window::make();
  auto inside = ak::View::make(ak::Rect(0, 0, 5, 5));
  other->content_view()->add_subview(inside);
  Repl::adjust(v(inside));
  Repl::blink();
  ak::AnimationContext::advance_for_testing(0.3);
  other.reset();
  inside.reset();
  Repl::reset_for_testing();
  ak::AnimationContext::advance_for_testing(1.0);
  EXPECT_EQ(ak::AnimationContext::running_groups(), 0u);
}

// What the window shows at a point of its content view, drawn now.
QColor window_pixel(ak::Window& window, int x, int y) {
  return window.content_view()->widget()->grab().toImage().pixelColor(x, y);
}

// The two flashes as a user sees them: the item's own colour, the overlay's coming over it and
// going, twice, and the item as it was at the end.
TEST_F(Inspector, BlinkShowsTheOverlayFadingInAndOutTwiceOverTheItem) {
  ak::AnimationContext::set_manual_clock_for_testing(true);
  auto window = ak::Window::make(ak::Rect(0, 0, 300, 200));
  window->content_view()->set_background_color(pf::Color::rgba(1, 1, 1, 1));
  auto box = ak::View::make(ak::Rect(20, 30, 100, 50));
  auto item = ak::View::make(ak::Rect(5, 6, 40, 10));
  item->set_background_color(pf::Color::rgba(0, 0, 1, 1));
  window->content_view()->add_subview(box);
  box->add_subview(item);
  window->make_key_and_order_front();
  Repl::adjust(v(item));
  // The middle of the item in the content view; a point beside it.
  const int x = 20 + 5 + 20, y = 30 + 6 + 5;
  const QColor blue(0, 0, 255), red(255, 0, 0), half(128, 0, 128), white(255, 255, 255);
  auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
  };
  Repl::blink(pf::Value::symbol("red"));
  EXPECT_TRUE(near(window_pixel(*window, x, y), blue)) << "the overlay starts unseen";
  // Group by group: its middle, then its end.
  const std::pair<double, QColor> steps[] = {{0.4, red}, {0.2, blue}, {0.2, red}, {0.2, blue}};
  for (const auto& [seconds, end] : steps) {
    ak::AnimationContext::advance_for_testing(seconds / 2);
    const QColor mid = window_pixel(*window, x, y);
    EXPECT_TRUE(near(mid, half)) << "midway: " << mid.name().toStdString();
    ak::AnimationContext::advance_for_testing(seconds / 2);
    const QColor at_end = window_pixel(*window, x, y);
    EXPECT_TRUE(near(at_end, end)) << "at the end: " << at_end.name().toStdString();
    EXPECT_TRUE(near(window_pixel(*window, 5, 5), white)) << "nothing else is covered";
  }
  EXPECT_EQ(window->content_view()->subviews().size(), 1u) << "the overlay is gone";
}

// A class with an operation of its own under a shortcut's name.
class OwnFrame : public pf::Object {
 public:
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& cls = [&]() -> pf::ClassInfo& {
      auto& c = pf::ClassRegistry::define("ReplTestOwnFrame");
      c.define_method(
          "frame", [](pf::Object&, const pf::Args&, const pf::Block&) { return pf::Value("own"); });
      return c;
    }();
    return cls;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
};

TEST_F(Inspector, ShortcutsOnEveryObject) {
  EXPECT_EQ(Repl::shortcut_names().size(), 34u);
  auto own = std::make_shared<OwnFrame>();
  EXPECT_EQ(own->send("frame"), pf::Value("own"));  // its own, never the shortcut
  auto plain = std::make_shared<pf::Object>();
  auto view = ak::View::make(ak::Rect(1, 2, 3, 4));
  // Any object forwards, whatever the receiver.
  EXPECT_EQ(plain->send("a", {v(view)}).as_object(), view);
  EXPECT_EQ(plain->send("adjust").as_object(), view);
  plain->send("l");
  plain->send("r", {n(10)});
  EXPECT_EQ(view->frame().origin.x, 10);
  EXPECT_THROW(plain->send("coll"), std::invalid_argument);
  EXPECT_THROW(plain->send("root", {n(1)}), std::invalid_argument);
  EXPECT_THROW(plain->send("h"), pf::NoMethodError);
  EXPECT_TRUE(plain->send("blink").is_nil());
  EXPECT_EQ(ak::rect_from(view->send("frame")), view->frame());  // the view's own reader

  // With a rectangle the name is the shortcut: it sets the item to adjust, not the receiver.
  auto other = ak::View::make(ak::Rect(0, 0, 5, 5));
  const ak::Rect before = other->frame();
  other->send("frame", {ak::to_value(ak::Rect(7, 8, 9, 10))});
  EXPECT_EQ(view->frame(), ak::Rect(7, 8, 9, 10));
  EXPECT_EQ(other->frame(), before);
  EXPECT_EQ(ak::rect_from(other->send("f")), view->frame());  // the alias has no reader
  auto window = ak::Window::make(ak::Rect(0, 0, 50, 50));
  window->send("frame", {ak::to_value(ak::Rect(1, 1, 2, 2))});
  EXPECT_EQ(view->frame(), ak::Rect(1, 1, 2, 2));
  EXPECT_EQ(ak::rect_from(window->send("frame")), window->frame());
}

TEST_F(Inspector, TheConsoleRunsLinesFromAPipeOnTheMainThread) {
  // Lines are parsed as literals.
  const auto [name, args] = Repl::Console::parse(R"(center :v, 2 , -1.5 [1, "a\"b", nil] true)");
  EXPECT_EQ(name, "center");
  EXPECT_EQ(RoridUrov::inspect_text(pf::Value(args)), R"([:v, 2, -1.5, [1, "a\"b", nil], true])");
  EXPECT_EQ(Repl::Console::parse("l(10)").second, (pf::Array{n(10)}));
  EXPECT_THROW(Repl::Console::parse("l 10x"), std::invalid_argument);
  EXPECT_THROW(Repl::Console::parse("mp \"open"), std::invalid_argument);
  EXPECT_FALSE(Repl::Console::is_asked_for("release", "1"));
  EXPECT_FALSE(Repl::Console::is_asked_for("development", "0"));
  EXPECT_FALSE(Repl::Console::is_asked_for("development", nullptr));
  EXPECT_TRUE(Repl::Console::is_asked_for("development", "1"));
  EXPECT_FALSE(Repl::Console::start_if_asked());  // the test build never starts it

  auto window = ak::Window::make(ak::Rect(0, 0, 300, 200));
  auto a = ak::View::make(ak::Rect(5, 5, 20, 20));
  window->content_view()->add_subview(a);
  ak::WindowList::set_key_window_for_testing(window);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  Repl::Console::start(fds[0]);
  EXPECT_TRUE(Pelizo::is_console());
  const std::string input = "tree\na 1\nl\nl 10\ncoll\nmp :x\n";
  ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fds[1]);
  ASSERT_TRUE(radodora::testing::run_until([&] {
    return err_.find("Error: wrong number") != std::string::npos &&
           out_.find("=> nil\n") != std::string::npos;
  })) << out_
      << err_;
  Repl::Console::stop();
  ::close(fds[0]);
  EXPECT_FALSE(Pelizo::is_console());
  EXPECT_EQ(a->frame().origin.x, -6);
  const auto l = lines();
  ASSERT_GE(l.size(), 8u) << out_;
  EXPECT_EQ(l[0], "  0: . " + window->description());
  EXPECT_EQ(l[1], "  1: `-- NSView(#" + RoridUrov::identity_text(a.get()) +
                      ", [[5.0, 5.0], [20.0, 20.0]])");
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[3], "=> " + RoridUrov::inspect_text(v(window)));
  EXPECT_EQ(l[4], "=> NSView(#" + RoridUrov::identity_text(a.get()) +
                      ", [[5.0, 5.0], [20.0, 20.0]]), child of NSView(#" +
                      RoridUrov::identity_text(window->content_view().get()) + ")");
  EXPECT_EQ(l[5], "[[4.0, 5.0], [20.0, 20.0]]");
  EXPECT_EQ(l[7], "[[-6.0, 5.0], [20.0, 20.0]]");
  EXPECT_EQ(err_, "Error: wrong number of arguments (given 0, expected 1)\n\x1b[0;36m:x\x1b[0m\n");
}

}  // namespace
