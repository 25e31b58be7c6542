// The layout words with the console's view aids and shortcuts registered: the other files of this
// executable run every layout test again with them, and here the names both sides know.
#include <gtest/gtest.h>

#include "libs/roridurov/all/repl/Repl.h"
#include "libs/roridurov/cocoa/repl/Kernel.h"
#include "platform/appkit/Geometry.h"
#include "platform/appkit/View.h"
#include "tests/libs/diruzirev/ScriptLayout.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace Repl = RoridUrov::Repl;
using diruzirev_test::ScriptLayout;

// The shortcuts exist before any test runs, as in an application with a console.
class ConsoleRegistered : public ::testing::Environment {
 public:
  void SetUp() override { Repl::register_shortcuts(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ConsoleRegistered);

TEST(ConsoleWords, ALayoutKeepsItsOwnFrameWordAndTheItemToAdjustStays) {
  Repl::reset_for_testing();
  auto item = ak::View::make(ak::Rect(1, 1, 1, 1));
  Repl::adjust(pf::Value(std::static_pointer_cast<pf::Object>(item)));
  auto root = ak::View::make(ak::Rect(0, 0, 100, 100));
  auto target = ak::View::make(ak::Rect(0, 0, 10, 10));
  root->add_subview(target);
  auto layout = ScriptLayout::make();
  layout->context(pf::Value(std::static_pointer_cast<pf::Object>(target)), [&] {
    // The frame word of the layout's target, never the shortcut on the item to adjust.
    EXPECT_EQ(ak::rect_from(layout->send("frame", {pf::Value(pf::Array{2, 3, 40, 50})})),
              ak::Rect(2, 3, 40, 50));
    EXPECT_THROW(layout->send("frame"), std::invalid_argument) << "no reading form";
    // The frame accessors reach the target through the layout's forwarding.
    layout->send("width", {pf::Value(int64_t(44))});
    layout->send("x", {pf::Value(int64_t(6))});
  });
  EXPECT_EQ(target->frame(), ak::Rect(6, 3, 44, 50));
  EXPECT_EQ(item->frame(), ak::Rect(1, 1, 1, 1));
  Repl::reset_for_testing();
}

}  // namespace
