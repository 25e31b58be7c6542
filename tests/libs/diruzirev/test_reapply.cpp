// Reapply, always and initial blocks: when each runs, with which target, in which state, and
// how a run that keeps recording itself ends.
#include <gtest/gtest.h>

#include "libs/diruzirev/Layout.h"
#include "tests/libs/diruzirev/ScriptLayout.h"

namespace test_reapply_tests {
namespace {

using namespace DiruziRev;
using diruzirev_test::ScriptLayout;
using diruzirev_test::sym;
namespace ak = platform::appkit;
using V = pf::Value;

// What the blocks of one element saw.
struct Runs {
  // Reapply and always blocks both append to the lists below, in the order they run, while initial
  // blocks only count. One run therefore adds two entries per element, and a build adds one.
  int reapply = 0, always = 0, initial = 0;
  std::vector<V> targets;
  std::vector<bool> in_reapply;
};

// A layout with two elements, each styled with one block of each kind.
std::shared_ptr<ScriptLayout> layout_with(Runs& a, Runs& b) {
  auto layout = ScriptLayout::make();
  // The stored blocks hold runs by reference, so a Runs must outlive its layout; the tests declare
  // it first for that reason. Capturing l binds to the layout object itself, so the blocks stay
  // valid after the style block returns.
  auto style = [](Runs& runs) {
    return [&runs](ScriptLayout& l) {
      l.reapply([&runs, &l] {
        ++runs.reapply;
        runs.targets.push_back(l.target());
        runs.in_reapply.push_back(l.is_reapply());
      });
      l.always([&runs, &l] {
        ++runs.always;
        runs.targets.push_back(l.target());
        runs.in_reapply.push_back(l.is_reapply());
      });
      l.initial([&runs] { ++runs.initial; });
    };
  };
  layout->style("a", style(a));
  layout->style("b", style(b));
  layout->script = [](ScriptLayout& l) {
    l.root(sym("root"), {}, [&] {
      l.add(ak::View::klass(), sym("a"));
      l.add(ak::View::klass(), sym("b"));
    });
  };
  return layout;
}

TEST(Reapply, RunCountsTargetsAndTheNotice) {
  Runs a, b;
  auto layout = layout_with(a, b);
  EXPECT_TRUE(layout->is_initial()) << "before the build";
  // The first call of view() builds the layout and prints the notice, so capturing has to start
  // before it.
  testing::internal::CaptureStdout();
  layout->view();
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::string notice =
      "the `initial` method is no longer necessary!  all code that *isn't in a `reapply` block "
      "is now only applied during initial setup.\n";
  // Two elements each call initial once, which gives the notice twice.
  EXPECT_EQ(printed, notice + notice) << "once per call, with its two double blanks";
  // During the build reapply only records its block, always records it and also runs it at once,
  // and initial just runs it: 0, 1, 1.
  EXPECT_EQ((std::vector<int>{a.reapply, a.always, a.initial}), (std::vector<int>{0, 1, 1}));
  EXPECT_EQ((std::vector<int>{b.reapply, b.always, b.initial}), (std::vector<int>{0, 1, 1}));

  const V va = layout->get(sym("a"));
  const V vb = layout->get(sym("b"));
  // Dropping the entries from the build leaves only those of the coming run in a. The lists of b
  // are kept, so b is checked through its last entry.
  a.targets.clear();
  a.in_reapply.clear();
  EXPECT_EQ(layout->reapply_now().get(), layout.get());
  // The run executes the recorded blocks: reapply goes from 0 to 1 and always from 1 to 2. Initial
  // was not recorded and stays at 1.
  EXPECT_EQ((std::vector<int>{a.reapply, a.always, a.initial}), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ((std::vector<int>{b.reapply, b.always, b.initial}), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(a.targets, (std::vector<V>{va, va})) << "each block with its own element";
  EXPECT_EQ(b.targets.back(), vb);
  EXPECT_EQ(a.in_reapply, (std::vector<bool>{true, true}));
  EXPECT_TRUE(layout->is_initial()) << "after the run";
  EXPECT_FALSE(layout->is_reapply());
}

TEST(Reapply, AnUnbuiltLayoutIsBuiltFirst) {
  Runs a, b;
  auto layout = layout_with(a, b);
  testing::internal::CaptureStdout();
  layout->reapply_now();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(layout->layout_runs, 1);
  // One call does both steps: the build accounts for one always and the initial, the run for the
  // reapply and the second always.
  EXPECT_EQ((std::vector<int>{a.reapply, a.always, a.initial}), (std::vector<int>{1, 2, 1}));
  // The first entry comes from always during the build, outside the reapply state; the other two
  // come from the run.
  EXPECT_EQ(a.in_reapply, (std::vector<bool>{false, true, true}));
}

TEST(Reapply, ChildLayoutsRunAfterAllOfTheParentsBlocks) {
  std::vector<std::string> order;
  auto child = ScriptLayout::make();
  auto parent = ScriptLayout::make();
  // The blocks capture the layouts by reference, so no layout is kept alive by a block it stores
  // itself.
  child->style("inner", [&](ScriptLayout& l) {
    l.reapply([&] {
      order.push_back("child");
      EXPECT_TRUE(child->is_reapply());
      EXPECT_TRUE(parent->is_reapply()) << "the parent waits for its children";
    });
  });
  child->script = [](ScriptLayout& l) { l.root(sym("inner")); };
  parent->style("first", [&](ScriptLayout& l) {
    l.reapply([&] {
      order.push_back("first");
      EXPECT_FALSE(child->is_reapply()) << "a child is in its own run only";
    });
  });
  parent->style("second", [&](ScriptLayout& l) { l.reapply([&] { order.push_back("second"); }); });
  parent->script = [&](ScriptLayout& l) {
    l.root(sym("root"), {}, [&] {
      l.add(ak::View::klass(), sym("first"));
      // The child sits between the two views, so running blocks in plain tree order would put it
      // second instead of last.
      l.add(V(std::static_pointer_cast<pf::Object>(child)), sym("kid"));
      l.add(ak::View::klass(), sym("second"));
    });
  };
  // The parent is not built yet, so this call builds it first. Building runs no reapply block, so
  // order holds entries of the run alone.
  parent->reapply_now();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "child"}));
  EXPECT_TRUE(parent->is_initial());
  EXPECT_TRUE(child->is_initial());
}

TEST(Reapply, RefusalsWithoutABlockOrAContext) {
  auto layout = ScriptLayout::make();
  // No context is open here either, so the message also shows that the check for a block comes
  // before the check for a context.
  for (auto word : {&TreeLayout::reapply, &TreeLayout::always, &TreeLayout::initial}) {
    try {
      (layout.get()->*word)(Body());
      ADD_FAILURE() << "a word without a block";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Block required");
    }
  }
  int runs = 0;
  try {
    layout->reapply([&] { ++runs; });
    ADD_FAILURE() << "reapply outside any context";
  } catch (const InvalidDeferredError& e) {
    EXPECT_STREQ(e.what(), "reapply must be run inside of a context");
  }
  // `always` has run its block once before the recording fails.
  EXPECT_THROW(layout->always([&] { ++runs; }), InvalidDeferredError);
  // The refused reapply never ran its block, so the single run belongs to always.
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(layout->reapply_blocks().empty());
}

TEST(Reapply, BlocksOfAReleasedReceiverAreSkipped) {
  auto layout = ScriptLayout::make();
  layout->script = [](ScriptLayout& l) { l.root(sym("root")); };
  layout->view();
  int runs = 0;
  auto other = ScriptLayout::make();
  // With layout as its parent, other records its blocks there and not on itself.
  other->set_parent_layout(layout);
  layout->context(layout->view(), [&] { other->reapply([&] { ++runs; }); });
  ASSERT_EQ(layout->reapply_blocks().size(), 1u) << "recorded on the layout it serves";
  layout->reapply_now();
  EXPECT_EQ(runs, 1);
  // This drops the test's only strong reference. The recorded block must not keep its receiver
  // alive, or the next run would count to 2.
  other.reset();
  layout->reapply_now();
  EXPECT_EQ(runs, 1);
}

TEST(Reapply, ABlockThatRecordsItselfEndsInTheError) {
  auto layout = ScriptLayout::make();
  int runs = 0;
  // The block needs a lasting place to refer to itself, so it lives on the heap and holds a shared
  // pointer to its own storage.
  auto body = std::make_shared<Body>();
  layout->style("root", [&](ScriptLayout& l) {
    // A helper object records without running at once: its own state stays initial.
    auto* helper = dynamic_cast<TreeLayout*>(l.layout_delegate().get());
    // A failed assertion leaves only this lambda; nothing would be recorded then, and the size
    // check after the build would fail as well.
    ASSERT_NE(helper, nullptr);
    *body = [&runs, helper, body] {
      ++runs;
      // Each run records the block again, so there is always one more pass to make until the
      // layout gives up.
      helper->reapply(*body);
    };
    helper->reapply(*body);
  });
  layout->script = [](ScriptLayout& l) { l.root(sym("root")); };
  layout->view();
  // The build recorded the block once and did not run it.
  ASSERT_EQ(layout->reapply_blocks().size(), 1u);
  try {
    layout->reapply_now();
    ADD_FAILURE() << "the run never ends";
  } catch (const InvalidDeferredError& e) {
    EXPECT_NE(std::string(e.what()).find(layout->description()), std::string::npos) << e.what();
  }
  // The error comes only after the block has run more often than the pass limit, not at the first
  // repeated recording.
  EXPECT_GT(runs, BaseLayout::kMaxDeferredPasses);
  // Blocks recorded during the failed run are dropped, and the state returns to initial, so the
  // layout is left as it was before the call.
  EXPECT_EQ(layout->reapply_blocks().size(), 1u) << "the blocks from before the run stay";
  EXPECT_TRUE(layout->is_initial());
  *body = nullptr;  // ends the cycle of the block holding itself
}

}  // namespace
}  // namespace test_reapply_tests
