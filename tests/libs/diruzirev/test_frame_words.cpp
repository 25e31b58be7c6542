// The frame words and the relative placement of views, reached as a style method reaches them:
// through the layout's forwarding to the view helpers. The superview is 400 x 300, standard
// (y upward) or flipped; the target sits at (10, 20, 100, 50); `logo` is a standard sibling at
// (50, 60, 200, 30).
#include <gtest/gtest.h>

#include "libs/diruzirev/Calculator.h"
#include "tests/libs/diruzirev/Amounts.h"
#include "tests/libs/diruzirev/ScriptLayout.h"

// A namespace of its own: the executable's sources are compiled together, and helpers of
// this file share names with another source's.
namespace frame_words_tests {

namespace {

using namespace DiruziRev;
using diruzirev_test::ScriptLayout;
namespace ak = platform::appkit;
using V = pf::Value;
using namespace diruzirev_test::amounts;

// The layout's script needs the superview as its root and logo under the id :logo. The target is
// not added to the layout by the script; a word reaches it as the current target.
struct Scene {
  std::shared_ptr<ak::View> super = ak::View::make(ak::Rect(0, 0, 400, 300));
  std::shared_ptr<ak::View> target = ak::View::make(ak::Rect(10, 20, 100, 50));
  std::shared_ptr<ak::View> logo = ak::View::make(ak::Rect(50, 60, 200, 30));
  std::shared_ptr<ScriptLayout> layout = ScriptLayout::make();

