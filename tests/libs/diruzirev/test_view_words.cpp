// Words of the view helper: priorities of the natural size, autoresizing masks; the tab view
// helper; and the notices of the retired helper names.
#include <gtest/gtest.h>

#include <QTabWidget>

#include "libs/diruzirev/Constraint.h"
#include "libs/diruzirev/Retired.h"
#include "libs/diruzirev/TabViewHelpers.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/TabView.h"
#include "tests/libs/diruzirev/ScriptLayout.h"
#include "tests/support/Support.h"

namespace test_view_words_tests {
namespace {

using namespace DiruziRev;
using diruzirev_test::as;
using diruzirev_test::ScriptLayout;
using diruzirev_test::sym;
namespace ak = platform::appkit;
using V = pf::Value;
using radodora::testing::LogCapture;
constexpr auto kHorizontal = ak::LayoutConstraintOrientation::Horizontal;
constexpr auto kVertical = ak::LayoutConstraintOrientation::Vertical;

// Builds the trailing one-key dictionary in which the words take their named arguments.
V named(const char* key, const V& value) {
  return V(pf::Dictionary{{key, value}});
}

// The style block sets priorities in three spellings: for_axis, for_orientation and the selector
// form with a plain number for the orientation. The constraints block then reads one back to show
// that it already sees the priority set earlier in the style block.
TEST(PriorityWords, SetBeforeTheElementsConstraintsInstall) {
  auto layout = ScriptLayout::make();
  // The start value is none of the priorities used here, so a constraints block that never ran
  // fails the check for 250.
  double seen_in_constraints = -1;
  layout->style("label", [&](ScriptLayout& l) {
    auto view = as<ak::View>(l.target());
    EXPECT_EQ(l.send("hugging_priority", {V(250), named("for_axis", sym("vertical"))}), l.target())
        << "the target view";
    l.send("compression_priority", {V(750), named("for_orientation", sym("horizontal"))});
    l.send("content_hugging_priority:for_orientation:", {V(300), V(0)});
    l.constraints([&l, view, &seen_in_constraints] {
      seen_in_constraints = view->content_hugging_priority(kVertical);
      l.top().equals(sym("superview"));
    });
  });
  layout->script = [](ScriptLayout& l) {
    l.root(sym("root"), {}, [&] { l.add(ak::TextField::klass(), sym("label")); });
  };
  layout->view();
  auto label = as<ak::View>(layout->get(sym("label")));
  EXPECT_EQ(seen_in_constraints, 250);
  EXPECT_EQ(label->content_compression_resistance_priority(kHorizontal), 750);
  EXPECT_EQ(label->content_hugging_priority(kHorizontal), 300) << "a platform orientation value";

  layout->context(V(std::static_pointer_cast<pf::Object>(label)), [&] {
    // Only numbers are accepted as priority. The call throws before it writes, so the 250 set
    // while styling is still there afterwards.
    EXPECT_ANY_THROW(
        layout->send("hugging_priority", {sym("required"), named("for_axis", sym("vertical"))}));
  });
  EXPECT_EQ(label->content_hugging_priority(kVertical), 250) << "a symbolic priority is refused";
}

// Two labels side by side in a row wider than both: the one that hugs less takes the slack.
double left_width(double left_hugging, double right_hugging) {
  // The constraints pin the outer edges to the row and join the labels in the middle, but set no
  // width. The split is therefore left to the hugging priorities, and the returned left width
  // shows which label was stretched.
  auto layout = ScriptLayout::make();
  // This makes a style block for either label. It captures hugging and first by value because the
  // block runs during view(), long after this call has returned.
  auto label = [](double hugging, bool first) {
    return [hugging, first](ScriptLayout& l) {
      l.send("string_value", {V(first ? "Left" : "Right")});
      l.send("hugging_priority", {V(hugging), named("for_axis", sym("horizontal"))});
      l.constraints([&l, first] {
        l.top().equals(sym("superview"));
        if (first) {
          l.left().equals(sym("superview"));
        } else {
          // The left edge of the second label is tied to the right edge of the first, so there is
          // no gap and the two widths must add up to the row.
          l.left().equals(sym("left_label"), sym("right"));
          l.right().equals(sym("superview"));
        }
      });
    };
  };
  layout->style("left_label", label(left_hugging, true));
  layout->style("right_label", label(right_hugging, false));
  layout->script = [](ScriptLayout& l) {
    l.root(sym("root"), {}, [&] {
      l.add(ak::TextField::klass(), sym("left_label"));
      l.add(ak::TextField::klass(), sym("right_label"));
    });
  };
  auto root = as<ak::View>(layout->view());
  // Hugging pulls a view towards its natural width, and in AppKit a text field has a natural width
  // only while it is not editable.
  for (const char* id : {"left_label", "right_label"})
    as<ak::TextField>(layout->get(sym(id)))->set_editable(false);
  // The new frame alone does not place the labels; the layout pass on the next line solves the
  // constraints for the 400 wide row.
  root->set_frame(ak::Rect(0, 0, 400, 40));
  root->layout_subtree_if_needed();
  auto left = as<ak::View>(layout->get(sym("left_label")));
  auto right = as<ak::View>(layout->get(sym("right_label")));
  EXPECT_DOUBLE_EQ(left->frame().width() + right->frame().width(), 400);
  return left->frame().width();
}

TEST(PriorityWords, TheLabelThatHugsLessTakesTheSlack) {
  // Half of the row is 200. With 200 against 300 the left label hugs less and is stretched past
  // the half; with the priorities swapped it shrinks to its text and the right one grows.
  const double wide = left_width(200, 300);
  const double narrow = left_width(300, 200);
  EXPECT_GT(wide, 200);
  EXPECT_LT(narrow, 200);
}

TEST(AutoresizingWords, TheMaskTable) {
  struct Case {
    pf::Args words;
    int64_t mask;
  };
  // Words are applied from left to right, starting at 0. A flexible word sets its bit, a rigid
  // word flips it: rigid_left alone gives 1, after flexible_left it gives 0, and rigid_top twice
  // leaves fill_width at 42. A number adds its bits, so flexible_top with 2 is 32 + 2 = 34. The
  // compound words are sums, such as pin_to_center with 1 + 4 + 8 + 32 = 45.
  const std::vector<Case> cases = {
      {{}, 0},
      {{sym("rigid_left")}, 1},
      {{sym("flexible_left")}, 1},
      {{sym("flexible_left"), sym("rigid_left")}, 0},
      {{sym("fill"), sym("rigid_height")}, 2},
      {{sym("fill_width"), sym("rigid_top"), sym("rigid_top")}, 42},
      {{sym("flexible_width"), sym("flexible_width")}, 2},
      {{sym("flexible_top"), V(2)}, 34},
      {{sym("pin_to_center")}, 45},
      {{sym("pin_to_middle")}, 45},
      {{sym("fill_top")}, 10},
      {{sym("fill_bottom")}, 34},
      {{sym("fill_left")}, 20},
      {{sym("fill_right")}, 17},
      {{sym("fill_height")}, 21},
      {{sym("pin_to_top_left")}, 12},
      {{sym("pin_to_top")}, 13},
      {{sym("pin_to_top_right")}, 9},
      {{sym("pin_to_left")}, 44},
      {{sym("pin_to_right")}, 41},
      {{sym("pin_to_bottom_left")}, 36},
      {{sym("pin_to_bottom")}, 37},
      {{sym("pin_to_bottom_right")}, 33},
      {{sym("flexible_right"), sym("flexible_height"), sym("flexible_bottom")}, 28},
      {{sym("rigid_width"), sym("rigid_right"), sym("rigid_bottom")}, 14},
  };
  auto layout = ScriptLayout::make();
  auto view = ak::View::make();
  // All six bits are set beforehand, so the first case, without words, shows that the old mask is
  // dropped and not used as the starting value.
  view->set_autoresizing_mask(63);
  layout->context(V(std::static_pointer_cast<pf::Object>(view)), [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.words.size()) + " words, mask " +
                   std::to_string(c.mask));
      EXPECT_EQ(layout->send("autoresizing_mask", c.words), V(c.mask));
      EXPECT_EQ(view->autoresizing_mask(), static_cast<unsigned>(c.mask)) << "replaced";
    }
    // fill is 2 + 16 = 18, the value that must survive the errors below.
    layout->send("autoresizing_mask", {sym("fill")});
    // Each bad word follows a good one, so a mask written word by word would show up as a change.
    // A string is refused even when it spells a known word, and so are nil and a fraction.
    for (const V& bad : {V(sym("bogus")), V(), V("fill"), V(1.5)}) {
      EXPECT_THROW(layout->send("autoresizing_mask", {sym("flexible_left"), bad}),
                   pf::ValueTypeError);
      EXPECT_EQ(view->autoresizing_mask(), 18u) << "unchanged after an error";
    }
    // The mask is 18 at this point. A plain reader would answer 18 and leave it, while the word
    // without arguments answers 0 and clears it.
    EXPECT_EQ(layout->send("autoresizingMask"), V(0)) << "the word, not the view's reader";
    EXPECT_EQ(view->autoresizing_mask(), 0u);
  });
}

