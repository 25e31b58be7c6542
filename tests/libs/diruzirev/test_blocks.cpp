// Constraint words, constraints targets and `constraints` blocks of style methods, up to a
// cell layout solved in an offscreen window.
#include <gtest/gtest.h>

#include <QWidget>

#include "libs/diruzirev/ConstraintsTarget.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Window.h"
#include "tests/libs/diruzirev/ScriptLayout.h"
#include "tests/support/Support.h"

namespace {

using namespace DiruziRev;
using diruzirev_test::as;
using diruzirev_test::ScriptLayout;
using diruzirev_test::sym;
namespace ak = platform::appkit;
using V = pf::Value;
using radodora::testing::run_until;

// A view with a natural size chosen by the test.
class Natural : public ak::View {
 public:
  // The class is registered inside the initialiser of a static local, so `define` runs once, on
  // the first call, and later calls answer the same ClassInfo. Its `new` answers a Natural upcast
  // to Object.
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& c = []() -> pf::ClassInfo& {
      pf::ClassInfo& c = pf::ClassRegistry::define("Test::Natural", &ak::View::klass());
      c.define_singleton_method("new", [](pf::ClassInfo&, const pf::Args&, const pf::Block&) {
        return V(std::static_pointer_cast<pf::Object>(std::make_shared<Natural>()));
      });
      return c;
    }();
    return c;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
  ak::Size intrinsic_content_size() const override { return natural; }
  // Both sides start without a metric, so a test that needs a ratio must set this before it runs
  // the word that reads the size.
  ak::Size natural{ak::kNoIntrinsicMetric, ak::kNoIntrinsicMetric};
};

// Words run with a constraints target pushed, outside any build: nothing is resolved.
struct Words {
  // Members are initialised in the order they are declared, and `target` is built from `view`, so
  // `view` has to stay above it.
  std::shared_ptr<ScriptLayout> layout = ScriptLayout::make();
  std::shared_ptr<Natural> view = std::make_shared<Natural>();
  std::shared_ptr<ConstraintsTarget> target = std::make_shared<ConstraintsTarget>(view);
  // Opens a context on the constraints target rather than on the bare view, so that the words in
  // `body` record their constraints in `target`, where the test can count them afterwards.
  void run(const std::function<void(ScriptLayout&)>& body) {
    layout->context(V(std::static_pointer_cast<pf::Object>(target)), [&] { body(*layout); });
  }
};

TEST(ConstraintWords, WhatEachWordMakes) {
  // A nil `relationship` means that the word left the relation open. It is what tells `left` from
  // `left 0`: both have the constant 0, but the second relates by equality. Words for a point or a
  // size expect arrays, with a single number spread over both parts, so `origin 5` gives [5, 5].
  struct Case {
    const char* name;
    std::function<Constraint&(ScriptLayout&)> word;
    V attribute, relationship, constant;
    const pf::ClassInfo* kind;
  };
  // Kinds are compared by the address of their ClassInfo, which tells a plain constraint from a
  // point or size constraint whatever its attributes are.
  const auto* plain = &Constraint::klass();
  const Case cases[] = {
      {"left 10", [](ScriptLayout& l) -> Constraint& { return l.left(10); }, sym("left"),
       sym("equal"), V(10), plain},
      {"x 10", [](ScriptLayout& l) -> Constraint& { return l.word("x", 10); }, sym("left"),
       sym("equal"), V(10), plain},
      {"left alone", [](ScriptLayout& l) -> Constraint& { return l.left(); }, sym("left"), V(),
       V(0), plain},
      {"left 0 is a value", [](ScriptLayout& l) -> Constraint& { return l.left(0); }, sym("left"),
       sym("equal"), V(0), plain},
      {"left false is none", [](ScriptLayout& l) -> Constraint& { return l.left(V(false)); },
       sym("left"), V(), V(0), plain},
      {"min_left", [](ScriptLayout& l) -> Constraint& { return l.word("min_left", 10); },
       sym("left"), sym("gte"), V(10), plain},
      {"max_top", [](ScriptLayout& l) -> Constraint& { return l.word("max_top", 5); }, sym("top"),
       sym("lte"), V(5), plain},
      {"width alone has no relation", [](ScriptLayout& l) -> Constraint& { return l.width(); },
       sym("width"), V(), V(0), plain},
      {"height alone relates by equality",
       [](ScriptLayout& l) -> Constraint& { return l.height(); }, sym("height"), sym("equal"), V(0),
       plain},
      {"h 20", [](ScriptLayout& l) -> Constraint& { return l.word("h", 20); }, sym("height"),
       sym("equal"), V(20), plain},
      {"min_height", [](ScriptLayout& l) -> Constraint& { return l.word("min_height", 20); },
       sym("height"), sym("gte"), V(20), plain},
      {"max_height", [](ScriptLayout& l) -> Constraint& { return l.word("max_height", 20); },
       sym("height"), sym("lte"), V(20), plain},
      {"center", [](ScriptLayout& l) -> Constraint& { return l.center(); },
       V(pf::Array{sym("center_x"), sym("center_y")}), V(), V(pf::Array{0, 0}),
       &PointConstraint::klass()},
      {"origin 5", [](ScriptLayout& l) -> Constraint& { return l.word("origin", 5); },
       V(pf::Array{sym("left"), sym("top")}), sym("equal"), V(pf::Array{5, 5}),
       &PointConstraint::klass()},
      {"max_bottom_right",
       [](ScriptLayout& l) -> Constraint& { return l.word("max_bottom_right", 1); },
       V(pf::Array{sym("right"), sym("bottom")}), sym("lte"), V(pf::Array{1, 1}),
       &PointConstraint::klass()},
      {"min_size", [](ScriptLayout& l) -> Constraint& { return l.word("min_size", 8); },
       V(pf::Array{sym("width"), sym("height")}), sym("gte"), V(pf::Array{8, 8}),
       &SizeConstraint::klass()},
  };
  // Each case gets a fresh `Words`, otherwise the count of one record below would include the
  // records of earlier cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Words w;
    w.run([&](ScriptLayout& l) {
      Constraint& r = c.word(l);
      EXPECT_EQ(r.attribute(), c.attribute);
      EXPECT_EQ(r.relationship(), c.relationship);
      EXPECT_EQ(r.constant(), c.constant);
      EXPECT_EQ(&r.object_class(), c.kind);
      // The constraint names the view itself as its target, not the ConstraintsTarget that was
      // pushed.
      EXPECT_EQ(r.target(), V(w.view));
    });
    // A word for a pair, such as `center`, still counts as one record here; it becomes two
    // platform constraints later, when it is applied.
    ASSERT_EQ(w.target->constraints().size(), 1u);  // recorded at once
  }
  // `plus` before a relation negates for width but not for height, whose relation is set.
  Words w;
  w.run([](ScriptLayout& l) {
    EXPECT_EQ(l.width().plus(4).constant(), V(-4));
    EXPECT_EQ(l.height().plus(4).constant(), V(4));
    Constraint& a = l.above(sym("header"));
    EXPECT_EQ(a.attribute(), sym("bottom"));
    EXPECT_EQ(a.attribute2(), sym("top"));
    EXPECT_EQ(a.relative_to(), sym("header"));
    Constraint& b = l.word("left_of", sym("header"));
    EXPECT_EQ(b.attribute(), sym("right"));
    EXPECT_EQ(b.attribute2(), sym("left"));
  });
  // Four words were run: width, height, above and left_of. `plus` changes the constraint it is
  // called on and adds no record.
  EXPECT_EQ(w.target->constraints().size(), 4u);
}

