#pragma once
// Looking up a view's own layout constraints by attribute: those installed on the view (not its
// subviews' or superview's) whose first attribute is the one asked for, in the view's order.
// By name on "NSView": "constraintsForAttribute:" and "constraintForAttribute:" with the
// platform's attribute code.

#include <memory>
#include <vector>

#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/View.h"

namespace ViewConstraints {

namespace ak = platform::appkit;

std::vector<std::shared_ptr<ak::LayoutConstraint>> constraints_for_attribute(
    const ak::View& view, ak::LayoutAttribute attribute);
// The first of them, or null.
std::shared_ptr<ak::LayoutConstraint> constraint_for_attribute(const ak::View& view,
                                                               ak::LayoutAttribute attribute);

void register_operations();

}  // namespace ViewConstraints
