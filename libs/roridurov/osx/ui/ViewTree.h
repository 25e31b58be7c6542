#pragma once
// Short helpers for view and layer trees: appending and prepending children, a view's window's
// first responder, conversions of rectangles and points between views (a null view: the tree's
// root, where the window's base coordinates are), and `attr_updates`, which declares attributes
// of a view class whose writers ask for a redraw on a change and announce every write.
//
//   RoridUrov::append(*a, b); RoridUrov::append(*a, c);   // a's subviews end in b, c
//   RoridUrov::unshift(*a, x);                            // p, q  becomes  p, x, q
//   RoridUrov::attr_updates(MyView::klass(), {"progress"});
//
// The same operations answer by name on "NSView" and "CALayer" ("<<", "unshift",
// "first_responder", "convert_rect:to:", ..., the class-level "attr_updates").

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Layer.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Value.h"

namespace RoridUrov {

namespace pf = platform::foundation;
namespace ak = platform::appkit;

// The subview in front of all others; answers the receiver.
ak::View& append(ak::View& view, const std::shared_ptr<ak::View>& subview);
// The subview directly above the back-most one (the only one when there is none); answers the
// receiver.
ak::View& unshift(ak::View& view, const std::shared_ptr<ak::View>& subview);
// The sublayer in front of all others; behind all others. Both answer the receiver.
ak::Layer& append(ak::Layer& layer, const std::shared_ptr<ak::Layer>& sublayer);
ak::Layer& unshift(ak::Layer& layer, const std::shared_ptr<ak::Layer>& sublayer);

// The first responder of the view's window: a view, or the window itself when no view has the
// focus; nil outside a window.
pf::Value first_responder(const ak::View& view);

ak::Rect convert_rect_to(const ak::View& view, const ak::Rect& rect, const ak::View* other);
ak::Rect convert_rect_from(const ak::View& view, const ak::Rect& rect, const ak::View* other);
ak::Point convert_point_to(const ak::View& view, const ak::Point& point, const ak::View* other);
ak::Point convert_point_from(const ak::View& view, const ak::Point& point, const ak::View* other);
// The view's frame size at (0, 0) in the other view's coordinates.
ak::Rect convert_frame_to(const ak::View& view, const ak::View* other);
// The other view's frame size at (0, 0) of its own coordinates in the view's. The other view is
// needed: by name, nil fails as a message nil does not understand.
ak::Rect convert_frame_from(const ak::View& view, const ak::View& other);
ak::Point convert_origin_to(const ak::View& view, const ak::View* other);
ak::Point convert_origin_from(const ak::View& view, const ak::View* other);

// Declares each attribute on the view class: a reader, and a writer that, when the new value
// differs from the stored one (numbers by value: 1.0 over 1 is no change), asks the view for a
// redraw, then announces will-change, stores, and announces did-change (on every write). Names
// must be identifiers (std::invalid_argument otherwise, before anything is declared). Answers
// the names.
std::vector<std::string> attr_updates(pf::ClassInfo& view_class,
                                      const std::vector<std::string>& names);

void register_view_tree_helpers();

}  // namespace RoridUrov
