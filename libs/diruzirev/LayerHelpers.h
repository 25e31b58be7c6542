#pragma once
// Layer trees built like view trees. `CALayerHelpers` is the helper of layer targets and the
// base of layer layouts: its root is a new layer of the class it registered, `add` puts
// sublayers into the current layer (options are ignored), and its frame words place the layer
// being styled against its superlayer. `CAGradientLayerHelpers` adds `colors`.
//
// The layer words call the minimum-y edge the top, whatever the superlayer: `y`, `top` and the
// `from_top…` placements work on the minimum y, `bottom` on the maximum. Percentages are taken of
// the superlayer, else of the element that encloses the one being styled (the parent proxy).

#include "libs/diruzirev/TreeLayout.h"

namespace DiruziRev {

class CALayerHelpers : public TreeLayout {
 public:
  explicit CALayerHelpers(const pf::Dictionary& options = {}) : TreeLayout(options) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // Appends the child layer to the current target layer; the options are never read.
  pf::Value add_child(const Element& child, const pf::Dictionary& options = {});
  // Takes the child (a layer, or a layer layout's root) out of its superlayer.
  pf::Value remove_child(const Element& child);
  // The layout's root layer (its parent layout's, for a helper).
  Element layer() { return view(); }

  // One of `x`, `right`, `center_x`, `y`, `top`, `bottom`, `center_y`, `width`, `height`,
  // `origin`, `center`, `size`, `frame`: resolves the amount, writes the target's frame and
  // answers the measure the word names. Nothing is written when the amount fails to resolve.
  pf::Value frame_word(std::string_view word, const pf::Value& amount);
  // A frame placed against a reference layer (or an element id), anchored per axis as
  // `relative_to` says ({x:, y:}: `min`, `mid`, `max`, `reset`, `before`/`after` on x,
  // `above`/`below` on y, or a number). Writes nothing.
  pf::Value calculate_frame(const pf::Value& f, const pf::Value& from,
                            const pf::Value& relative_to);
  // The percent base of the target: its superlayer, else the parent proxy's element's frame.
  pf::Value percent_base();
  static void register_frame_words(pf::ClassInfo& cls);

 protected:
  // A new empty layer of the class this layout class registered (else a plain layer).
  Element default_root() override;
};

class CAGradientLayerHelpers : public CALayerHelpers {
 public:
  explicit CAGradientLayerHelpers(const pf::Dictionary& options = {}) : CALayerHelpers(options) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // Sets the current target's colours: colour objects become the layers' colour references,
  // anything else is kept as it is. Answers the new list.
  pf::Value colors(const pf::Value& list);
};

}  // namespace DiruziRev