  explicit Scene(bool flipped) {
    super->set_flipped(flipped);
    logo->set_flipped(false);
    super->add_subview(target);
    super->add_subview(logo);
    // The script captures this, so a scene must stay where it was built and not be copied or
    // moved.
    layout->script = [this](ScriptLayout& l) {
      l.root(V(std::static_pointer_cast<pf::Object>(super)), sym("root"),
             [&] { l.add(V(std::static_pointer_cast<pf::Object>(logo)), sym("logo")); });
    };
    // Asking for the view runs the script, which registers :logo; placements against that id would
    // otherwise find nothing.
    layout->view();
  }
  // Runs the word with the target as the layout's current target.
  V send(const char* word, pf::Args args) {
    V out;
    layout->context(V(std::static_pointer_cast<pf::Object>(target)),
                    [&] { out = layout->send(word, args); });
    return out;
  }
};

TEST(ViewFrameWords, EachWordInBothOrientations) {
  struct Case {
    bool flipped;
    const char* word;
    V amount;
    ak::Rect frame;
    V answer;
  };
  // The answer is the resolved amount, not the origin that was written. right "100%" answers 400
  // and sets x to 400 - 100 = 300; center_x "50%" answers 200 and sets x to 150. Vertical edges
  // depend on the orientation: top 300 gives y = 300 - 50 = 250 in a standard superview and y =
  // 300 in a flipped one, where bottom 0 gives -50. A relative up 5 adds to y in the first and
  // subtracts in the second.
  const Case cases[] = {
      {false, "x", V(30), {30, 20, 100, 50}, V(30.0)},
      {false, "left", V(30), {30, 20, 100, 50}, V(30.0)},
      {false, "right", V("100%"), {300, 20, 100, 50}, V(400.0)},
      {false, "center_x", V("50%"), {150, 20, 100, 50}, V(200.0)},
      {false, "middle_x", V("50%"), {150, 20, 100, 50}, V(200.0)},
      {false, "y", V(0), {10, 0, 100, 50}, V(0.0)},
      {true, "y", V(0), {10, 0, 100, 50}, V(0.0)},
      {false, "top", V("100%"), {10, 250, 100, 50}, V(300.0)},
      {true, "top", V("100%"), {10, 300, 100, 50}, V(300.0)},
      {false, "bottom", V(0), {10, 0, 100, 50}, V(0.0)},
      {true, "bottom", V(0), {10, -50, 100, 50}, V(0.0)},
      {false, "center_y", V("50%"), {10, 125, 100, 50}, V(150.0)},
      {false, "width", V("50%"), {10, 20, 200, 50}, V(200.0)},
      {false, "w", V(7), {10, 20, 7, 50}, V(7.0)},
      {true, "height", V("10%"), {10, 20, 100, 30}, V(30.0)},
      {false, "origin", list({1, 2}), {1, 2, 100, 50}, ak::to_value(ak::Point{1, 2})},
      {false, "size", sym("full"), {10, 20, 400, 300}, ak::to_value(ak::Size{400, 300})},
      {false, "frame", list({1, 2, 3, 4}), {1, 2, 3, 4}, ak::to_value(ak::Rect(1, 2, 3, 4))},
      {false, "center", list({"50%", "50%"}), {150, 125, 100, 50},
       ak::to_value(ak::Point{200, 150})},
      {false, "middle", sym("center"), {150, 125, 100, 50}, ak::to_value(ak::Point{200, 150})},
      // Relative records move the view up the screen with `up` where y grows upward.
      {false, "origin", record({{"relative", true}, {"up", 5}}), {10, 25, 100, 50},
       ak::to_value(ak::Point{10, 25})},
      {true, "origin", record({{"relative", true}, {"up", 5}}), {10, 15, 100, 50},
       ak::to_value(ak::Point{10, 15})},
  };
  for (const Case& c : cases) {
    Scene s(c.flipped);
    SCOPED_TRACE(std::string(c.word) + " " + inspect(c.amount) +
                 (c.flipped ? " (flipped)" : " (standard)"));
    V answer = s.send(c.word, {c.amount});
    EXPECT_EQ(s.target->frame(), c.frame);
    // Boxed geometry compares by identity, so descriptions are compared; for numbers, inspect also
    // tells 30 from 30.0.
    if (c.answer.is_object())
      EXPECT_EQ(answer.as_object()->description(), c.answer.as_object()->description());
    else
      EXPECT_EQ(inspect(answer), inspect(c.answer));
  }
}

TEST(ViewFrameWords, RefusalsLeaveTheFrameAlone) {
  Scene s(false);
  auto orphan = ak::View::make(ak::Rect(10, 20, 100, 50));
  auto orphan_send = [&](const char* word, pf::Args args) {
    V out;
    s.layout->context(V(std::static_pointer_cast<pf::Object>(orphan)),
                      [&] { out = s.layout->send(word, args); });
    return out;
  };
  // Without a superview, top is the low edge and y becomes 10; a standard superview would give 10
  // - 50 = -40. A plain number needs no base, so the word works here, while the percentage below
  // raises.
  EXPECT_EQ(orphan_send("top", {10}), V(10.0));  // as in a flipped superview
  EXPECT_EQ(orphan->frame(), ak::Rect(10, 10, 100, 50));
  EXPECT_THROW(orphan_send("x", {V("50%")}), NoSuperviewError);
  EXPECT_EQ(orphan->frame(), ak::Rect(10, 10, 100, 50));
  EXPECT_EQ(orphan_send("is_flipped", {}), V());

  EXPECT_THROW(s.send("x", {}), std::invalid_argument);
  EXPECT_THROW(s.send("frame", {}), std::invalid_argument) << "no reading form";
  EXPECT_THROW(s.send("x", {1, 2}), std::invalid_argument);
  // The calculator hands a plain number for an origin back unchanged, so the refusal comes from
  // the word, which needs a point.
  EXPECT_THROW(s.send("origin", {5}), pf::ValueTypeError);
  EXPECT_THROW(s.send("x", {V("ten")}), pf::ValueTypeError);
  EXPECT_EQ(s.target->frame(), ak::Rect(10, 20, 100, 50));
}

// Order matters, because right is worked out with the width of that moment. Widening first gives x
// = 400 - 200 = 200, flush with the superview. Placing first gives x = 400 - 100 = 300, and
// widening then keeps the origin, so the view ends at 500.
TEST(ViewFrameWords, WordsComposeThroughTheFrameTheyLeave) {
  Scene s(false);
  s.send("width", {200});
  s.send("right", {V("100%")});
  EXPECT_EQ(s.target->frame(), ak::Rect(200, 20, 200, 50));
  Scene t(false);
  t.send("right", {V("100%")});
  t.send("width", {200});
  EXPECT_EQ(t.target->frame(), ak::Rect(300, 20, 200, 50));
}

// The calculator adds down to y, which fits a superview where y grows downward. In a standard one
// the record therefore needs flipped set to true, so that down 10 is subtracted; in a flipped one
// it is false.
TEST(ViewFrameWords, FixFrameValueCopiesRelativeRecordsOnly) {
  Scene s(false);
  V given = record({{"relative", true}, {"down", 10}});
  V fixed = s.send("_fix_frame_value", {given});
  EXPECT_EQ(fixed["flipped"], V(true));
  // The flag goes into a copy, which is why the same record can be handed to the second scene
  // below.
  EXPECT_FALSE(given.as_dictionary().contains("flipped"));
  Scene f(true);
  EXPECT_EQ(f.send("_fix_frame_value", {given})["flipped"], V(false));
  for (V same : {record({{"relative", false}, {"down", 1}}), list({1, 2}), V(3)}) {
    V back = s.send("_fix_frame_value", {same});
    // The address is compared because an equal copy would pass a comparison by value.
    if (same.is_dictionary())
      EXPECT_EQ(&back.as_dictionary(), &same.as_dictionary()) << "the very record";
    else
      EXPECT_EQ(back, same);
  }
}

TEST(ViewPlacement, CornersEdgesAndNeighboursInBothOrientations) {
  struct Case {
    bool flipped;
    const char* word;
    pf::Args args;
    ak::Rect expected;
  };
  // A corner word adds the record's x and y to the corner, and parts left out come from the
  // target's frame, (10, 20). box from the top left of a standard superview is thus (0 + 10, 300 -
  // 40 + 20) = (10, 280), while at_zero states both and gives (0, 260).
  const V box = record({{"width", 80}, {"height", 40}});
  const V at_zero = record({{"x", 0}, {"y", 0}, {"width", 80}, {"height", 40}});
  const V small = record({{"width", 100}, {"height", 20}});
  const V square = record({{"width", 100}, {"height", 100}});
  // The neighbour words start from logo's edges without adding the target's origin: above is y =
  // 60 + 30 = 90 in a standard superview and 60 - 20 = 40 in a flipped one, and before is x = 50 -
  // 100 = -50. right 10 and up 5 then shift the result to (60, 95). In _calculate_frame, :mid
  // centres along x, 50 + (200 - 100) / 2 = 100, and a number adds to logo's origin and the
  // target's: 50 + 10 + 15 = 75.
  const Case cases[] = {
      {false, "from_top_left", {box}, {10, 280, 80, 40}},
      {false, "from_top_left", {at_zero}, {0, 260, 80, 40}},
      {false, "from_bottom_right", {at_zero}, {320, 0, 80, 40}},
      {false, "from_center", {at_zero}, {160, 130, 80, 40}},
      {true, "from_top_left", {at_zero}, {0, 0, 80, 40}},
      {true, "from_bottom_right", {at_zero}, {320, 260, 80, 40}},
      {true, "from_center", {at_zero}, {160, 130, 80, 40}},
      {false, "from_center", {record({{"width", "50%"}, {"height", "50%"}})}, {110, 95, 200, 150}},
      {false, "from_top_left", {}, {10, 270, 100, 50}},
      {false, "from_top_left", {V(), V()}, {10, 270, 100, 50}},
      {false, "above", {sym("logo"), small}, {50, 90, 100, 20}},
      {false, "below", {sym("logo"), small}, {50, 40, 100, 20}},
      {false, "before", {sym("logo"), small}, {-50, 60, 100, 20}},
      {false, "left_of", {sym("logo"), small}, {-50, 60, 100, 20}},
      {false, "after", {sym("logo"), small}, {250, 60, 100, 20}},
      {false, "right_of", {sym("logo"), small}, {250, 60, 100, 20}},
      {false, "relative_to", {sym("logo"), record({})}, {50, 60, 100, 50}},
      {false, "above",
       {sym("logo"), record({{"width", 100}, {"height", 20}, {"right", 10}, {"up", 5}})},
       {60, 95, 100, 20}},
      {false, "above", {sym("logo")}, {50, 90, 100, 50}},
      {true, "above", {sym("logo"), small}, {50, 40, 100, 20}},
      {true, "below", {sym("logo"), small}, {50, 90, 100, 20}},
      {true, "after", {sym("logo"), small}, {250, 90, 100, 20}},
      {false, "_calculate_frame",
       {square, sym("logo"), record({{"x", sym("mid")}, {"y", sym("reset")}})},
       {100, 60, 100, 100}},
      {false, "_calculate_frame", {square, sym("logo"), record({{"x", 15}, {"y", -5}})},
       {75, 75, 100, 100}},
  };
  for (const Case& c : cases) {
    Scene s(c.flipped);
    SCOPED_TRACE(std::string(c.word) + (c.flipped ? " (flipped)" : " (standard)"));
    EXPECT_EQ(rect(s.send(c.word, c.args)), c.expected);
    EXPECT_EQ(s.target->frame(), ak::Rect(10, 20, 100, 50)) << "placement sets nothing";
    EXPECT_EQ(s.logo->frame(), ak::Rect(50, 60, 200, 30));
  }
}

TEST(ViewPlacement, TheCallersRecordIsKeptAndTheFrameWordAppliesTheResult) {
  Scene s(false);
  // relative and flipped are set to false beforehand so that a placement writing flags of its own
  // into this record would show.
  V given = record({{"width", 80}, {"height", 40}, {"relative", false}, {"flipped", false}});
  V placed = s.send("from_top_left", {given});
  EXPECT_EQ(rect(placed), ak::Rect(10, 280, 80, 40));
  EXPECT_EQ(given["relative"], V(false));
  EXPECT_EQ(given["flipped"], V(false));
  s.send("frame", {placed});
  EXPECT_EQ(s.target->frame(), ak::Rect(10, 280, 80, 40));
}

TEST(ViewPlacement, ReferencesAndPlacementsThatCannotBeUsedAreRefused) {
  Scene s(false);
  auto message = [&](const char* word, pf::Args args) -> std::string {
    try {
      s.send(word, args);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(message("above", {sym("nothing_here")}),
            "Cannot place against :nothing_here: no element has that id");
  EXPECT_EQ(message("above", {V()}), "Cannot place against nil: it has no frame");
  // Along x, :above is no placement, and in the next check an axis left out is refused as nil
  // instead of getting a default.
  EXPECT_EQ(message("_calculate_frame",
                    {record({}), sym("logo"), record({{"x", sym("above")}, {"y", sym("min")}})}),
            "Cannot place along x by :above");
  EXPECT_EQ(message("_calculate_frame", {record({}), sym("logo"), record({{"x", sym("min")}})}),
            "Cannot place along y by nil");
  // An explicit nil is not the same as leaving the description out: without one the target's own
  // size is used, as in the row that gives (50, 90, 100, 50).
  EXPECT_EQ(message("above", {sym("logo"), V()}),
            "The frame description nil resolves to no frame but to nil");
  // A corner word whose target has no superview has nothing to place against.
  auto orphan = ak::View::make(ak::Rect(0, 0, 10, 10));
  std::string orphan_message;
  s.layout->context(V(std::static_pointer_cast<pf::Object>(orphan)), [&] {
    try {
      s.layout->send("from_top_left", {});
    } catch (const std::runtime_error& e) {
      orphan_message = e.what();
    }
  });
  EXPECT_EQ(orphan_message, "Cannot place against nil: it has no frame");
  EXPECT_EQ(s.target->frame(), ak::Rect(10, 20, 100, 50));
}

}  // namespace

}  // namespace frame_words_tests
