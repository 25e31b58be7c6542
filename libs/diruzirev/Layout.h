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

  // ---- Frame words (against the superview) ----
  // Whether y grows upward where the target lies: true in a standard superview, false in a
  // flipped one, nil without a superview.
  pf::Value is_flipped();
  // A relative keyed record copied with `flipped` set to `is_flipped()`; anything else as it is.
  pf::Value fix_frame_value(const pf::Value& amount);
  // One of the words `x`, `right`, `center_x`, `y`, `bottom`, `top`, `center_y`, `width`,
  // `height`, `origin`, `center`, `size`, `frame`: sets the target's frame at once and answers
  // the value set.
  pf::Value frame_word(std::string_view word, const pf::Value& amount);

  // ---- Relative placement: answers a frame in the superview's space and sets nothing ----
  // `from`: a view or an element id; `relative_to`: {x: name or number, y: name or number}.
  pf::Value calculate_frame(const pf::Value& f, const pf::Value& from,
                            const pf::Value& relative_to);
  // Registers the words by name on the class (and so on its subclasses).
  static void register_frame_words(pf::ClassInfo& cls);
};

}  // namespace DiruziRev