TEST(ConstraintWords, ScaleAndRefusals) {
  Words w;
  // The ratio is the word's own side over the other side: 200 / 50 = 4.0 for the width and 50 /
  // 200 = 0.25 for the height.
  w.view->natural = ak::Size{200, 50};
  w.run([](ScriptLayout& l) {
    Constraint& width = l.width(sym("scale"));
    EXPECT_EQ(width.relative_to(), sym("self"));
    EXPECT_EQ(width.attribute2(), sym("height"));
    EXPECT_EQ(width.multiplier(), V(4.0));
    EXPECT_EQ(width.relationship(), sym("equal"));
    Constraint& height = l.height(sym("scale"));
    EXPECT_EQ(height.attribute2(), sym("width"));
    EXPECT_EQ(height.multiplier(), V(0.25));
    // The prefix still decides the relation when the argument is :scale, so `min_` gives gte where
    // the plain word gives equal.
    EXPECT_EQ(l.word("min_width", sym("scale")).relationship(), sym("gte"));
  });
  // Three records are the baseline for the refusals below, which run on the same `w` and must
  // leave this count as it is.
  ASSERT_EQ(w.target->constraints().size(), 3u);

  struct Case {
    const char* name;
    std::function<void(ScriptLayout&)> word;
    std::string message;
  };
  const Case refused[] = {
      {"scale on a position", [](ScriptLayout& l) { l.left(sym("scale")); },
       "Cannot apply :scale relationship to left"},
      {"scale on a size", [](ScriptLayout& l) { l.size(sym("scale")); },
       "Cannot apply :scale relationship to size"},
      {"above nil", [](ScriptLayout& l) { l.above(V()); },
       "`nil` is not a valid target for making a `above` constraint."},
      {"right_of false", [](ScriptLayout& l) { l.word_with("right_of", {V(false)}); },
       "`false` is not a valid target for making a `after` constraint."},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    w.run([&](ScriptLayout& l) {
      // ADD_FAILURE does not throw, so a word that is wrongly accepted is reported there and the
      // loop goes on to the next case. The catch takes any standard exception, since the cases
      // differ in their messages and the type is not what is checked.
      try {
        c.word(l);
        ADD_FAILURE();
      } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), c.message);
      }
    });
  }
  // A refused word leaves no half-made record behind: the count is the same as before the loop.
  EXPECT_EQ(w.target->constraints().size(), 3u);
  // A natural size without a height gives no finite ratio: refused before it reaches the layout.
  Words flat;
  flat.view->natural = ak::Size{120, ak::kNoIntrinsicMetric};
  flat.run([](ScriptLayout& l) { EXPECT_THROW(l.width(sym("scale")), std::invalid_argument); });
  EXPECT_TRUE(flat.target->constraints().empty());
  // Arity is checked like any call.
  w.run([](ScriptLayout& l) {
    // These calls go by name through `send`, so the number of arguments is checked at run time:
    // none is too few for `above`, two are too many for `min_left`.
    EXPECT_THROW(l.send("above", {}), std::invalid_argument);
    EXPECT_THROW(l.send("min_left", {1, 2}), std::invalid_argument);
  });
}

