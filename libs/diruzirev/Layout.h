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

// Adds a view to a parent view as the options say: behind or in front of a sibling with
// "behind" and "in_front_of" (the first set one wins); "z_index" is refused with a warning in
// the log and adds nothing. A layout given as the child stands for its root view.
void add_child_view(ak::View& parent, const Element& child, const pf::Dictionary& options);
// The view a child stands for: itself, or a tree layout's root view.
std::shared_ptr<ak::View> child_view(const Element& child, const char* operation);

class NSViewHelpers : public Layout {
 public:
  NSViewHelpers() = default;
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // Adds the child to the current target: behind or in front of a sibling with the options
  // "behind" and "in_front_of"; "z_index" is refused with a warning and adds nothing.
  pf::Value add_child(const Element& child, const pf::Dictionary& options = {});
  // Takes the child (a view, or a layout's root view) out of its superview.
  pf::Value remove_child(const Element& child);

  // ---- Priorities of the natural size, per orientation (`:horizontal`, `:vertical` or the
  // platform's code); the priority is a number. Set at once; answer the target. ----
  pf::Value content_hugging_priority(const pf::Value& priority, const pf::Value& orientation);
  pf::Value content_compression_resistance_priority(const pf::Value& priority,
                                                    const pf::Value& orientation);

  // ---- Autoresizing: words (`fill_width`, `pin_to_top`, `rigid_left`, ...) and integers
  // combined into a mask from 0 (a `rigid_` word toggles its flag, the others add theirs), which
  // replaces the target's mask. An argument that is neither leaves the mask alone
  // (pf::ValueTypeError). Answers the mask. ----
  pf::Value autoresizing_mask(const pf::Args& words);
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
