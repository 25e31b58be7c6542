// Layers (trees, point conversion, lifetimes) and tab views (items, pages, lifetimes).
#include <gtest/gtest.h>

#include <QTabWidget>

#include "platform/appkit/Layer.h"
#include "platform/appkit/TabView.h"

namespace test_layers_tabs_tests {
namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;

// Adding a layer that already has a superlayer detaches it from the old one first, so a layer sits
// in one list of sublayers at a time. The refusals keep the tree free of cycles: top already holds
// b, so putting top under b would close a loop.
TEST(Layers, TreesMovesAndRefusals) {
  auto top = ak::Layer::make(ak::Rect(0, 0, 300, 300));
  auto a = ak::Layer::make(ak::Rect(10, 20, 100, 100));
  auto b = ak::GradientLayer::make(ak::Rect(5, 5, 10, 10));
  top->add_sublayer(a);
  a->add_sublayer(b);
  EXPECT_EQ(b->superlayer(), a.get());
  top->add_sublayer(b);  // moves: one superlayer at a time
  EXPECT_TRUE(a->sublayers().empty());
  EXPECT_EQ(top->sublayers().back(), b);
  EXPECT_THROW(b->add_sublayer(top), std::invalid_argument) << "an ancestor";
  EXPECT_THROW(b->add_sublayer(b), std::invalid_argument);
  b->remove_from_superlayer();
  EXPECT_EQ(b->superlayer(), nullptr);
  EXPECT_NO_THROW(b->remove_from_superlayer());
  // Sent by name, the same query answers with a nil value where the C++ accessor gives a null
  // pointer.
  EXPECT_TRUE(ak::perform(*b, "superlayer").is_nil());
}

TEST(Layers, PointsBetweenLayersOfOneTree) {
  auto top = ak::Layer::make(ak::Rect(1000, 1000, 300, 300));
  auto a = ak::Layer::make(ak::Rect(10, 20, 100, 100));
  auto b = ak::Layer::make(ak::Rect(5, 5, 10, 10));
  auto c = ak::Layer::make(ak::Rect(50, 60, 10, 10));
  top->add_sublayer(a);
  a->add_sublayer(b);
  top->add_sublayer(c);
  // The point climbs to the shared ancestor and then descends: (1, 1) in b is (6, 6) in a and (16,
  // 26) in top, and taking off c's origin (50, 60) leaves (-34, -34). The top layer's own origin
  // of 1000 plays no part.
  EXPECT_EQ(b->convert_point_to_layer(ak::Point{1, 1}, c.get()), (ak::Point{-34, -34}));
  EXPECT_EQ(b->convert_point_to_layer(ak::Point{}, nullptr), (ak::Point{15, 25}))
      << "nil: the coordinates of the tree's top layer";
  EXPECT_EQ(b->convert_point_to_layer(ak::Point{}, top.get()), (ak::Point{15, 25}));
  auto stranger = ak::Layer::make();
  // A layer in another tree shares no ancestor with b, so there is no common space to convert
  // through.
  EXPECT_THROW(b->convert_point_to_layer(ak::Point{}, stranger.get()), std::invalid_argument);
}

TEST(Layers, ASublayerOutlivesItsSuperlayer) {
  auto kept = ak::Layer::make();
  {
    auto gone = ak::Layer::make();
    gone->add_sublayer(kept);
  }
  // The child holds no ownership of its parent, so when the parent dies both ways of asking for it
  // must give null rather than a dangling pointer.
  EXPECT_EQ(kept->superlayer(), nullptr);
  EXPECT_TRUE(kept->superlayer_ref() == nullptr);
}

TEST(Layers, ByName) {
  // Creation by name must honour the receiving class: the cast below succeeds only if the message
  // to the gradient class made a gradient layer.
  auto made = ak::GradientLayer::klass().send("layer");
  auto gradient = made.object_as<ak::GradientLayer>();
  ASSERT_TRUE(gradient);
  auto color = std::make_shared<pf::ColorObject>(pf::Color::rgba(1, 0, 0, 1));
  auto ref = ak::perform(*color, "CGColor");
  ASSERT_TRUE(ref.object_as<ak::ColorRef>());
  ak::perform(*gradient, "setColors:", {pf::Value(pf::Array{ref})});
  EXPECT_EQ(gradient->colors(), (pf::Array{ref}));
  EXPECT_THROW(ak::perform(*gradient, "setColors:", {pf::Value(3)}), std::invalid_argument);
  auto plain = ak::Layer::klass().send("layer").object_as<ak::Layer>();
  ASSERT_TRUE(plain);
  // The message belongs to the gradient class alone; a plain layer must not claim it.
  EXPECT_FALSE(ak::answers(*plain, "setColors:"));
  ak::perform(*plain, "setFrame:", {ak::to_value(ak::Rect(1, 2, 3, 4))});
  EXPECT_EQ(plain->frame(), ak::Rect(1, 2, 3, 4));
}

TEST(TabViews, ItemsPagesAndLifetimes) {
  auto tabs = ak::TabView::make(ak::Rect(0, 0, 300, 200));
  // Measured while there is no tab yet, so that it can be compared once the first one is in.
  const ak::Rect before = tabs->content_rect();
  auto one = ak::TabViewItem::make(pf::Value::symbol("one"));
  one->set_label("One");
  tabs->add_tab_view_item(one);
  EXPECT_EQ(tabs->content_rect(), before) << "the area does not move with the first tab";
  EXPECT_GT(before.origin.y, 0);
  EXPECT_EQ(before.size.height, 200 - before.origin.y);
  auto page = ak::View::make(tabs->content_rect());
  one->set_view(page);
  EXPECT_EQ(tabs->tab_widget()->widget(0), page->widget());
  auto two = ak::TabViewItem::make(pf::Value(2));
  tabs->add_tab_view_item(two);
  // The item is already in the tab view, so the new label has to be passed on to the existing tab.
  two->set_label("Two");
  EXPECT_EQ(tabs->tab_widget()->tabText(1).toStdString(), "Two");
  auto replacement = ak::View::make();
  one->set_view(replacement);
  EXPECT_EQ(tabs->tab_widget()->widget(0), replacement->widget());
  // The local variable still owns the old page, so its widget must be detached, not deleted with
  // the tab's contents.
  EXPECT_EQ(page->widget()->parent(), nullptr) << "a replaced view keeps its widget";
  // A view whose last holder was its item: dropping it leaves the other tabs where they are.
  auto three = ak::TabViewItem::make(pf::Value("three"));
  tabs->add_tab_view_item(three);
  // The item is the sole owner of this view, as is the case for the next one.
  three->set_view(ak::View::make());
  two->set_view(ak::View::make());
  // Clearing destroys the view and its widget. QTabWidget drops a tab whose page is deleted, which
  // would shift the later tabs down, so the count, the third page and the second label are checked
  // next.
  two->set_view(nullptr);
  ASSERT_EQ(tabs->tab_widget()->count(), 3);
  EXPECT_EQ(tabs->tab_widget()->widget(2), three->view()->widget());
  EXPECT_EQ(tabs->tab_widget()->tabText(1).toStdString(), "Two");
  tabs->remove_tab_view_item(three);
  tabs->remove_tab_view_item(two);
  EXPECT_EQ(tabs->number_of_tab_view_items(), 1);
  EXPECT_EQ(two->tab_view(), nullptr);
  // The tab view goes first: the item's view keeps its widget.
  tabs.reset();
  EXPECT_EQ(one->tab_view(), nullptr);
  EXPECT_EQ(replacement->widget()->parent(), nullptr);
  // Moving the view writes to its widget, which would be a use after free if the widget had died
  // with the tab widget.
  replacement->set_frame(ak::Rect(0, 0, 10, 10));
}

}  // namespace
}  // namespace test_layers_tabs_tests
