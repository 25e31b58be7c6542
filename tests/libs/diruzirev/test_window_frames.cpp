// The window frame words and the window placement, on fixed screens: the main screen
// (0, 0, 1440, 900) and a second one to its right at (1440, 0, 1440, 900), in one global space
// with y upward.
#include <gtest/gtest.h>

#include "libs/diruzirev/Calculator.h"
#include "tests/libs/diruzirev/Amounts.h"
#include "libs/diruzirev/osx/WindowLayout.h"
#include "platform/appkit/Screen.h"
#include "platform/appkit/Window.h"
#include "tests/libs/diruzirev/ScriptLayout.h"

// A namespace of its own: the executable's sources are compiled together, and helpers of
// this file share names with another source's.
namespace window_frames_tests {

namespace {

using namespace DiruziRev;
using diruzirev_test::ScriptLayout;
namespace ak = platform::appkit;
using V = pf::Value;
using namespace diruzirev_test::amounts;

// The third rectangle of the main screen is 25 lower than its frame. The expected values use the
// full frame: half the height is 450, from 900, not 437.5, from 875. The setting is global, so
// tests call this themselves instead of relying on what an earlier one left.
void two_screens() {
  ak::Screen::set_screens_for_testing(std::vector<ak::Screen::Description>{
      {ak::Rect(0, 0, 1440, 900), 2.0, ak::Rect(0, 0, 1440, 875), "Main"},
      {ak::Rect(1440, 0, 1440, 900), 1.0, std::nullopt, "Second"},
  });
}

struct Scene {
  std::shared_ptr<ScriptLayout> layout = ScriptLayout::make();
  std::shared_ptr<ak::Window> target;
  std::shared_ptr<ak::Window> w;  // the reference window

