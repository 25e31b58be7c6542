/*
 * Builds small view trees, ties their edges and sizes together with constraints, and compares the
 * solved frames with values worked out by hand. Changes to a constraint or a natural size mark the
 * tree as needing layout; the frames move either when a test asks for layout directly or when the
 * event loop reaches the pending pass. Tests of the first kind read frames at once, while the
 * others have to wait with run_until. Coordinates grow downward from the top left, so insets from
 * the right and bottom edges are negative constants.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/appkit/Controls.h"
#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/Messaging.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;
using A = LayoutAttribute;
using R = LayoutRelation;
using radodora::testing::LogCapture;
using radodora::testing::run_until;

// A view with a natural size of its own, counting how often its frame changes.
class Sized : public View {
 public:
  explicit Sized(Size natural) : natural_(natural) {}
  static std::shared_ptr<Sized> make(Size natural) {
    auto v = std::make_shared<Sized>(natural);
    // Without this the view would be placed by its frame and autoresizing mask, as the plain view
    // in the mask test is, and not by its natural size and constraints.
    v->set_translates_autoresizing_mask_into_constraints(false);
    return v;
  }
  Size intrinsic_content_size() const override { return natural_; }
  // The new size is stored before the invalidation, so whatever the invalidation sets off already
  // reads the new value.
  void set_natural(Size s) {
    natural_ = s;
    invalidate_intrinsic_content_size();
  }
  int frame_changes = 0;

 protected:
  // Counts applied frames, which lets a test tell one solve from several even when the final frame
  // is the same.
  void frame_did_change() override { ++frame_changes; }

 private:
  Size natural_;
};

std::shared_ptr<View> constrained() {
  auto v = View::make();
  v->set_translates_autoresizing_mask_into_constraints(false);
  return v;
}

// Reads as a.attr rel b.attr2 * multiplier + constant. The constant comes before the multiplier
// here, the reverse of LayoutConstraint::make, so that most callers can leave the multiplier out.
std::shared_ptr<LayoutConstraint> pin(const std::shared_ptr<View>& a, A attr, R rel,
                                      const std::shared_ptr<View>& b, A attr2, double constant,
                                      double multiplier = 1) {
  return LayoutConstraint::make(a, attr, rel, b, attr2, multiplier, constant);
}

// Sets an attribute against a plain number: there is no second item, and the constant carries the
// whole value.
std::shared_ptr<LayoutConstraint> fix(const std::shared_ptr<View>& a, A attr, double constant,
                                      R rel = R::Equal) {
  return LayoutConstraint::make(a, attr, rel, nullptr, A::NotAnAttribute, 1, constant);
}

TEST(Layout, ChainOfViewsWithSpacing) {
  auto root = View::make(Rect(0, 0, 300, 50));
  auto a = constrained(), b = constrained(), c = constrained();
  for (auto& v : {a, b, c})
    root->add_subview(v);
  root->add_constraints({
      pin(a, A::Left, R::Equal, root, A::Left, 10),
      fix(a, A::Width, 50),
      pin(b, A::Left, R::Equal, a, A::Right, 8),
      fix(b, A::Width, 60),
      pin(c, A::Left, R::Equal, b, A::Right, 8),
      pin(c, A::Right, R::Equal, root, A::Right, -10),
  });
  for (auto& v : {a, b, c}) {
    root->add_constraint(pin(v, A::Top, R::Equal, root, A::Top, 5));
    root->add_constraint(pin(v, A::Bottom, R::Equal, root, A::Bottom, -5));
  }
  root->layout_subtree_if_needed();
  // Left to right: a spans 10 to 60, b starts at 60 + 8 = 68 and ends at 128, c starts at 136 and
  // runs to 300 - 10 = 290, which gives it the 154 left over. Vertically each runs from 5 to 45 in
  // the 50-high root.
  EXPECT_EQ(a->frame(), Rect(10, 5, 50, 40));
  EXPECT_EQ(b->frame(), Rect(68, 5, 60, 40));
  EXPECT_EQ(c->frame(), Rect(136, 5, 154, 40));
}

TEST(Layout, NaturalSizeHuggingAndCompression) {
  // A 100-wide view centred in a container whose width a constraint of priority `p` asks to be
  // `wish`; the container hugs a natural width of 120 only as firmly as its priorities say.
  struct Case {
    const char* name;
    double natural;
    LayoutPriority hugging, compression;
    double wish;
    LayoutPriority wish_priority;
    double expected;
  };
  // A wish wider than the natural width competes with hugging, a narrower one with compression
  // resistance, and the higher priority wins. So 200 at priority 500 beats hugging at 250, but at
  // 100 it loses and the width stays 120; 60 at 500 loses to compression at 750, but at 900 it
  // wins.
  const Case cases[] = {
      {"natural width by default", 120, 250, 750, 0, 0, 120},
      {"a stronger wish stretches past hugging", 120, 250, 750, 200, 500, 200},
      {"a weaker wish cannot stretch", 120, 250, 750, 200, 100, 120},
      {"compression resists a weaker squeeze", 120, 250, 750, 60, 500, 120},
      {"a stronger squeeze wins over compression", 120, 250, 750, 60, 900, 60},
      {"required hugging holds against anything optional", 120, 1000, 750, 200, 999, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = View::make(Rect(0, 0, 400, 100));
    auto v = Sized::make(Size{c.natural, 20});
    v->set_content_hugging_priority(c.hugging, LayoutConstraintOrientation::Horizontal);
    v->set_content_compression_resistance_priority(c.compression,
                                                   LayoutConstraintOrientation::Horizontal);
    root->add_subview(v);
    root->add_constraint(pin(v, A::CenterX, R::Equal, root, A::CenterX, 0));
    root->add_constraint(pin(v, A::Top, R::Equal, root, A::Top, 0));
    // A priority of 0 marks the case without a wish, for which no width constraint is made.
    if (c.wish_priority > 0) {
      auto wish = fix(v, A::Width, c.wish);
      wish->set_priority(c.wish_priority);
      v->add_constraint(wish);
    }
    root->layout_subtree_if_needed();
    EXPECT_NEAR(v->frame().size.width, c.expected, 1e-6);
    EXPECT_NEAR(v->frame().size.height, 20, 1e-6);
    // Centring holds whichever width won: half of the 400-wide root is 200.
    EXPECT_NEAR(v->frame().mid_x(), 200, 1e-6);
  }
}

TEST(Layout, ConstantChangesResolveOncePerEventLoopPass) {
  auto root = View::make(Rect(0, 0, 300, 100));
  // With no natural size on either axis, the width and height come from the constraints alone.
  auto v = Sized::make(Size{kNoIntrinsicMetric, kNoIntrinsicMetric});
  root->add_subview(v);
  auto left = pin(v, A::Left, R::Equal, root, A::Left, 10);
  root->add_constraints({left, fix(v, A::Width, 40), pin(v, A::Top, R::Equal, root, A::Top, 0),
                         fix(v, A::Height, 20)});
  root->layout_subtree_if_needed();
  ASSERT_EQ(v->frame(), Rect(10, 0, 40, 20));
  // Forgets the frames applied by the first layout, so that only the pass under test is counted.
  v->frame_changes = 0;

  left->set_constant(30);
  // Goes through the message by name, which must mark the layout as stale just as the direct
  // setter does.
  perform(*left, "constant=", {pf::Value(50)});
  left->set_constant(70);
  EXPECT_TRUE(root->needs_layout());
  EXPECT_EQ(v->frame().origin.x, 10);  // nothing moves before the pass
  // No layout is requested here: the pending pass has to run from the event loop and clear the
  // flag itself.
  ASSERT_TRUE(run_until([&] { return !root->needs_layout(); }));
  EXPECT_EQ(v->frame(), Rect(70, 0, 40, 20));
  EXPECT_EQ(v->frame_changes, 1);  // three changes, one solve
}

TEST(Layout, ChangesMadeWhileFramesAreAppliedGetAPassOfTheirOwn) {
  // `a` hands half its width to `b` as b's natural width whenever a's frame changes.
  class Leader : public Sized {
   public:
    using Sized::Sized;
    std::shared_ptr<Sized> follower;

   protected:
    // Runs while a pass is handing out frames, so the follower's new natural size comes too late
    // for that solve. It must lead to another pass, not be lost when the current one finishes.
    void frame_did_change() override {
      Sized::frame_did_change();
      if (follower) follower->set_natural(Size{frame().size.width / 2, 10});
    }
  };
  auto root = View::make(Rect(0, 0, 300, 100));
  // Sized::make would build a plain Sized, so the subclass is made directly and the mask flag has
  // to be turned off by hand.
  auto a = std::make_shared<Leader>(Size{kNoIntrinsicMetric, kNoIntrinsicMetric});
  a->set_translates_autoresizing_mask_into_constraints(false);
  auto b = Sized::make(Size{10, 10});
  a->follower = b;
  root->add_subview(a);
  root->add_subview(b);
  auto width = fix(a, A::Width, 100);
  root->add_constraints({pin(a, A::Left, R::Equal, root, A::Left, 0), width,
                         pin(a, A::Top, R::Equal, root, A::Top, 0), fix(a, A::Height, 10),
                         pin(b, A::Left, R::Equal, a, A::Right, 0),
                         pin(b, A::Top, R::Equal, root, A::Top, 0)});
  // Waiting for the width alone could stop with a pass still pending. The first pass gives a its
  // 100, and the one that follows gives b half of that, 50.
  ASSERT_TRUE(run_until([&] { return b->frame().size.width == 50 && !root->needs_layout(); }))
      << b->frame();
  width->set_constant(160);
  // The same two steps after a later change: a becomes 160 wide, so b starts at 160 and takes a
  // width of 80.
  ASSERT_TRUE(run_until([&] { return b->frame() == Rect(160, 0, 80, 10); })) << b->frame();
}

TEST(Layout, UnsatisfiableRequiredConstraintIsLoggedAndDropped) {
  auto root = View::make(Rect(0, 0, 300, 100));
  auto v = constrained();
  root->add_subview(v);
  root->add_constraints({pin(v, A::Left, R::Equal, root, A::Left, 0), fix(v, A::Width, 40),
                         pin(v, A::Top, R::Equal, root, A::Top, 0), fix(v, A::Height, 20)});
  auto conflicting = fix(v, A::Width, 90);
  conflicting->set_identifier("too-wide");
  // Capturing starts before the conflicting constraint goes in, so the message is caught whether
  // it is logged on adding or on solving.
  LogCapture log;
  v->add_constraint(conflicting);
  root->layout_subtree_if_needed();
  EXPECT_TRUE(log.contains("Unable to simultaneously satisfy constraints"));
  EXPECT_TRUE(log.contains("too-wide"));
  // Of the two widths, the one installed first, 40, is kept and the later 90 is given up; the
  // other constraints still hold.
  EXPECT_EQ(v->frame(), Rect(0, 0, 40, 20));
  // Made optional, the same constraint no longer conflicts and loses quietly.
  conflicting->set_priority(500);
  root->layout_subtree_if_needed();
  EXPECT_EQ(v->frame().size.width, 40);
}

TEST(Layout, ConstraintsAreInstalledOnceAndOnTheCommonAncestor) {
  auto root = View::make(Rect(0, 0, 300, 100));
  auto box = constrained();
  auto inner = constrained();
  auto sibling = constrained();
  root->add_subview(box);
  box->add_subview(inner);
  root->add_subview(sibling);
  auto c = pin(inner, A::Left, R::Equal, sibling, A::Right, 4);
  c->set_active(true);
  // Inner sits inside box while sibling sits directly in root, so root is the nearest view that
  // contains both.
  EXPECT_EQ(c->installed_on(), root);
  c->set_active(true);
  // Activating again and adding by hand are both repeats for an installed constraint, and must not
  // put a second entry in the list.
  root->add_constraint(c);
  EXPECT_EQ(std::count(root->constraints().begin(), root->constraints().end(), c), 1);

  auto own = fix(inner, A::Width, 10);
  own->set_active(true);
  // With a single item, the constraint is held by that item's own view.
  EXPECT_EQ(own->installed_on(), inner);
  // A view that does not contain both items cannot hold the constraint.
  EXPECT_THROW(box->add_constraint(c), std::invalid_argument);

  // Taking a view out takes the constraints above it that refer into it.
  box->remove_from_superview();
  // This one was held by root but refers to inner, which left along with box. Kept active, it
  // would tie together views of two separate trees.
  EXPECT_FALSE(c->is_active());
  EXPECT_TRUE(own->is_active());  // held inside the removed subtree
  // The constraint is inactive already, so this repeat has to be accepted quietly.
  c->set_active(false);
  EXPECT_THROW(c->set_active(true), std::invalid_argument);  // no common ancestor now
}

TEST(Layout, WhatThePlatformRefusesToMake) {
  auto a = View::make(), b = View::make();
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  // The bodies run later, inside the loop, and use a and b by reference. In the pin calls with an
  // extra argument the multiplier comes last: 20, 0 means constant 20 and multiplier 0. The
  // unknown codes are passed as raw numbers, since the enum-based helpers have no name for them.
  const Case cases[] = {
      {"no first item", [&] { fix(nullptr, A::Width, 1); }},
      {"a location equal to a constant", [&] { fix(a, A::Left, 10); }},
      {"a location with multiplier 0", [&] { pin(a, A::Left, R::Equal, b, A::Left, 20, 0); }},
      {"across axes", [&] { pin(a, A::Left, R::Equal, b, A::Top, 0); }},
      {"location and size", [&] { pin(a, A::Left, R::Equal, b, A::Width, 0); }},
      {"leading against left", [&] { pin(a, A::Leading, R::Equal, b, A::Left, 0); }},
      {"an infinite multiplier", [&] { pin(a, A::Width, R::Equal, b, A::Height, 0, INFINITY); }},
      {"a NaN constant", [&] { fix(a, A::Width, NAN); }},
      {"an unknown code", [&] { LayoutConstraint::make_with_codes(a, 12, 0, nullptr, 0, 1, 0); }},
      {"an unknown relation",
       [&] { LayoutConstraint::make_with_codes(a, 7, 2, nullptr, 0, 1, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.make(), std::invalid_argument);
  }
  // Width against height across views is a ratio, which is fine.
  EXPECT_NO_THROW(pin(a, A::Width, R::Equal, b, A::Height, 0, 2.5));
  auto ok = fix(a, A::Width, 1);
  // Values are checked on change as well as on creation, so a valid constraint cannot be turned
  // into one that make would have refused.
  EXPECT_THROW(ok->set_constant(INFINITY), std::invalid_argument);
  EXPECT_THROW(ok->set_priority(1001), std::invalid_argument);
  EXPECT_THROW(ok->set_priority(-1), std::invalid_argument);
}

TEST(Layout, FixedFramesOfViewsThatKeepTheirMask) {
  // A constrained panel whose width follows the root; inside it a plain view keeps its frame and
  // its mask, and a constrained view hangs off that plain view.
  auto root = View::make(Rect(0, 0, 300, 200));
  auto panel = constrained();
  root->add_subview(panel);
  root->add_constraints({pin(panel, A::Left, R::Equal, root, A::Left, 0),
                         pin(panel, A::Right, R::Equal, root, A::Right, 0),
                         pin(panel, A::Top, R::Equal, root, A::Top, 0),
                         fix(panel, A::Height, 100)});
  // The mask works from the margins at the time the plain view is added. In a 100-wide panel, a
  // view at 20 with width 50 has a right margin of 30; without this frame there would be no
  // meaningful margin to keep.
  panel->set_frame(Rect(0, 0, 100, 100));  // the frame the plain view is placed in
  auto plain = View::make(Rect(20, 10, 50, 30));
  plain->set_autoresizing_mask(kViewMinXMargin);  // keeps its right margin
  panel->add_subview(plain);
  auto tag = constrained();
  panel->add_subview(tag);
  panel->add_constraints({pin(tag, A::Left, R::Equal, plain, A::Right, 5),
                          pin(tag, A::Top, R::Equal, plain, A::Bottom, 0), fix(tag, A::Width, 10),
                          fix(tag, A::Height, 10)});
  root->layout_subtree_if_needed();
  EXPECT_EQ(panel->frame(), Rect(0, 0, 300, 100));
  // The panel has grown from 100 to 300, and the right margin of 30 is kept: 300 - 30 - 50 = 220.
  // The tag follows the plain view's solved frame, at 220 + 50 + 5 = 275 across and 10 + 30 = 40
  // down.
  EXPECT_EQ(plain->frame(), Rect(220, 10, 50, 30));
  EXPECT_EQ(tag->frame(), Rect(275, 40, 10, 10));

  root->set_frame(Rect(0, 0, 400, 200));
  root->layout_subtree_if_needed();
  // Another 100 of root width moves both views by 100, so the margin survives repeated layouts.
  EXPECT_EQ(plain->frame(), Rect(320, 10, 50, 30));
  EXPECT_EQ(tag->frame(), Rect(375, 40, 10, 10));
}

TEST(Layout, FittingSizeAndNaturalSizeChanges) {
  auto cell = View::make();
  auto icon = Sized::make(Size{16, 16});
  auto text = Sized::make(Size{80, 14});
  cell->add_subview(icon);
  cell->add_subview(text);
  cell->add_constraints({pin(icon, A::Left, R::Equal, cell, A::Left, 4),
                         pin(text, A::Left, R::Equal, icon, A::Right, 6),
                         pin(cell, A::Right, R::GreaterThanOrEqual, text, A::Right, 4),
                         pin(icon, A::Top, R::GreaterThanOrEqual, cell, A::Top, 2),
                         pin(cell, A::Bottom, R::GreaterThanOrEqual, icon, A::Bottom, 2),
                         pin(text, A::CenterY, R::Equal, icon, A::CenterY, 0)});
  // The inequalities only set lower bounds, and the fitting size is the smallest that meets them:
  // 4 + 16 + 6 + 80 + 4 = 110 across and 2 + 16 + 2 = 20 down. The 14-high text is centred on the
  // icon and adds nothing to the height.
  EXPECT_EQ(cell->fitting_size(), (Size{110, 20}));
  text->set_natural(Size{100, 14});
  // Only the text's 20 extra points show up, which also proves that the earlier answer was not
  // kept.
  EXPECT_EQ(cell->fitting_size(), (Size{130, 20}));

  // In a tree, a new natural size re-solves on the next pass.
  auto root = View::make(Rect(0, 0, 300, 40));
  auto label = Sized::make(Size{50, 10});
  root->add_subview(label);
  // Just the position is constrained, so the label's size can come only from its natural size.
  root->add_constraints({pin(label, A::Left, R::Equal, root, A::Left, 0),
                         pin(label, A::Top, R::Equal, root, A::Top, 0)});
  root->layout_subtree_if_needed();
  EXPECT_EQ(label->frame().size, (Size{50, 10}));
  label->set_natural(Size{70, 12});
  ASSERT_TRUE(run_until([&] { return !root->needs_layout(); }));
  EXPECT_EQ(label->frame().size, (Size{70, 12}));
}

TEST(Layout, WindowContentFollowsTheWindowSize) {
  auto window = Window::make(Rect(100, 100, 300, 200));
  auto content = window->content_view();
  auto bar = constrained();
  content->add_subview(bar);
  content->add_constraints({pin(bar, A::Left, R::Equal, content, A::Left, 10),
                            pin(bar, A::Right, R::Equal, content, A::Right, -10),
                            pin(bar, A::Bottom, R::Equal, content, A::Bottom, -10),
                            fix(bar, A::Height, 24)});
  window->make_key_and_order_front();
  // The bar ends 10 above the bottom of the 200-high content, so its top is at 200 - 10 - 24 =
  // 166, and its width is 300 - 20 = 280. Layout is left to the event loop here.
  ASSERT_TRUE(run_until([&] { return bar->frame() == Rect(10, 166, 280, 24); }))
      << to_string(bar->frame());
  // The solved frame has to reach the Qt widget too, with the same numbers and no flip of the
  // vertical axis.
  EXPECT_EQ(bar->widget()->geometry(), QRect(10, 166, 280, 24));

  window->set_content_size(Size{500, 300});
  // Resizing the window alone must trigger a new solve: 300 - 10 - 24 = 266 and 500 - 20 = 480.
  ASSERT_TRUE(run_until([&] { return bar->frame() == Rect(10, 266, 480, 24); }))
      << to_string(bar->frame());
  EXPECT_EQ(content->frame(), Rect(0, 0, 500, 300));
  window->order_out();
}

}  // namespace
