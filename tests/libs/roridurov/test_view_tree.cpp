// Appending and prepending children of views and layers, the first responder, conversions of
// rectangles and points (nil: the window's base coordinates), and attributes whose writers ask
// for a redraw on a change and announce every write.
#include <gtest/gtest.h>

#include "libs/roridurov/cocoa/Description.h"
#include "libs/roridurov/osx/ui/ViewTree.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/KeyValueObserving.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;

std::vector<ak::View*> subviews_of(const ak::View& v) {
  std::vector<ak::View*> out;
  for (const auto& s : v.subviews())
    out.push_back(s.get());
  return out;
}

std::vector<ak::Layer*> sublayers_of(const ak::Layer& l) {
  std::vector<ak::Layer*> out;
  for (const auto& s : l.sublayers())
    out.push_back(s.get());
  return out;
}

TEST(ViewTree, AppendAndUnshiftPlaceViewsAndLayersDifferently) {
  auto a = ak::View::make(), b = ak::View::make(), c = ak::View::make();
  EXPECT_EQ(&RoridUrov::append(*a, b), a.get());
  EXPECT_EQ(&RoridUrov::append(*a, c), a.get());
  EXPECT_EQ(subviews_of(*a), (std::vector<ak::View*>{b.get(), c.get()}));

  // Views: directly above the back-most subview, which stays at the back.
  auto p = ak::View::make(), q = ak::View::make(), x = ak::View::make();
  auto only = ak::View::make();
  EXPECT_EQ(&RoridUrov::unshift(*only, x), only.get());
  EXPECT_EQ(subviews_of(*only), (std::vector<ak::View*>{x.get()}));
  auto host = ak::View::make();
  RoridUrov::append(RoridUrov::append(*host, p), q);
  RoridUrov::unshift(*host, x);
  EXPECT_EQ(subviews_of(*host), (std::vector<ak::View*>{p.get(), x.get(), q.get()}));
  EXPECT_TRUE(only->subviews().empty());  // x moved

  // Layers: behind every sublayer.
  auto lp = ak::Layer::make(), lq = ak::Layer::make(), lx = ak::Layer::make();
  auto layer = ak::Layer::make();
  RoridUrov::append(RoridUrov::append(*layer, lp), lq);
  EXPECT_EQ(&RoridUrov::unshift(*layer, lx), layer.get());
  EXPECT_EQ(sublayers_of(*layer), (std::vector<ak::Layer*>{lx.get(), lp.get(), lq.get()}));
  EXPECT_EQ(lx->superlayer(), layer.get());

  // By name, answering the receiver.
  auto z = ak::View::make();
  EXPECT_EQ(host->send("<<", {pf::Value(std::static_pointer_cast<pf::Object>(z))}).as_object(),
            host);
  EXPECT_EQ(host->subviews().back(), z);
  EXPECT_EQ(
      layer->send("unshift", {pf::Value(std::static_pointer_cast<pf::Object>(lq))}).as_object(),
      layer);
  EXPECT_EQ(layer->sublayers().front(), lq);
}

TEST(ViewTree, FirstResponderIsTheWindowsWhereverItIs) {
  auto loose = ak::View::make();
  EXPECT_TRUE(RoridUrov::first_responder(*loose).is_nil());

  auto window = ak::Window::make(ak::Rect(0, 0, 300, 200));
  auto inner = ak::View::make(ak::Rect(10, 10, 50, 20));
  auto other = ak::TextField::make();
  RoridUrov::append(*window->content_view(), inner);
  RoridUrov::append(*window->content_view(), other);
  // No view has the focus: the window itself answers.
  EXPECT_EQ(RoridUrov::first_responder(*inner).as_object().get(), window.get());
  window->make_first_responder(other.get());
  EXPECT_EQ(RoridUrov::first_responder(*inner).as_object().get(), other.get());
  EXPECT_EQ(inner->send("first_responder").as_object().get(), other.get());
}

