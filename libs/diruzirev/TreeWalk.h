#pragma once
// Walking the trees of elements the layouts build: views (superview, subviews) and layers
// (superlayer, sublayers) alike. Nothing is kept between calls; every call asks the elements.
// An element that is a layer (a kind of "CALayer") is walked by its layer links; any other by its
// view links, by name when it is no view of this layer.

#include <functional>

#include "libs/diruzirev/DiruziRev.h"

namespace DiruziRev {

// The children of the element's container in the container's order, the element included; an
// empty list when it has no container.
pf::Array siblings(const pf::Value& element);
// The element's subviews or sublayers.
pf::Array children(const pf::Value& element);
// The element's superview or superlayer; nil at the top of its tree.
pf::Value parent(const pf::Value& element);

// The first element, in this order, that the condition accepts: the start, its subtree (depth
// first, pre-order), each of its siblings with its subtree in the container's order, the parent,
// the parent's siblings with theirs, and so on up to the top of the tree; nil when none does.
// Every element of the tree is offered at most once. `came_from` is nil on a first call; the
// search passes the parent on its calls downward and true on its calls upward.
using Condition = std::function<bool(const pf::Value&)>;
pf::Value nearest(const pf::Value& element, const Condition& condition,
                  const pf::Value& came_from = {});

}  // namespace DiruziRev