TEST(ConstraintsTarget, ApplyingRecords) {
  auto root = ak::View::make(ak::Rect(0, 0, 200, 100));
  auto view = ak::View::make();
  // The view needs a superview before anything is applied, because the position and the centring
  // below are relative to it.
  root->add_subview(view);
  auto layout = ScriptLayout::make();
  auto target = std::make_shared<ConstraintsTarget>(view);
  // With nothing recorded, applying gives an empty list and no error.
  EXPECT_TRUE(target->apply_all_constraints(*layout, view).empty());
  EXPECT_TRUE(target->equals(V(view)));
  EXPECT_TRUE(target->equals(V(std::static_pointer_cast<pf::Object>(target))));
  // Equality holds for the wrapped view and for the target itself, but a second target over the
  // same view is a different one.
  EXPECT_FALSE(target->equals(V(std::make_shared<ConstraintsTarget>(view))));

  // The words answer references, so shared pointers are taken through `shared_from_this` to
  // compare each record with what it resolves to after the context has ended.
  std::shared_ptr<Constraint> width, left, quiet, centre;
  layout->context(V(std::static_pointer_cast<pf::Object>(target)), [&] {
    width = std::static_pointer_cast<Constraint>(layout->width(50).shared_from_this());
    left = std::static_pointer_cast<Constraint>(layout->left(10).shared_from_this());
    quiet = std::static_pointer_cast<Constraint>(layout->top(5).deactivate().shared_from_this());
    centre = std::static_pointer_cast<Constraint>(
        layout->center().equals(sym("superview")).shared_from_this());
  });
  PlatformConstraints made = target->apply_all_constraints(*layout, view);
  // Width, left and top give one platform constraint each and the centre gives two, x and y, which
  // makes five. They come in the order the words were run, and the deactivated one keeps its place
  // in the list.
  ASSERT_EQ(made.size(), 5u);
  EXPECT_EQ(made[0], (*width->resolved())[0]);
  EXPECT_EQ(made[1], (*left->resolved())[0]);
  EXPECT_EQ(made[2], (*quiet->resolved())[0]);
  EXPECT_EQ(made[3], (*centre->resolved())[0]);
  EXPECT_EQ(made[4], (*centre->resolved())[1]);
  // A fixed width concerns the view alone, so it is installed on the view. Those that relate the
  // view to its superview are installed on the superview.
  EXPECT_EQ(made[0]->installed_on(), view);
  EXPECT_EQ(made[1]->installed_on(), root);
  EXPECT_EQ(made[2]->installed_on(), nullptr);  // resolved, never installed
  EXPECT_EQ(made[3]->installed_on(), root);
  EXPECT_EQ(made[4]->installed_on(), root);
  // Applying again makes nothing new and installs nothing twice.
  PlatformConstraints again = target->apply_all_constraints(*layout, view);
  EXPECT_EQ(again, made);
  // Three on the root are the left and both halves of the centre; the one on the view is the
  // width. The deactivated top is in neither count.
  EXPECT_EQ(root->constraints().size(), 3u);
  EXPECT_EQ(view->constraints().size(), 1u);
}

