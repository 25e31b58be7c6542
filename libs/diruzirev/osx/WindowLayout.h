#pragma once
// Layouts whose root is a window, and the helper class of window targets (`NSWindowHelpers`):
// views added while a window is the target go into its content view; the window frame words
// and the window placement. Windows lie in the global space of screens
// (y upward), and amounts resolve against the window's screen, else the main screen.

#include "libs/diruzirev/TreeLayout.h"

namespace DiruziRev {

class WindowLayout : public TreeLayout {
 public:
  explicit WindowLayout(const pf::Dictionary& options = {}) : TreeLayout(options) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // The layout's root.
  Element window() { return view(); }
  // Puts the child view into the current target window's content view, as views are added to a
  // view ("behind", "in_front_of", "z_index").
  pf::Value add_child(const Element& child, const pf::Dictionary& options = {});
  // Takes the child (a view, or a layout's root view) out of its superview, whichever it is.
  pf::Value remove_child(const Element& child);

 protected:
  // A new hidden window of the class the layout class registered (else a plain window): an empty
  // content rectangle at the origin, titled, closable, miniaturizable and resizable.
  Element default_root() override;
};

class NSWindowHelpers : public WindowLayout {
 public:
  NSWindowHelpers() = default;
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // The target window's screen, else the main screen; nil when there is neither.
  pf::Value screen();
  // A relative keyed record copied with `flipped` true; anything else as it is.
  static pf::Value fix_frame_value(const pf::Value& amount);
  // The words of the view helpers, with y always growing upward; positions resolved from the
  // screen's size are counted from the screen's own origin. `frame` also takes an autosave name,
  // set after the frame (the window then shows the frame kept under that name, if any).
  pf::Value frame_word(std::string_view word, const pf::Value& amount,
                       const pf::Value& autosave_name = {});
  // Places the window against a window, a screen, an element id or anything with a frame; a
  // window's or screen's origin is added. Sets nothing.
  pf::Value calculate_frame(const pf::Value& f, const pf::Value& from,
                            const pf::Value& relative_to);
  static void register_frame_words(pf::ClassInfo& cls);
};

}  // namespace DiruziRev
