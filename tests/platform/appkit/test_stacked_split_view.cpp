// Split views whose panes stack: thickness runs along y, dividers lie across, and the rules of
// side-by-side panes (who takes a change, limits, dividers) hold on that axis.
#include <gtest/gtest.h>

#include "platform/appkit/SplitView.h"

namespace {

namespace ak = platform::appkit;

std::vector<ak::Rect> frames(const ak::SplitView& split) {
  std::vector<ak::Rect> out;
  for (const auto& p : split.arranged_subviews())
    out.push_back(p->frame());
  return out;
}

TEST(StackedSplitView, PanesStackAndTheDividerMovesAlongY) {
  auto split = ak::SplitView::make(ak::Rect(0, 0, 300, 600));
  EXPECT_TRUE(split->is_vertical());
  split->set_vertical(false);
  auto top = ak::View::make(ak::Rect(0, 0, 300, 200));
  auto bottom = ak::View::make(ak::Rect(0, 0, 300, 100));
  split->add_arranged_subview(top);
  split->add_arranged_subview(bottom);
  split->set_position_of_divider(200, 0);
  EXPECT_EQ(frames(*split),
            (std::vector<ak::Rect>{ak::Rect(0, 0, 300, 200), ak::Rect(0, 201, 300, 399)}));
  EXPECT_EQ(split->position_of_divider(0), 200);

  // A divider moves within both panes' limits.
  split->set_pane_minimum(1, 300);
  split->set_position_of_divider(450, 0);
  EXPECT_EQ(split->position_of_divider(0), 299);
  // The last pane takes a change of height; the width follows the split view's.
  split->set_frame(ak::Rect(0, 0, 250, 700));
  EXPECT_EQ(frames(*split),
            (std::vector<ak::Rect>{ak::Rect(0, 0, 250, 299), ak::Rect(0, 300, 250, 400)}));

  // Back side by side: the panes stand across the whole height again.
  split->set_pane_minimum(1, 0);
  split->set_vertical(true);
  for (const auto& f : frames(*split))
    EXPECT_EQ(f.size.height, 700);
  EXPECT_EQ(frames(*split)[1].origin.y, 0);
}

}  // namespace