TEST(ConstraintsBlocks, RunAfterTheTreeStands) {
  auto layout = ScriptLayout::make();
  double gap = 4;
  bool turned_off_at_call = false;
  layout->style("header", [&](ScriptLayout& l) {
    // This block is queued and runs after the style method has returned, so whatever it captures
    // by reference must still exist then. Here that is the layout and the locals of the test,
    // which live until the end of it.
    l.constraints([&] {
      l.top().equals(sym("superview"));
      l.left().equals(sym("superview"));
      l.right().equals(sym("superview"));
      l.height(20);
    });
  });
  layout->style("body", [&](ScriptLayout& l) {
    // Placed below an element added after it, with a gap read when the block runs.
    l.constraints([&] {
      l.top().equals(sym("footer"), sym("bottom")).plus(gap);
      l.left(0);
      l.width().equals(sym("superview"));
      l.height(30);
    });
    // A block may constrain another element by id; its mask translation goes off at once.
    l.constraints(sym("header"), [] {});
    // Read inside the style method, while the blocks are still waiting, to show that the mask
    // translation is turned off by the call and not by the block. The header must already be
    // reachable by its id at this point.
    turned_off_at_call =
        !as<ak::View>(l.get(sym("header")))->translates_autoresizing_mask_into_constraints();
  });
  layout->style("footer", [&](ScriptLayout& l) {
    l.constraints([&] {
      l.top().equals(sym("header"), sym("bottom"));
      l.left(0);
      l.size().equals(V(pf::Array{60, 10}));
    });
  });
  layout->script = [&](ScriptLayout& l) {
    l.root(sym("root"), {}, [&] {
      l.add(ak::View::klass(), sym("header"));
      l.add(ak::View::klass(), sym("body"));
      l.add(ak::View::klass(), sym("footer"));
    });
    // If the gap were read when the style ran, the body would end up at 34 instead of 36.
    gap = 6;  // changed after the style ran, before the blocks run
  };
  auto root = as<ak::View>(layout->view());
  EXPECT_TRUE(turned_off_at_call);
  // The root gets its size after the build, and the constraints already installed are solved
  // against it by the layout pass on the next line.
  root->set_frame(ak::Rect(0, 0, 100, 100));
  root->layout_subtree_if_needed();
  EXPECT_EQ(as<ak::View>(layout->get(sym("header")))->frame(), ak::Rect(0, 0, 100, 20));
  EXPECT_EQ(as<ak::View>(layout->get(sym("footer")))->frame(), ak::Rect(0, 20, 60, 10));
  // The header ends at 20, the footer takes 20 to 30, and the gap of 6 puts the top of the body at
  // 36. The width of 100 comes from the root.
  EXPECT_EQ(as<ak::View>(layout->get(sym("body")))->frame(), ak::Rect(0, 36, 100, 30));
}

