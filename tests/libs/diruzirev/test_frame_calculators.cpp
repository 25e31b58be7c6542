// The calculate entry and the size, origin and frame calculators, on real views: an element at
// (20, 30, 100, 50) in a 300 x 200 superview unless a case says otherwise.
#include <gtest/gtest.h>

#include <cstdio>

#include "libs/diruzirev/Calculator.h"
#include "tests/libs/diruzirev/Amounts.h"
#include "tests/support/Support.h"

namespace {

using namespace DiruziRev;
namespace ak = platform::appkit;
using V = pf::Value;
using namespace diruzirev_test::amounts;

// A view with a natural size of its own.
class Natural : public ak::View {
 public:
  explicit Natural(ak::Size s) : size_(s) {}
  // The :auto and :scale amounts read this size; a plain View gives 0 for :auto in the cases
  // below.
  ak::Size intrinsic_content_size() const override { return size_; }

 private:
  ak::Size size_;
};

// Results as text: geometry by its parts, anything else inspected (50 and 50.0 differ).
std::string shown(const V& v) {
  // Four %g numbers of at most 13 characters, with the words around them, stay well under 160. %g
  // keeps six significant digits, so 10 * 30 / 9 reads as 33.3333, which is the form the expected
  // strings use.
  char buf[160];
  if (auto r = v.object_as<ak::RectValue>()) {
    std::snprintf(buf, sizeof buf, "rect(%g, %g, %g, %g)", r->rect.origin.x, r->rect.origin.y,
                  r->rect.size.width, r->rect.size.height);
    return buf;
  }
  if (auto p = v.object_as<ak::PointValue>()) {
    std::snprintf(buf, sizeof buf, "point(%g, %g)", p->point.x, p->point.y);
    return buf;
  }
  if (auto s = v.object_as<ak::SizeValue>()) {
    std::snprintf(buf, sizeof buf, "size(%g, %g)", s->size.width, s->size.height);
    return buf;
  }
  return inspect(v);
}

// The answer, or the message of what was raised.
std::string outcome(const std::function<V()>& run) {
  try {
    return shown(run());
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

// The element must be in the superview before a calculation, because percentages, :full and
// :center take the superview's size as their base.
struct Scene {
  std::shared_ptr<ak::View> super = ak::View::make(ak::Rect(0, 0, 300, 200));
  std::shared_ptr<ak::View> element = ak::View::make(ak::Rect(20, 30, 100, 50));
  Scene() { super->add_subview(element); }
  V e() const { return object(element); }
};

// The calculate entry picks the calculator from the dimension name. In several rows an amount the
// calculator does not understand comes back unchanged, such as "10" for a width or 7 for an
// origin, so a caller has to check the kind of the answer.
TEST(CalculateEntry, EdgeCasesOnARealView) {
  struct Case {
    const char* dimension;
    V amount;
    const char* expected;
  };
  // Worked rows: "100% - 10" of 300 is 290. In an absolute origin record right wins over x, so {x:
  // 10, right: 20} gives 20 - 100 = -80; a nil x falls through to left, while 0 counts as given.
  // In a relative record the directions are distances: right 10 and down 5 move (20, 30) to (30,
  // 35), and flipped reverses the vertical one to 25. A frame centred at 50%, 50% with size 40 x
  // 30 starts at (150 - 20, 100 - 15) = (130, 85).
  const Case cases[] = {
      // Widths and heights.
      {"width", V("50%"), "150"},
      {"width", V("100% - 10"), "290"},
      {"width", V("100%+10"), "310"},
      {"width", V("-50%"), "-150"},
      {"height", sym("full"), "200"},
      {"width", V(12.7), "12.7"},
      {"width", V(50), "50"},
      {"width", V("10"), "\"10\""},
      {"width", sym("center"), ":center"},
      {"width", V(), "nil"},
      {"width", sym("auto"), "0.0"},
      {"x", V(5), "5"},
      {"x", V("50%"), "error: Unknown dimension x"},
      {"x", sym("auto"), "error: "},  // no such member: checked by kind below
      // Origins and centres.
      {"origin", sym("full"), ":full"},
      {"origin", sym("auto"), ":auto"},
      {"origin", sym("center"), "point(100, 75)"},
      {"center", sym("center"), "point(150, 100)"},
      {"origin", list({40, "50%"}), "point(40, 100)"},
      {"origin", list({40, "50%", 7, 8}), "point(40, 100)"},
      {"origin", record({{"right", "100%"}}), "point(200, 30)"},
      {"origin", record({{"bottom", 200}, {"x", 10}}), "point(10, 150)"},
      {"origin", record({{"x", 10}, {"right", 20}}), "point(-80, 30)"},
      {"origin", record({{"x", V()}, {"left", 5}}), "point(5, 30)"},
      {"origin", record({{"x", 0}, {"left", 5}}), "point(0, 30)"},
      {"origin", record({}), "point(20, 30)"},
      {"center", record({}), "point(70, 55)"},
      {"origin", record({{"relative", true}}), "point(20, 30)"},
      {"center", record({{"relative", true}}), "point(70, 55)"},
      {"origin", record({{"relative", true}, {"right", 10}, {"down", 5}}), "point(30, 35)"},
      {"origin", record({{"relative", true}, {"right", 10}, {"down", 5}, {"flipped", true}}),
       "point(30, 25)"},
      {"center", record({{"relative", true}, {"right", 10}, {"down", 5}}), "point(80, 60)"},
      {"origin",
       record({{"relative", true}, {"left", 10}, {"right", 30}, {"up", 4}, {"down", 9}}),
       "point(10, 26)"},
      {"origin",
       record({{"relative", true}, {"left", 10}, {"right", 30}, {"up", 4}, {"down", 9},
               {"flipped", true}}),
       "point(10, 34)"},
      {"center", record({{"relative", true}, {"x", "50%"}}), "point(150, 55)"},
      {"origin", record({{"relative", true}, {"right", V()}}), "point(20, 30)"},
      {"origin", record({{"relative", false}, {"right", "100%"}}), "point(200, 30)"},
      {"origin", V(7), "7"},
      // Sizes.
      {"size", sym("full"), "size(300, 200)"},
      {"size", sym("auto"), "size(0, 0)"},
      {"size", sym("center"), "error: Unrecognized amount symbol :center in DiruziRev#calculate_size"},
      {"size", sym("scale"), "error: Unrecognized amount symbol :scale in DiruziRev#calculate_size"},
      {"size", V(100), "100"},
      {"size", V("50%"), "\"50%\""},
      {"size", V(), "nil"},
      {"size", list({100}), "error: can't convert nil into Float"},
      {"size", list({100, 50, 7}), "size(100, 50)"},
      {"size", list({sym("full"), 20}), "size(300, 20)"},
      {"size", record({{"w", 10}, {"width", 20}}), "size(10, 50)"},
      {"size", record({{"w", false}, {"width", 20}}), "size(20, 50)"},
      {"size", record({{"height", 30}}), "size(100, 30)"},
      {"size", list({sym("scale"), sym("scale")}),
       "error: Either width or height can be :scale, but not both"},
      // Frames.
      {"frame", sym("full"), "rect(0, 0, 300, 200)"},
      {"frame", sym("auto"), "rect(0, 0, 0, 0)"},
      {"frame", sym("center"), "rect(100, 75, 100, 50)"},
      {"frame", sym("middle"), "error: Unrecognized amount symbol :middle in DiruziRev#calculate_frame"},
      {"frame", list({list({10, 20}), list({40, 30})}), "rect(10, 20, 40, 30)"},
      {"frame", list({10, 20, 40, 30}), "rect(10, 20, 40, 30)"},
      {"frame", list({"50%", 0, "50%", "100%"}), "rect(150, 0, 150, 200)"},
      {"frame", list({list({10, 20}), sym("full")}), "rect(10, 20, 300, 200)"},
      {"frame", list({sym("center"), list({100, 50})}), "rect(100, 75, 100, 50)"},
      {"frame", list({list({10, 20}), sym("center")}),
       "error: Unrecognized amount symbol :center in DiruziRev#calculate_size"},
      {"frame", list({1, 2, 3}), "error: Don't know what to do with frame value [1, 2, 3]"},
      {"frame", list({}), "error: Don't know what to do with frame value []"},
      {"frame", list({1.5, "a", sym("b")}),
       "error: Don't know what to do with frame value [1.5, \"a\", :b]"},
      {"frame", record({}), "rect(20, 30, 100, 50)"},
      {"frame", record({{"size", list({40, 30})}}), "rect(20, 30, 40, 30)"},
      {"frame", record({{"origin", list({10, 20})}}), "rect(10, 20, 100, 50)"},
      {"frame", record({{"x", 10}, {"width", 40}}), "rect(10, 30, 40, 50)"},
      {"frame", record({{"center", list({"50%", "50%"})}, {"size", list({40, 30})}}),
       "rect(130, 85, 40, 30)"},
      {"frame",
       record({{"center", list({"50%", "50%"})}, {"size", list({40, 30})},
               {"origin", list({0, 0})}}),
       "rect(130, 85, 40, 30)"},
      {"frame", record({{"size", V()}, {"width", 40}}), "rect(20, 30, 40, 50)"},
      {"frame", record({{"size", false}, {"width", 40}}), "rect(20, 30, 40, 50)"},
      {"frame", record({{"size", list({40, 30})}, {"width", 70}}), "rect(20, 30, 40, 30)"},
      {"frame", V("full"), "\"full\""},
      {"frame", V(5), "5"},
      {"frame", V(), "nil"},
  };
  for (const Case& c : cases) {
    Scene s;
    SCOPED_TRACE(std::string(c.dimension) + " " + inspect(c.amount));
    const std::string got = outcome([&] { return calculate(s.e(), c.dimension, c.amount); });
    // A bare prefix accepts any error message; it serves the row with "x" and :auto, where just
    // the fact of an error is pinned. rfind with position 0 matches at the start of the text and
    // nowhere else.
    if (std::string(c.expected) == "error: ")
      EXPECT_EQ(got.rfind("error: ", 0), 0u) << got;
    else
      EXPECT_EQ(got, c.expected);
    EXPECT_EQ(s.element->frame(), ak::Rect(20, 30, 100, 50)) << "calculating changes nothing";
  }
}

// A share of the superview comes out as a whole number. 50% of 101 is 50.5 and gives 51, where
// rounding halves to even would give 50; -50.5 gives -51, where rounding halves upward would give
// -50. :full is rounded as well, 200.4 to 200 and 200.6 to 201.
TEST(CalculateEntry, SharesRoundHalvesAwayFromZeroAgainstTheFrame) {
  struct Case {
    ak::Size super;
    const char* dimension;
    V amount;
    int64_t expected;
  };
  const Case cases[] = {
      {{101, 10}, "width", V("50%"), 51},  {{103, 10}, "width", V("50%"), 52},
      {{101, 10}, "width", V("-50%"), -51}, {{10, 200.4}, "height", sym("full"), 200},
      {{10, 200.6}, "height", sym("full"), 201},
  };
  for (const Case& c : cases) {
    auto super = ak::View::make(ak::Rect(ak::Point{5, 5}, c.super));
    auto element = ak::View::make(ak::Rect(0, 0, 1, 1));
    super->add_subview(element);
    V got = calculate(object(element), c.dimension, c.amount);
    ASSERT_TRUE(got.is_integer()) << inspect(got);
    EXPECT_EQ(got.as_integer(), c.expected) << inspect(c.amount);
  }
}

// The optional last argument replaces the superview as the base: half of 80 is 40 although the
// element's superview is 300 wide. A false there counts as left out, so the base is the superview
// again and the answer is 150.
TEST(CalculateEntry, FullViewWinsAndFalseMeansNone) {
  Scene s;
  auto other = ak::View::make(ak::Rect(0, 0, 80, 60));
  EXPECT_EQ(calculate(s.e(), "width", V("50%"), object(other)), V(40));
  EXPECT_EQ(calculate(s.e(), "width", V("50%"), V(false)), V(150));
}

TEST(CalculateEntry, WithoutContainerTheErrorNamesAmountDimensionAndView) {
  auto orphan = ak::View::make(ak::Rect(0, 0, 10, 10));
  // :full is turned into the string "100%" before the missing base is reported, so the message
  // names "100%" and not the symbol.
  for (auto [amount, named] : {std::pair{V("50%"), "\"50%\""}, std::pair{sym("full"), "\"100%\""}}) {
    try {
      calculate(object(orphan), "width", amount);
      ADD_FAILURE() << "no error";
    } catch (const NoSuperviewError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Cannot calculate ") + named +
                                           " of :width because view " + orphan->description() +
                                           " has no superview.");
    }
  }
}

TEST(CalculateEntry, AnUnknownDimensionFailsAfterTheStringIsInTheMemoTable) {
  Scene s;
  // The table is reached through a static call and not through the scene, so this amount has to be
  // one that no earlier test in the process has scanned. The key is the string without its spaces:
  // "37% + 1" is stored as "37%+1".
  EXPECT_EQ(Calculator::memo().count("37%+1"), 0u);
  EXPECT_EQ(outcome([&] { return calculate(s.e(), "x", V("37% + 1")); }),
            "error: Unknown dimension x");
  EXPECT_EQ(Calculator::memo().count("37%+1"), 1u);
}

TEST(CalculateEntry, CallablesRunAgainstTheElementForEveryDimension) {
  Scene s;
  for (const char* dimension : {"width", "origin", "size", "frame"}) {
    V seen;
    // The callable's answer is returned without another calculation: a string that is no size or
    // frame comes back as it is. The element is passed as the argument, which the captured value
    // proves.
    V got = calculate(s.e(), dimension, callable([&](const V& element) {
                        seen = element;
                        return V("as it is");
                      }));
    EXPECT_EQ(got, V("as it is")) << dimension;
    EXPECT_EQ(seen.object_as<ak::View>(), s.element);
  }
  // A ready rectangle comes back as the same object.
  V rect = ak::to_value(ak::Rect(1, 2, 3, 4));
  EXPECT_EQ(calculate(s.e(), "frame", rect).as_object(), rect.as_object());
}

// The :scale side is the other side times the natural ratio. With a natural 40 x 20, [:scale, 100]
// gives 100 * 40 / 20 = 200 and [100, :scale] gives 100 * 20 / 40 = 50. A record that leaves the
// height out takes it from the frame, here 50, so the width becomes 100. The other side is
// resolved first: "50%" is 150 and yields 75.
TEST(SizeCalculator, ScaleFollowsTheNaturalProportions) {
  struct Case {
    ak::Size natural;
    V amount;
    const char* expected;
  };
  // A missing natural measure counts as 0. As the multiplied side it gives 0, as in size(0, 10);
  // as the divisor it would divide by zero, so that case raises.
  const double none = ak::kNoIntrinsicMetric;
  const Case cases[] = {
      {{40, 20}, list({sym("scale"), 100}), "size(200, 100)"},
      {{40, 20}, list({100, sym("scale")}), "size(100, 50)"},
      {{30, 9}, list({sym("scale"), 10}), "size(33.3333, 10)"},
      {{40, 20}, record({{"width", sym("scale")}}), "size(100, 50)"},  // from the frame height
      {{40, 20}, list({"50%", sym("scale")}), "size(150, 75)"},
      {{none, 20}, list({sym("scale"), 10}), "size(0, 10)"},
      // A divisor of 0 is refused and names the value.
      {{none, 20}, list({100, sym("scale")}), "error: Cannot scale [100, :scale]: the natural width"},
      {{40, 0}, list({sym("scale"), 10}), "error: Cannot scale [:scale, 10]: the natural height"},
  };
  for (const Case& c : cases) {
    auto super = ak::View::make(ak::Rect(0, 0, 300, 200));
    auto element = std::make_shared<Natural>(c.natural);
    element->set_frame(ak::Rect(20, 30, 100, 50));
    super->add_subview(element);
    const std::string got = outcome([&] { return calculate(object(element), "size", c.amount); });
    // Compares as much of the text as the row gives, so an error row can state the start of its
    // message and leave the rest open.
    EXPECT_EQ(got.substr(0, std::string(c.expected).size()), c.expected) << got;
    EXPECT_EQ(element->frame(), ak::Rect(20, 30, 100, 50));
  }
  auto natural = std::make_shared<Natural>(ak::Size{80, 20});
  auto super = ak::View::make(ak::Rect(0, 0, 300, 200));
  super->add_subview(natural);
  EXPECT_EQ(shown(calculate(object(natural), "frame", sym("auto"))), "rect(0, 0, 80, 20)");
  EXPECT_EQ(calculate(object(natural), "height", sym("auto")), V(20.0));
}

TEST(Calculator, NumbersAreReadTheSameUnderAGermanLocale) {
  // The process takes its locale from LANG, as the application object makes it do.
  V factor;
  // These live outside the block so that the values are produced under the German locale and
  // compared after the guard has gone out of scope.
  double constant = 0;
  double read = 0;
  std::string text;
  bool active = false;
  {
    const radodora::testing::GermanLocale german;
    active = german.active();
    // German writes a decimal comma, so a parser that follows the locale would stop at the point
    // and read 12 from "12.5%". The factor is the percentage over 100, 0.125, and the constant
    // keeps its sign across the spaces, -0.5.
    auto parsed = Calculator::scan("12.5%   - 0.5");
    factor = parsed->factor();
    constant = parsed->constant();
    read = Calculator::read_number("3.25e1px");
    text = inspect(V(50.0)) + " " + inspect(V(0.125));
  }
  if (!active) GTEST_SKIP() << "no German locale on this machine";
  EXPECT_EQ(factor, V(0.125));
  EXPECT_EQ(constant, -0.5);
  EXPECT_EQ(read, 32.5);
  EXPECT_EQ(text, "50.0 0.125");
}

}  // namespace