TEST(ViewTree, ConversionsAndNil) {
  auto window = ak::Window::make(ak::Rect(0, 0, 400, 300));
  const auto& content = window->content_view();
  auto outer = ak::View::make(ak::Rect(20, 30, 200, 100));
  auto inner = ak::View::make(ak::Rect(5, 7, 100, 50));
  RoridUrov::append(*content, outer);
  RoridUrov::append(*outer, inner);

  // nil: the base coordinates of the window (the tree's root).
  EXPECT_EQ(RoridUrov::convert_origin_to(*inner, nullptr), (ak::Point{25, 37}));
  EXPECT_EQ(RoridUrov::convert_origin_to(*inner, outer.get()), (ak::Point{5, 7}));
  EXPECT_EQ(RoridUrov::convert_origin_from(*inner, nullptr), (ak::Point{-25, -37}));
  EXPECT_EQ(RoridUrov::convert_point_from(*inner, ak::Point{30, 40}, nullptr), (ak::Point{5, 3}));
  EXPECT_EQ(RoridUrov::convert_rect_to(*inner, ak::Rect(1, 2, 3, 4), nullptr),
            ak::Rect(26, 39, 3, 4));
  EXPECT_EQ(RoridUrov::convert_rect_from(*outer, ak::Rect(26, 39, 3, 4), nullptr),
            ak::Rect(6, 9, 3, 4));
  EXPECT_EQ(RoridUrov::convert_rect_from(*inner, ak::Rect(0, 0, 3, 4), outer.get()),
            ak::Rect(-5, -7, 3, 4));
  // The frame's size at (0, 0), whatever the origin.
  EXPECT_EQ(RoridUrov::convert_frame_to(*inner, nullptr), ak::Rect(25, 37, 100, 50));
  EXPECT_EQ(RoridUrov::convert_frame_from(*outer, *inner), ak::Rect(5, 7, 100, 50));

  // An unflipped superview counts y upward from its bottom edge: the rectangle stays upright.
  auto up = ak::View::make(ak::Rect(0, 0, 100, 100));
  auto child = ak::View::make(ak::Rect(10, 10, 20, 30));
  up->set_flipped(false);
  RoridUrov::append(*up, child);
  EXPECT_EQ(RoridUrov::convert_frame_to(*child, up.get()), ak::Rect(10, 10, 20, 30));

  // By name: geometry as boxed values; convert_frame_from needs a view, the others take nil.
  EXPECT_EQ(ak::rect_from(inner->send("convert_rect:from:",
                                      {ak::to_value(ak::Rect(25, 37, 1, 1)), pf::Value()})),
            ak::Rect(0, 0, 1, 1));
  EXPECT_THROW(inner->send("convert_frame_from", {pf::Value()}), pf::NoMethodError);
  EXPECT_EQ(ak::point_from(inner->send("convert_origin_to", {pf::Value()})), (ak::Point{25, 37}));
}

// A view class with two attributes, and an observer that records each announcement together
// with whether a redraw had been asked for by then.
class Gauge : public ak::View {
 public:
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& cls = pf::ClassRegistry::define("TreeTestGauge", &ak::View::klass());
    return cls;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
  static std::shared_ptr<Gauge> make() { return std::make_shared<Gauge>(); }
};

class Recorder : public pf::KeyValueObserver {
 public:
  void observe_value_for_key_path(const std::string& key, pf::Object& object,
                                  const pf::Dictionary& change, void*) override {
    seen.push_back(key + (dynamic_cast<ak::View&>(object).needs_display() ? " redraw" : "") + " " +
                   RoridUrov::inspect_text(change.get(pf::kKeyValueChangeOldKey)) + "->" +
                   RoridUrov::inspect_text(change.get(pf::kKeyValueChangeNewKey)));
  }
  std::vector<std::string> seen;
};

TEST(ViewTree, AttributesAskForARedrawOnlyOnAChangeAndAnnounceEveryWrite) {
  EXPECT_EQ(RoridUrov::attr_updates(Gauge::klass(), {}), std::vector<std::string>{});
  EXPECT_EQ(RoridUrov::attr_updates(Gauge::klass(), {"level", "_tint2"}),
            (std::vector<std::string>{"level", "_tint2"}));
  EXPECT_THROW(RoridUrov::attr_updates(Gauge::klass(), {"ok", "2bad"}), std::invalid_argument);
  EXPECT_FALSE(Gauge::make()->responds_to("ok"));  // nothing declared

  auto gauge = Gauge::make();
  auto recorder = std::make_shared<Recorder>();
  gauge->add_observer(recorder, "level",
                      pf::kKeyValueObservingOptionOld | pf::kKeyValueObservingOptionNew);
  struct Step {
    pf::Value value;
    bool redraw;
  };
  const Step steps[] = {
      {pf::Value(int64_t(1)), true},   // nil to 1
      {pf::Value(1.0), false},         // 1.0 over 1 is no change
      {pf::Value(int64_t(1)), false},  // the same value
      {pf::Value("1"), true},          // a text is not a number
      {pf::Value(), true},             // back to nil
  };
  for (const auto& step : steps) {
    gauge->set_needs_display(false);
    gauge->send("level=", {step.value});
    EXPECT_EQ(gauge->needs_display(), step.redraw) << step.value.inspect();
    EXPECT_EQ(gauge->send("level"), step.value);
  }
  // Every write announced once, after the redraw request.
  EXPECT_EQ(recorder->seen,
            (std::vector<std::string>{"level redraw nil->1", "level 1->1.0", "level 1.0->1",
                                      "level redraw 1->\"1\"", "level redraw \"1\"->nil"}));
  EXPECT_EQ(gauge->instance_variables(), (std::vector<std::string>{"@level", "@_tint2"}));

  // By name on the class.
  const pf::Value names =
      Gauge::klass().send("attr_updates", {pf::Value::symbol("angle"), pf::Value("sweep")});
  EXPECT_EQ(names.inspect(), "[:angle, :sweep]");
  EXPECT_TRUE(gauge->responds_to("sweep="));
  EXPECT_FALSE(ak::View::make()->responds_to("sweep"));
}

}  // namespace
