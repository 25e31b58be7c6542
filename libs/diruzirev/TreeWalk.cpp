/*
 * Answers parent, children and siblings for views and layers by asking the elements' own links,
 * and searches outward from an element with `nearest`. Known classes are read directly and other
 * objects by method name. `siblings` rests on `parent` and `children`, and `nearest` on all three.
 */
#include "libs/diruzirev/TreeWalk.h"

#include "platform/appkit/Layer.h"
#include "platform/appkit/Messaging.h"

namespace DiruziRev {

namespace {

using pf::Value;

template <class T>
pf::Array values_of(const std::vector<std::shared_ptr<T>>& list) {
  pf::Array out;
  for (const auto& e : list)
    out.push_back(Value(std::static_pointer_cast<pf::Object>(e)));
  return out;
}

Value boxed(const std::shared_ptr<pf::Object>& o) {
  return o ? Value(o) : Value();
}

pf::Array list_by_name(const Value& element, const char* name) {
  Value v = ak::perform(*element.as_object(), name);
  // An answer that is not an array counts as having no children.
  return v.is_array() ? v.as_array() : pf::Array{};
}

void expect_element(const Value& element, const char* what) {
  if (!element.is_object())
    throw std::invalid_argument(std::string(what) + ": " + inspect(element) +
                                " is not an element of a view or layer tree");
}

}  // namespace

pf::Array children(const Value& element) {
  expect_element(element, "children");
  if (auto layer = element.object_as<ak::Layer>()) return values_of(layer->sublayers());
  if (auto view = element.object_as<ak::View>()) return values_of(view->subviews());
  return list_by_name(element, "subviews");
}

Value parent(const Value& element) {
  expect_element(element, "parent");
  if (auto layer = element.object_as<ak::Layer>()) return boxed(layer->superlayer_ref());
  if (auto view = element.object_as<ak::View>()) return boxed(view->superview_ref());
  return ak::perform(*element.as_object(), "superview");
}

pf::Array siblings(const Value& element) {
  Value up = parent(element);
  if (!up.truthy()) return {};
  return children(up);
}

Value nearest(const Value& element, const Condition& condition, const Value& came_from) {
  if (!element.truthy()) return Value();
  if (condition(element)) return element;
  const pf::Array kids = children(element);
  const pf::Array side = siblings(element);
  const Value up = parent(element);
  // At the top of a tree a first call compares nil with nil, so this is true and the search ends
  // after the subtree.
  const bool from_parent = came_from == up;
  // Skipped on the way up (`came_from` is true), because the element's subtree was searched
  // before.
  if (!came_from.truthy() || from_parent) {
    for (const Value& child : kids) {
      Value found = nearest(child, condition, element);
      if (found.truthy()) return found;
    }
  }
  if (from_parent) return Value();
  for (const Value& sibling : side) {
    if (sibling == element) continue;
    // Passing the parent marks the step as downward, which keeps the sibling from searching its
    // own siblings and the parent again.
    Value found = nearest(sibling, condition, up);
    if (found.truthy()) return found;
  }
  return nearest(up, condition, Value(true));
}

}  // namespace DiruziRev
