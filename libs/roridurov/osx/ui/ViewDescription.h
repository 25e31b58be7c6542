#pragma once
// One-line descriptions of views, layers and layout constraints for logs and the console.
//
//   NSView(#55d0c1a2b3c0, [[20.0, 10.0], [80.0, 24.0]]), child of NSView(#55d0c1a2b000)
//   NSView(#55d0c1a2b3c0, [[20.0, 10.0], [80.0, 24.0]], tag: 3, title: "Save")   (inner, no parent)
//   CALayer(#55d0c1a2c000, [[0.0, 0.0], [10.0, 10.0]])
//   #<NSLayoutConstraint:#55d0c1a2d000 firstItem=NSView(#…) secondItem=:superview
//     priority=1000.0 formula="first.left == second.left + 20.0">
//
// Options of a view's description: "inner" (a record, written as "key: inspect text" pairs, or a
// text taken as it stands; nil or false: none) and "superview" (present and nil or false: the
// parent part is left out). A layer reads "inner" only. A view that answers "stylename" with a
// value that is set ends with " stylename: " and its inspect text. A value of a kind the options
// do not take is std::invalid_argument. Views, layers and constraints held in values read as
// these descriptions in every inspect text.

#include <string>

#include "platform/appkit/Layer.h"
#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Value.h"

namespace RoridUrov {

namespace pf = platform::foundation;
namespace ak = platform::appkit;

std::string roridurov_to_s(const ak::View& view, const pf::Dictionary& options = {});
std::string to_s(const ak::View& view);
std::string roridurov_to_s(const ak::Layer& layer, const pf::Dictionary& options = {});
std::string to_s(const ak::Layer& layer);
std::string to_s(const ak::LayoutConstraint& constraint);

// The attribute's name ("none" for an attribute without one), the relation's ("equal", "lte",
// "gte"; empty for none).
std::string attribute_symbol(ak::LayoutAttribute attribute);
std::string relationship_symbol(ak::LayoutRelation relation);

void register_view_descriptions();

}  // namespace RoridUrov
