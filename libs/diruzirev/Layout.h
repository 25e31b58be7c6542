#pragma once
// The tree layout of views, base class of every layout of the application, and the helper class
// of view targets (`NSViewHelpers`): how a root view is made, how a child view is added or
// removed, and the `constraints` blocks of style methods.

#include "libs/diruzirev/TreeLayout.h"

namespace DiruziRev {

class Layout : public TreeLayout {
 public:
  explicit Layout(const pf::Dictionary& options = {}) : TreeLayout(options) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // Describes the constraints of the current element (or of `view`: a view, or an element id)
  // in a block of constraint words. The block runs once the whole tree stands; without an open
  // context the root view is constrained and the block runs before this returns.
  virtual pf::Value constraints(const pf::Value& view, const Body& body);
  pf::Value constraints(const Body& body) { return constraints(pf::Value(), body); }

 protected:
  // A new, empty view with a zero frame, of the class the layout class registered (else a
  // plain view).
  Element default_root() override;
};

class NSViewHelpers : public Layout {
 public:
  NSViewHelpers() = default;
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // Adds the child to the current target: behind or in front of a sibling with the options
  // "behind" and "in_front_of"; "z_index" is refused with a warning and adds nothing.
  pf::Value add_child(const Element& child, const pf::Dictionary& options = {});
  pf::Value remove_child(const Element& child);
  // Turns the view's autoresizing-mask translation off at once and queues the block; answers
  // this helper.
  pf::Value constraints(const pf::Value& view, const Body& body) override;
};

}  // namespace DiruziRev