TEST(TabViewHelper, TwoTabsWithTheirContentRectanglesAndSubviews) {
  auto layout = ScriptLayout::make();
  // The tab view is made here and added as an object, so that the style block can read its content
  // rectangle and resize it.
  auto tabs = ak::TabView::make(ak::Rect(0, 0, 300, 200));
  V first, second, inside;
  ak::Rect first_rect, second_rect;
  layout->style("tabs", [&](ScriptLayout& l) {
    first_rect = tabs->content_rect();
    // Inside the block the new tab's content view is the target, so the text field lands in the
    // tab. add_tab answers that content view, not the tab item.
    first = l.send("add_tab", {sym("one"), V("One")}, [&](const pf::Args&) {
      inside = l.add(ak::TextField::klass(), sym("inside"));
      return V();
    });
    // Resizing between the two additions shows that a tab takes the content rectangle as it is
    // when the tab is added.
    tabs->set_frame(ak::Rect(0, 0, 500, 400));
    second_rect = tabs->content_rect();
    second = l.send("add_tab", {V(42), V("Two")});
  });
  layout->script = [&](ScriptLayout& l) {
    l.root(sym("root"), {},
           [&] { l.add(V(std::static_pointer_cast<pf::Object>(tabs)), sym("tabs")); });
  };
  layout->view();
  const auto& items = tabs->tab_view_items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->identifier(), sym("one")) << "the very identifier given";
  EXPECT_EQ(items[1]->identifier(), V(42));
  EXPECT_EQ(items[0]->label(), "One");
  EXPECT_EQ(tabs->tab_widget()->tabText(1).toStdString(), "Two");
  EXPECT_EQ(V(std::static_pointer_cast<pf::Object>(items[0]->view())), first);
  EXPECT_EQ(V(std::static_pointer_cast<pf::Object>(items[1]->view())), second);
  // The frame of the first tab's view is still the one from before the resize, since the view is
  // not resized when the tab view's frame changes.
  EXPECT_EQ(items[0]->view()->frame(), first_rect);
  EXPECT_EQ(items[1]->view()->frame(), second_rect);
  EXPECT_NE(first_rect, second_rect);
  EXPECT_GT(first_rect.origin.y, 0) << "below the tabs";
  EXPECT_EQ(as<ak::View>(inside)->superview(), items[0]->view().get());
  EXPECT_TRUE(tabs->subviews().empty()) << "not a subview of the tab view";
  EXPECT_TRUE(items[1]->view()->subviews().empty());
}