TEST(ConstraintsBlocks, OutsideTheBuildAndInsideAContext) {
  auto layout = ScriptLayout::make();
  layout->script = [](ScriptLayout& l) { l.root(sym("root")); };
  auto root = as<ak::View>(layout->view());
  auto host = ak::View::make(ak::Rect(0, 0, 80, 40));
  // The root must be in its host before the call below, since that call installs at once and its
  // constraints refer to the superview.
  host->add_subview(root);
  // No context open: the root is constrained and installed before the call returns.
  V answer = layout->constraints([&] {
    layout->left(0);
    layout->top(0);
    layout->width().equals(sym("superview"));
    layout->height(12);
  });
  EXPECT_EQ(as<ak::View>(answer), root);
  EXPECT_FALSE(root->translates_autoresizing_mask_into_constraints());
  // Left, top and width relate the root to its host and are installed there. The height of 12
  // concerns the root alone and is not counted here.
  EXPECT_EQ(host->constraints().size(), 3u);
  host->layout_subtree_if_needed();
  EXPECT_EQ(root->frame(), ak::Rect(0, 0, 80, 12));

  // Inside a context the helper answers, and nothing is installed until the context ends.
  auto extra = ak::View::make();
  root->add_subview(extra);
  layout->context(V(extra), [&] {
    V helper = layout->constraints([&] { layout->width(5); });
    // The answer depends on where the call is made: the view itself outside a context, as above,
    // but a view helper inside one.
    EXPECT_EQ(&as<pf::Object>(helper)->object_class(), &NSViewHelpers::klass());
    EXPECT_TRUE(extra->constraints().empty());
  });
  EXPECT_EQ(extra->constraints().size(), 1u);

  // An id that names nothing fails at the call, before anything is queued.
  layout->context(V(extra), [&] {
    EXPECT_THROW(layout->constraints(sym("missing"), [] {}), pf::NoMethodError);
    // The id is looked up before the block is queued. Otherwise the failure would come when the
    // context ends, far from the call that caused it.
    EXPECT_FALSE(layout->has_deferred_blocks());
  });
}

// ---- A cell of a sidebar: an icon, a centred text and a button --------------------------------

// The text of the cell, with a natural size fixed for the test.
class CellText : public ak::TextField {
 public:
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& c = []() -> pf::ClassInfo& {
      pf::ClassInfo& c = pf::ClassRegistry::define("Test::CellText", &ak::TextField::klass());
      c.define_singleton_method("new", [](pf::ClassInfo&, const pf::Args&, const pf::Block&) {
        return V(std::static_pointer_cast<pf::Object>(std::make_shared<CellText>()));
      });
      return c;
    }();
    return c;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
  // The text style gives only a centre, so the width of 80 and the height of 16 in the expected
  // frames come from here, independent of any font.
  ak::Size intrinsic_content_size() const override { return ak::Size{80, 16}; }
};

