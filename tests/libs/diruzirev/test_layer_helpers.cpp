// Layer layouts: roots, sublayers and gradient colours; the layer frame words and placements.
#include <gtest/gtest.h>

#include "libs/diruzirev/LayerHelpers.h"
#include "platform/appkit/Layer.h"
#include "platform/foundation/Color.h"
#include "tests/libs/diruzirev/ScriptLayout.h"
#include "tests/support/Support.h"

namespace test_layer_helpers_tests {
namespace {

using namespace DiruziRev;
using diruzirev_test::as;
using diruzirev_test::ScriptLayout;
using diruzirev_test::ScriptOf;
using diruzirev_test::sym;
namespace ak = platform::appkit;
using V = pf::Value;
using LayerLayout = ScriptOf<CALayerHelpers>;
using GradientLayout = ScriptOf<CAGradientLayerHelpers>;
using radodora::testing::LogCapture;

V obj(const std::shared_ptr<pf::Object>& o) {
  return V(o);
}

V rect(double x, double y, double w, double h) {
  return ak::to_value(ak::Rect(x, y, w, h));
}

// Boxed geometry compares by identity: compare what it holds.
std::string shown(const V& v) {
  // Values that hold no geometry go through inspect, which keeps 10 and 10.0 apart, so the word
  // table also pins that a word answers a float.
  if (auto r = ak::rect_from(v)) return ak::to_string(*r);
  if (auto p = v.object_as<ak::PointValue>()) return ak::to_string(p->point);
  if (auto z = v.object_as<ak::SizeValue>()) return ak::to_string(z->size);
  return v.inspect();
}

TEST(LayerLayouts, DefaultRootsPerClassAndAddBeforeRoot) {
  auto plain = LayerLayout::make();
  // Storing the script runs nothing; the first call of layer() does. The second call answers the
  // same root, and the run count of 1 shows that the script was not repeated.
  plain->script = [](LayerLayout& l) { l.root(sym("top")); };
  auto root = plain->layer();
  EXPECT_EQ(&as<ak::Layer>(root)->object_class(), &ak::Layer::klass());
  EXPECT_EQ(plain->get(sym("top")), root);
  EXPECT_EQ(plain->layer(), root);
  EXPECT_EQ(plain->layout_runs, 1);

  auto gradient = GradientLayout::make();
  gradient->script = [](GradientLayout& l) { l.root(sym("top")); };
  EXPECT_TRUE(as<ak::GradientLayer>(gradient->layer()));

  auto early = LayerLayout::make();
  V added;
  // No root is declared here: add has to have a default root made to take the layer, and its
  // answer is the very layer that ends up as the root's sublayer.
  early->script = [&](LayerLayout& l) { added = l.add(V(obj(ak::Layer::make())), sym("first")); };
  auto early_root = as<ak::Layer>(early->layer());
  ASSERT_TRUE(early_root);
  EXPECT_EQ(early_root->sublayers().size(), 1u);
  EXPECT_EQ(obj(early_root->sublayers()[0]), added);
}

// A layer class of the application's own.
class TintLayer : public ak::GradientLayer {
 public:
  // The function-local static registers the class once, at the first call, with the gradient layer
  // as its parent. The "layer" singleton method gives the class its own way to make an instance,
  // so that a layout asking the class for a root gets a TintLayer.
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& c = []() -> pf::ClassInfo& {
      pf::ClassInfo& k = pf::ClassRegistry::define("Test::TintLayer", &ak::GradientLayer::klass());
      k.define_singleton_method("layer", [](pf::ClassInfo&, const pf::Args&, const pf::Block&) {
        return V(std::static_pointer_cast<pf::Object>(std::make_shared<TintLayer>()));
      });
      return k;
    }();
    return c;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
};

TEST(LayerLayouts, RegisteredTargetClassesAndLayerInAViewLayout) {
  // A layer layout class that registers a layer class of its own gets roots of that class.
  auto own = LayerLayout::make();
  // The target class is registered for the layout's class and has to be in place before layer()
  // runs the script, since the root is created there.
  BaseLayout::targets(own->object_class(), &TintLayer::klass());
  own->script = [](LayerLayout& l) { l.root(sym("top")); };
  EXPECT_TRUE(as<TintLayer>(own->layer()));

  // In a view layout, `layer` with a layer as the target answers the layout's root view.
  auto views = ScriptLayout::make();
  views->script = [](ScriptLayout& l) { l.root(sym("root")); };
  const V root = views->view();
  views->context(obj(ak::Layer::make()), [&] { EXPECT_EQ(views->send("layer"), root); });
}

TEST(LayerLayouts, OrderingOptionsAreIgnoredSilentlyAndRemoval) {
  LogCapture log;
  auto layout = LayerLayout::make();
  V a, b, c;
  layout->script = [&](LayerLayout& l) {
    l.root(sym("top"), {}, [&] {
      a = l.add(ak::Layer::klass(), sym("a"));
      b = l.add(ak::Layer::klass(), sym("b"), pf::Dictionary{{"z_index", 1}});
      // The value given to behind was assigned two statements earlier in the same block. If the
      // option counted, c would come before a; the layers stay in the order a, b, c.
      c = l.add(ak::GradientLayer::klass(), sym("c"), pf::Dictionary{{"behind", a}});
    });
  };
  auto root = as<ak::Layer>(layout->layer());
  std::vector<V> order;
  for (const auto& s : root->sublayers())
    order.push_back(obj(s));
  EXPECT_EQ(order, (std::vector<V>{a, b, c})) << "appended as without options";
  EXPECT_TRUE(log.messages().empty());
  // Removal goes by id and takes the layer out of its superlayer; the value b still holds the
  // layer, so its cleared superlayer can be read.
  layout->remove(sym("b"));
  EXPECT_EQ(as<ak::Layer>(b)->superlayer(), nullptr);
  EXPECT_EQ(root->sublayers().size(), 2u);
}

TEST(LayerLayouts, GradientColours) {
  auto layout = ScriptLayout::make();  // a view layout, reaching the layer helpers by forwarding
  auto gradient = ak::GradientLayer::make();
  auto plain = ak::Layer::make();
  const pf::Color red = pf::Color::rgba(1, 0, 0, 1);
  auto reference = ak::ColorRef::make(pf::Color::rgba(0, 0, 1, 1));
  layout->context(obj(gradient), [&] {
    // The array mixes a colour and a reference: the first is wrapped into a ColorRef, the second
    // goes in as the same object. The answer equals what the gradient then stores.
    V answer = layout->send("colors",
                            {V(pf::Array{V(std::make_shared<pf::ColorObject>(red)), reference})});
    ASSERT_TRUE(answer.is_array());
    const pf::Array& list = answer.as_array();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(as<ak::ColorRef>(list[0])->color(), red) << "a colour becomes its reference";
    EXPECT_EQ(list[1], reference) << "a reference is kept";
    EXPECT_EQ(gradient->colors(), list);
    // An empty array is a value to set and not a request to read, so it clears the colours.
    EXPECT_EQ(layout->send("colors", {V(pf::Array{})}), V(pf::Array{}));
    EXPECT_TRUE(gradient->colors().empty());
  });
  layout->context(obj(plain), [&] {
    try {
      // A plain layer has no colors method, so the call falls through the helpers to the layer,
      // whose class name then appears in the error.
      layout->send("colors", {V(pf::Array{})});
      ADD_FAILURE() << "a plain layer has no colours";
    } catch (const pf::NoMethodError& e) {
      EXPECT_NE(std::string(e.what()).find("CALayer"), std::string::npos)
          << "it reached the layer itself: " << e.what();
    }
  });
}

// A layer at (5, 5, 40, 20) inside a 300 × 200 superlayer, with its helper at hand.
struct Styled {
  std::shared_ptr<LayerLayout> layout = LayerLayout::make();
  std::shared_ptr<ak::Layer> super = ak::Layer::make(ak::Rect(0, 0, 300, 200));
  std::shared_ptr<ak::Layer> layer = ak::Layer::make(ak::Rect(5, 5, 40, 20));
  Styled() { super->add_sublayer(layer); }
  // Runs the words with the layer as the current target.
  void with(const std::function<void(LayerLayout&)>& body) {
    layout->context(obj(layer), [&] { body(*layout); });
  }
};

TEST(LayerFrameWords, TheWordTable) {
  struct Case {
    const char* word;
    V amount;
    ak::Rect frame;
    V answer;
  };
  // For these layers y grows downward, so top is the same as y and bottom is the far edge: bottom
  // 100 gives y = 100 - 20 = 80. Likewise right 100 gives x = 100 - 40 = 60, and center_x 50 gives
  // 50 - 20 = 30. The answer is the amount, not the origin; a percentage is resolved first, 50% of
  // 300 to 150.0.
  const std::vector<Case> cases = {
      {"x", V(10), ak::Rect(10, 5, 40, 20), V(10.0)},
      {"left", V(10), ak::Rect(10, 5, 40, 20), V(10.0)},
      {"right", V(100), ak::Rect(60, 5, 40, 20), V(100.0)},
      {"bottom", V(100), ak::Rect(5, 80, 40, 20), V(100.0)},
      {"center_x", V(50), ak::Rect(30, 5, 40, 20), V(50.0)},
      {"center_y", V(50), ak::Rect(5, 40, 40, 20), V(50.0)},
      {"top", V(0), ak::Rect(5, 0, 40, 20), V(0.0)},
      {"y", V(0), ak::Rect(5, 0, 40, 20), V(0.0)},
      {"width", V("50%"), ak::Rect(5, 5, 150, 20), V(150.0)},
      {"size", V(pf::Array{V(10), V(12)}), ak::Rect(5, 5, 10, 12), ak::to_value(ak::Size{10, 12})},
      {"frame", rect(1, 2, 3, 4), ak::Rect(1, 2, 3, 4), rect(1, 2, 3, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Styled s;
    s.with([&](LayerLayout& l) { EXPECT_EQ(shown(l.send(c.word, {c.amount})), shown(c.answer)); });
    EXPECT_EQ(s.layer->frame(), c.frame);
  }
  Styled s;
  s.with([&](LayerLayout& l) {
    EXPECT_EQ(shown(l.send("center", {V(pf::Array{V(50), V(50)})})),
              shown(ak::to_value(ak::Point{50, 50})));
  });
  EXPECT_EQ(s.layer->frame(), ak::Rect(30, 40, 40, 20));
}

TEST(LayerFrameWords, PercentagesWithoutASuperlayer) {
  // Not attached yet: the parent proxy (the enclosing element) is the base.
  auto layout = LayerLayout::make();
  auto outer = ak::Layer::make(ak::Rect(0, 0, 300, 100));
  auto loose = ak::Layer::make(ak::Rect(0, 0, 10, 10));
  // The nesting makes outer the enclosing element without attaching loose to it: 50% of 300 is
  // 150, and the height stays 10.
  layout->context(obj(outer),
                  [&] { layout->context(obj(loose), [&] { layout->send("width", {V("50%")}); }); });
  EXPECT_EQ(loose->frame(), ak::Rect(0, 0, 150, 10));
  // With neither, nothing is written.
  auto alone = LayerLayout::make();
  // One context alone provides no enclosing element. The error comes before a write, so loose
  // keeps the width of 150 from the step before.
  alone->context(obj(loose), [&] {
    EXPECT_THROW(alone->send("width", {V("50%")}), NoSuperviewError);
    EXPECT_THROW(alone->send("x", {V("10%")}), NoSuperviewError);
  });
  EXPECT_EQ(loose->frame(), ak::Rect(0, 0, 150, 10));
}

TEST(LayerFrameWords, Placements) {
  auto layout = LayerLayout::make();
  auto super = ak::Layer::make(ak::Rect(0, 0, 300, 300));
  auto reference = ak::Layer::make(ak::Rect(0, 0, 100, 50));
  auto neighbour = ak::Layer::make(ak::Rect(0, 100, 50, 30));
  auto layer = ak::Layer::make(ak::Rect(7, 7, 20, 10));
  super->add_sublayer(reference);
  super->add_sublayer(neighbour);
  super->add_sublayer(layer);
  const V size{pf::Dictionary{{"width", V(20)}, {"height", V(10)}}};
  layout->context(obj(layer), [&] {
    // Corner words line up the matching edges: 100 - 20 = 80 and 50 - 10 = 40. from_center halves
    // those gaps to (40, 20), and from_top centres along x alone. The layer's own origin (7, 7)
    // does not enter the result.
    EXPECT_EQ(shown(layout->send("from_bottom_right", {obj(reference), size})),
              shown(rect(80, 40, 20, 10)));
    EXPECT_EQ(shown(layout->send("from_center", {obj(reference), size})),
              shown(rect(40, 20, 20, 10)));
    EXPECT_EQ(shown(layout->send("from_top", {obj(reference), size})), shown(rect(40, 0, 20, 10)));
    EXPECT_EQ(shown(layout->send("from_top_left", {V(pf::Dictionary{{"w", V(10)}, {"h", V(10)}})})),
              shown(rect(0, 0, 10, 10)))
        << "options alone: against the superlayer";
    const V wide{pf::Dictionary{{"width", V(50)}, {"height", V(10)}}};
    const V tall{pf::Dictionary{{"width", V(20)}, {"height", V(30)}}};
    // The neighbour words work from (0, 100, 50, 30) with y downward: above is 100 - 10 = 90,
    // below 100 + 30 = 130, before 0 - 20 = -20 and right_of 0 + 50 = 50.
    EXPECT_EQ(shown(layout->send("above", {obj(neighbour), wide})), shown(rect(0, 90, 50, 10)));
    EXPECT_EQ(shown(layout->send("below", {obj(neighbour), wide})), shown(rect(0, 130, 50, 10)));
    EXPECT_EQ(shown(layout->send("before", {obj(neighbour), tall})), shown(rect(-20, 100, 20, 30)));
    EXPECT_EQ(shown(layout->send("right_of", {obj(neighbour), tall})),
              shown(rect(50, 100, 20, 30)));
    // x and y are offsets from the neighbour's origin: (0 + 5, 100 + 5).
    EXPECT_EQ(shown(layout->send("relative_to", {obj(neighbour),
                                                 V(pf::Dictionary{{"x", V(5)},
                                                                  {"y", V(5)},
                                                                  {"width", V(10)},
                                                                  {"height", V(10)},
                                                                  {"relative", V(false)}})})),
              shown(rect(5, 105, 10, 10)));
    // The two axes may be given in different ways: the number 5 is an offset from the neighbour's
    // x, and :min takes its y, 100.
    EXPECT_EQ(shown(layout->send(
                  "_calculate_frame",
                  {size, obj(neighbour), V(pf::Dictionary{{"x", V(5)}, {"y", sym("min")}})})),
              shown(rect(5, 100, 20, 10)));
    EXPECT_THROW(layout->send("_calculate_frame",
                              {size, obj(neighbour),
                               V(pf::Dictionary{{"x", sym("above")}, {"y", sym("min")}})}),
                 pf::ValueTypeError);
    EXPECT_THROW(layout->send("above", {V(), size}), std::runtime_error);
  });
  EXPECT_EQ(layer->frame(), ak::Rect(7, 7, 20, 10)) << "placements write nothing";
  // The inner placement answers a rectangle and the frame word writes it, so it is the outer call
  // that moves the layer.
  layout->context(obj(layer), [&] {
    layout->send("frame", {layout->send("from_top", {obj(reference), size})});
  });
  EXPECT_EQ(layer->frame(), ak::Rect(40, 0, 20, 10));
}

}  // namespace
}  // namespace test_layer_helpers_tests
