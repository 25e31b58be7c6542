// Looking up a view's own constraints by their first attribute.
#include <gtest/gtest.h>

#include "macos/app/categories/ViewConstraints.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using A = ak::LayoutAttribute;
using R = ak::LayoutRelation;

TEST(ViewConstraints, TheFirstMatchOfTheViewsOwnConstraints) {
  auto parent = ak::View::make(ak::Rect(0, 0, 200, 100));
  auto child = ak::View::make(ak::Rect(0, 0, 20, 10));
  parent->add_subview(child);
  // The child's height names the width only as its second attribute: no match.
  auto height = ak::LayoutConstraint::make(child, A::Height, R::Equal, child, A::Width, 1, 0);
  auto wide =
      ak::LayoutConstraint::make(child, A::Width, R::Equal, nullptr, A::NotAnAttribute, 1, 20);
  auto wider = ak::LayoutConstraint::make(child, A::Width, R::GreaterThanOrEqual, nullptr,
                                          A::NotAnAttribute, 1, 10);
  auto left = ak::LayoutConstraint::make(child, A::Left, R::Equal, parent, A::Left, 1, 8);
  child->add_constraint(height);
  child->add_constraint(wide);
  child->add_constraint(wider);
  parent->add_constraint(left);

  EXPECT_EQ(ViewConstraints::constraints_for_attribute(*child, A::Width),
            (std::vector<std::shared_ptr<ak::LayoutConstraint>>{wide, wider}));
  EXPECT_EQ(ViewConstraints::constraint_for_attribute(*child, A::Width), wide);
  EXPECT_EQ(ViewConstraints::constraint_for_attribute(*child, A::Top), nullptr);
  // Only the view's own list: the left constraint is installed on the parent.
  EXPECT_EQ(ViewConstraints::constraint_for_attribute(*child, A::Left), nullptr);
  EXPECT_EQ(ViewConstraints::constraint_for_attribute(*parent, A::Left), left);

  // By name, with the platform's attribute codes.
  EXPECT_EQ(child->send("constraintForAttribute:", {pf::Value(int64_t(7))}).as_object(), wide);
  EXPECT_TRUE(child->send("constraintForAttribute:", {pf::Value(int64_t(3))}).is_nil());
  EXPECT_EQ(child->send("constraintsForAttribute:", {pf::Value(int64_t(7))}).as_array().size(), 2u);
}

}  // namespace