class CellLayout : public Layout {
 public:
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& c = []() -> pf::ClassInfo& {
      pf::ClassInfo& c = layout_class<CellLayout>("Test::CellLayout", Layout::klass());
      // The id given here must match the one used in `layout` below, since it is what ties an
      // element to its style method.
      define_style(c, "icon", &CellLayout::icon_style);
      define_style(c, "text", &CellLayout::text_style);
      define_style(c, "button", &CellLayout::button_style);
      return c;
    }();
    return c;
  }
  pf::ClassInfo& object_class() const override { return klass(); }

 protected:
  void layout() override {
    root(sym("cell"), {}, [this] {
      add(ak::View::klass(), sym("icon"));
      add(CellText::klass(), sym("text"));
      add<ak::Button>(sym("button"));
    });
  }

  // The icon is tied to three sides and has a fixed width. Nothing ties it to the right side,
  // which is why it stays put when the window grows.
  void icon_style() {
    constraints([this] {
      left().equals(sym("superview"));
      top().equals(sym("superview"));
      bottom().equals(sym("superview"));
      width(20);
    });
  }
  void text_style() {
    send("stringValue=", {"Inbox"});  // forwarded to the text field
    constraints([this] { center().equals(sym("superview")); });
  }
  void button_style() {
    send("title=", {"+"});
    constraints([this] {
      right().equals(sym("superview"));
      // With the relation already set by `equals`, `minus` moves the left edge to 24 before the
      // superview's right edge: 240 - 24 = 216. As the right side is pinned too, the button is 24
      // wide.
      left().equals(sym("superview"), sym("right")).minus(24);
      top().equals(sym("superview"));
      bottom().equals(sym("superview"));
    });
  }
};

TEST(CellLayoutFixture, FramesWorkedOutByHandInAWindow) {
  auto window = ak::Window::make(ak::Rect(40, 40, 240, 30));
  auto layout = std::make_shared<CellLayout>();
  auto cell = as<ak::View>(layout->view());
  cell->set_frame(window->content_view()->bounds());
  // The cell follows the content view by its resizing mask, not by constraints. Without the mask
  // it would keep its first width, and the resize further down would not move the button.
  cell->set_autoresizing_mask(ak::kViewWidthSizable | ak::kViewHeightSizable);
  window->content_view()->add_subview(cell);
  window->make_key_and_order_front();

  auto icon = as<ak::View>(layout->get(sym("icon")));
  auto text = as<ak::TextField>(layout->get(sym("text")));
  auto button = as<ak::Button>(layout->get(sym("button")));
  EXPECT_EQ(text->string_value(), "Inbox");
  EXPECT_EQ(button->title(), "+");
  // The icon takes the first 20 points, the button the last 24, the text sits in the middle.
  ASSERT_TRUE(run_until([&] { return button->frame() == ak::Rect(216, 0, 24, 30); }))
      << button->frame();
  EXPECT_EQ(icon->frame(), ak::Rect(0, 0, 20, 30));
  // Centred by its natural size: (240 - 80) / 2 = 80 and (30 - 16) / 2 = 7.
  EXPECT_EQ(text->frame(), ak::Rect(80, 7, 80, 16));
  // The Qt widget behind the button must have the solved frame as well, not just the view object.
  EXPECT_EQ(button->widget()->geometry(), QRect(216, 0, 24, 30));

  // A wider window moves the button and the text; the icon stays.
  window->set_content_size(ak::Size{300, 30});
  // The test waits for the new frame instead of reading it right after the resize. The button's
  // left edge is now 300 - 24 = 276.
  ASSERT_TRUE(run_until([&] { return button->frame() == ak::Rect(276, 0, 24, 30); }))
      << button->frame();
  // The middle moves with the width: (300 - 80) / 2 = 110, while the height and so the 7 above the
  // text are unchanged.
  EXPECT_EQ(text->frame(), ak::Rect(110, 7, 80, 16));
  EXPECT_EQ(icon->frame(), ak::Rect(0, 0, 20, 30));
  window->order_out();
}

}  // namespace