  // The screens are fixed before the windows are made, so both windows start out on known screens.
  explicit Scene(ak::Rect frame) {
    two_screens();
    target = ak::Window::make(frame);
    w = ak::Window::make(ak::Rect(100, 100, 400, 300));
  }
  // Sends a word with the target window as the current target. The answer is carried out of the
  // context block through a local variable.
  V send(const char* word, pf::Args args) {
    V out;
    layout->context(object(target), [&] { out = layout->send(word, args); });
    return out;
  }
};

TEST(WindowFrameWords, WordsOnTheMainScreen) {
  struct Case {
    ak::Rect start;
    const char* word;
    V amount;
    ak::Rect frame;
    std::string answer;
  };
  // The answer is the coordinate asked for, while the frame is worked out from it. Right 500 with
  // width 300 gives x 200, and top 800 with height 200 gives y 600. Center_x 50% is 720, less half
  // the width of 400, so x is 520. The relative origin adds up 10 to y 10, with or without a
  // flipped entry.
  const Case cases[] = {
      {{10, 10, 300, 200}, "x", V(100), {100, 10, 300, 200}, "100.0"},
      {{10, 10, 300, 200}, "left", V(100), {100, 10, 300, 200}, "100.0"},
      {{10, 10, 300, 200}, "right", V(500), {200, 10, 300, 200}, "500.0"},
      {{10, 10, 300, 200}, "top", V(800), {10, 600, 300, 200}, "800.0"},
      {{10, 10, 300, 200}, "y", V(50), {10, 50, 300, 200}, "50.0"},
      {{10, 10, 300, 200}, "bottom", V(50), {10, 50, 300, 200}, "50.0"},
      {{10, 10, 400, 200}, "center_x", V("50%"), {520, 10, 400, 200}, "720.0"},
      {{10, 10, 400, 200}, "width", V("50%"), {10, 10, 720, 200}, "720.0"},
      {{10, 10, 400, 200}, "height", V("50%"), {10, 10, 400, 450}, "450.0"},
      {{10, 10, 400, 200}, "size", sym("full"), {10, 10, 1440, 900}, "(1440, 900)"},
      {{10, 10, 400, 200}, "center", sym("center"), {520, 350, 400, 200}, "(720, 450)"},
      {{10, 10, 400, 200}, "origin", record({{"relative", true}, {"up", 10}}),
       {10, 20, 400, 200}, "(10, 20)"},
      {{10, 10, 400, 200}, "origin", record({{"relative", true}, {"up", 10}, {"flipped", false}}),
       {10, 20, 400, 200}, "(10, 20)"},
      {{10, 10, 400, 200}, "frame", list({1, 2, 300, 400}), {1, 2, 300, 400}, "(1, 2, 300, 400)"},
  };
  for (const Case& c : cases) {
    Scene s(c.start);
    SCOPED_TRACE(std::string(c.word) + " " + inspect(c.amount));
    V answer = s.send(c.word, {c.amount});
    EXPECT_EQ(s.target->frame(), c.frame);
    std::string shown = inspect(answer);
    // Points, sizes and rectangles are written out by hand from their parts; a plain number keeps
    // the text inspect gave it.
    if (auto p = answer.object_as<ak::PointValue>())
      shown = "(" + inspect(V(p->point.x)) + ", " + inspect(V(p->point.y)) + ")";
    if (auto z = answer.object_as<ak::SizeValue>())
      shown = "(" + inspect(V(z->size.width)) + ", " + inspect(V(z->size.height)) + ")";
    if (auto r = answer.object_as<ak::RectValue>())
      shown = "(" + inspect(V(r->rect.origin.x)) + ", " + inspect(V(r->rect.origin.y)) + ", " +
              inspect(V(r->rect.size.width)) + ", " + inspect(V(r->rect.size.height)) + ")";
    // Geometry answers are written with whole parts here.
    for (const char* from : {".0,", ".0)"}) {
      // Erases the two characters ".0" and keeps the comma or bracket after them, until no match
      // is left. A lone number such as "100.0" has neither after it and keeps its decimals, as the
      // table expects.
      for (size_t at; (at = shown.find(from)) != std::string::npos;)
        shown.erase(at, 2);
    }
    EXPECT_EQ(shown, c.answer);
  }
}

TEST(WindowFrameWords, TheCallersRecordIsNotChanged) {
  Scene s({10, 10, 400, 200});
  V given = record({{"relative", true}, {"up", 10}});
  s.send("origin", {given});
  EXPECT_FALSE(given.as_dictionary().contains("flipped"));
  // A relative record gets flipped set to true even where the caller wrote false. This happens on
  // a copy, as the check on given above shows.
  V fixed = s.send("_fix_frame_value", {record({{"relative", true}, {"flipped", false}})});
  EXPECT_EQ(fixed["flipped"], V(true));
  V plain = record({{"relative", false}});
  // A record that is not relative needs no change and comes back as the same dictionary. Comparing
  // addresses tells that apart from an equal copy.
  EXPECT_EQ(&s.send("_fix_frame_value", {plain}).as_dictionary(), &plain.as_dictionary());
}

TEST(WindowFrameWords, OnTheSecondScreenSharesCountFromItsOrigin) {
  Scene s({1500, 100, 400, 300});
  ASSERT_EQ(s.target->screen()->localized_name(), "Second");
  // A share counts from the screen's own left edge: 1440 + 50% of 1440 = 2160.
  EXPECT_EQ(s.send("x", {V("50%")}), V(2160.0));
  EXPECT_EQ(s.target->frame().origin.x, 2160);
  // The previous word moved the window, so the frame is put back to give the next one a known
  // start.
  s.target->set_frame({1500, 100, 400, 300});
  EXPECT_EQ(s.send("center", {sym("center")}).object_as<ak::PointValue>()->point,
            (ak::Point{2160, 450}));
  // The center (2160, 450) less half of 400 by 300 gives the origin (1960, 300).
  EXPECT_EQ(s.target->frame(), ak::Rect(1960, 300, 400, 300));
  EXPECT_EQ(rect(s.send("frame", {sym("full")})), ak::Rect(1440, 0, 1440, 900));
  s.target->set_frame({1500, 100, 400, 300});
  // Half of 1440 is 720. The screen's origin of 1440 is added to positions only, so a length must
  // not become 2160.
  EXPECT_EQ(s.send("width", {V("50%")}), V(720.0)) << "lengths are not moved";
  EXPECT_EQ(s.target->frame(), ak::Rect(1500, 100, 720, 300));
  // A placement at its corner stays on it.
  V corner = s.send("from_top_right",
                    {record({{"x", 0}, {"y", 0}, {"width", 200}, {"height", 100}})});
  // The screen's right edge is 2880 and its top 900, so the box starts at 2880 - 200 = 2680 and
  // 900 - 100 = 800. The explicit x and y of 0 keep the window's own origin out of the sum.
  EXPECT_EQ(rect(corner), ak::Rect(2680, 800, 200, 100));
  // A plain number is a coordinate of the global space.
  EXPECT_EQ(s.send("x", {100}), V(100.0));
  EXPECT_EQ(s.target->frame().origin.x, 100);
  // Moving to x 100 takes the window off the second screen, so shares would now count from the
  // main one.
  EXPECT_EQ(s.target->screen()->localized_name(), "Main");
}

TEST(WindowFrameWords, AnAutosaveNameReopensTheWindowWhereItWas) {
  two_screens();
  {
    // The first window lives only in this block, so it is gone before another window asks for the
    // same name.
    Scene first({10, 10, 400, 200});
    V answer = first.send("frame", {list({200, 150, 640, 480}), V("main_window")});
    EXPECT_EQ(rect(answer), ak::Rect(200, 150, 640, 480));
    first.send("x", {300});  // the kept frame follows every move
  }
  Scene second({10, 10, 400, 200});
  // The rectangle passed here gives way to the kept frame: x is 300 from the later move, while y
  // and the size are those of the first call.
  EXPECT_EQ(rect(second.send("frame", {list({0, 0, 500, 400}), V("main_window")})),
            ak::Rect(300, 150, 640, 480));
  EXPECT_EQ(second.target->frame_autosave_name(), "main_window");
  Scene third({10, 10, 400, 200});
  // With false in place of a name nothing is restored or stored, and the given rectangle applies.
  third.send("frame", {list({5, 5, 50, 50}), V(false)});
  EXPECT_EQ(third.target->frame_autosave_name(), "");
  EXPECT_EQ(third.target->frame(), ak::Rect(5, 5, 50, 50));
}

TEST(WindowPlacement, AgainstTheScreenAndAnotherWindow) {
  struct Case {
    ak::Rect start;
    const char* word;
    pf::Args args;  // "w" stands for the reference window
    ak::Rect expected;
  };
  const V box = record({{"width", 200}, {"height", 100}});
  const V beside = record({{"width", 300}, {"height", 50}});
  const V square = record({{"width", 100}, {"height", 100}});
  const V w = sym("w");
  // Against the screen, a missing x and y come from the window's own origin: from_top_right with
  // the window at (100, 50) gives 1440 - 200 + 100 = 1340 and 900 - 100 + 50 = 850. A missing size
  // is the window's own too. Against the other window, above starts at 100 + 300 = 400 and before
  // at 100 - 300 = -200. With "mid", y is 100 + (300 - 100) / 2 = 200.
  const Case cases[] = {
      {{0, 0, 500, 400}, "from_center", {box}, {620, 400, 200, 100}},
      {{0, 0, 500, 400}, "from_center", {record({{"width", "50%"}, {"height", "50%"}})},
       {360, 225, 720, 450}},
      {{100, 50, 500, 400}, "from_bottom_left", {box}, {100, 50, 200, 100}},
      {{100, 50, 500, 400}, "from_top_right", {box}, {1340, 850, 200, 100}},
      {{0, 0, 500, 400}, "above", {w, beside}, {100, 400, 300, 50}},
      {{0, 0, 500, 400}, "below", {w, beside}, {100, 50, 300, 50}},
      {{0, 0, 500, 400}, "before", {w, beside}, {-200, 100, 300, 50}},
      {{0, 0, 500, 400}, "after", {w, beside}, {500, 100, 300, 50}},
      {{0, 0, 500, 400}, "relative_to", {w, record({})}, {100, 100, 500, 400}},
      {{0, 0, 500, 400}, "above",
       {w, record({{"width", 300}, {"height", 50}, {"right", 10}, {"up", 5}})},
       {110, 405, 300, 50}},
      {{0, 0, 500, 400}, "above", {w}, {100, 400, 500, 400}},
      {{0, 0, 500, 400}, "_calculate_frame",
       {square, w, record({{"x", sym("reset")}, {"y", sym("mid")}})}, {100, 200, 100, 100}},
      {{0, 0, 500, 400}, "_calculate_frame", {square, w, record({{"x", 15}, {"y", -5}})},
       {115, 95, 100, 100}},
      {{0, 0, 500, 400}, "from_top_left", {}, {0, 500, 500, 400}},
  };
  for (const Case& c : cases) {
    Scene s(c.start);
    pf::Args args = c.args;
    // The table is built before any scene exists, so the symbol is replaced here, in a copy of the
    // arguments, by the reference window of this scene.
    for (V& a : args)
      if (a == V::symbol("w")) a = object(s.w);
    SCOPED_TRACE(c.word);
    EXPECT_EQ(rect(s.send(c.word, args)), c.expected);
    // The placement words only answer a rectangle; applying it is left to the caller, so neither
    // window may have moved.
    EXPECT_EQ(s.target->frame(), c.start) << "placement moves nothing";
    EXPECT_EQ(s.w->frame(), ak::Rect(100, 100, 400, 300));
  }
}

TEST(WindowPlacement, ElementIdsAddTheirSizeButNotTheirOrigin) {
  two_screens();
  auto layout = ScriptLayout::make();
  // The origin is deliberately not zero, so that adding it by mistake would change the result.
  auto bar = ak::View::make(ak::Rect(40, 50, 280, 24));
  layout->script = [&](ScriptLayout& l) {
    l.root(sym("root"), {}, [&] { l.add(object(bar), sym("bar")); });
  };
  layout->view();
  auto window = ak::Window::make(ak::Rect(0, 0, 500, 400));
  V placed;
  // The target is the window, but the id is looked up in the layout, which view() has already
  // built.
  layout->context(object(window), [&] {
    placed = layout->send("above", {sym("bar"), record({{"width", 300}, {"height", 20}})});
  });
  // The top of the bar counts as its height alone, so y is 24 and not 50 + 24 = 74, and x is 0 and
  // not 40.
  EXPECT_EQ(rect(placed), ak::Rect(0, 24, 300, 20));
}

}  // namespace

}  // namespace window_frames_tests