// Layout classes derived from retired names, as an application would define them.
class OldViews : public NSViewLayout {
 public:
  // The class is registered with its parent through layout_class, and the first call to klass() is
  // what brings the notice. Merely declaring the class logs nothing.
  static pf::ClassInfo& klass() {
    return layout_class<OldViews>("Test::OldViews", NSViewLayout::klass());
  }
  pf::ClassInfo& object_class() const override { return klass(); }
};
// This class reaches the retired name through another class, which shows that the notice looks
// past the direct parent.
class OlderViews : public OldViews {
 public:
  static pf::ClassInfo& klass() {
    return layout_class<OlderViews>("Test::OlderViews", OldViews::klass());
  }
  pf::ClassInfo& object_class() const override { return klass(); }
};
// Deriving from the replacement is the quiet case and must bring no notice.
class NewViews : public NSViewHelpers {
 public:
  static pf::ClassInfo& klass() {
    return layout_class<NewViews>("Test::NewViews", NSViewHelpers::klass());
  }
  pf::ClassInfo& object_class() const override { return klass(); }
};
class OldLayers : public CAGradientLayerLayout {
 public:
  static pf::ClassInfo& klass() {
    return layout_class<OldLayers>("Test::OldLayers", CAGradientLayerLayout::klass());
  }
  pf::ClassInfo& object_class() const override { return klass(); }
};

TEST(RetiredNames, ANoticeOncePerDerivedClass) {
  // The capture has to exist before the first klass() call of the classes above. Their notice
  // comes once, so a call made earlier, for instance from another test, would use it up.
  LogCapture log;
  NSViewLayout::klass();
  NSMenuLayout::klass();
  NewViews::klass();
  EXPECT_EQ(log.count("Sorry!"), 0u) << "the library and its replacements log nothing";
  OldViews::klass();
  // The repeated call must add nothing, so the count below stays at one.
  OldViews::klass();
  EXPECT_EQ(log.count("Sorry!  DiruziRev changed.  NSViewLayout is now NSViewHelpers.  Update "
                      "Test::OldViews to extend from NSViewHelpers."),
            1u);
  // The notice names the retired class further up, NSViewLayout, rather than the direct parent
  // OldViews, and tells the reader to update the class that was just registered.
  OlderViews::klass();
  EXPECT_EQ(log.count("Sorry!  DiruziRev changed.  NSViewLayout is now NSViewHelpers.  Update "
                      "Test::OlderViews to extend from NSViewHelpers."),
            1u);
  OldLayers::klass();
  EXPECT_EQ(log.count("CAGradientLayerLayout is now CAGradientLayerHelpers.  Update "
                      "Test::OldLayers to extend from CAGradientLayerHelpers."),
            1u);
  // The total covers OldViews, OlderViews and OldLayers, one notice each, so no extra notice in
  // another wording slipped through.
  EXPECT_EQ(log.count("Sorry!"), 3u);
  // A class derived from a retired name works as one derived from the replacement.
  auto old = std::make_shared<OlderViews>();
  EXPECT_TRUE(old->responds_to("autoresizing_mask"));
  EXPECT_TRUE(OldViews::klass().is_subclass_of(NSViewHelpers::klass()));
}

}  // namespace
}  // namespace test_view_words_tests
