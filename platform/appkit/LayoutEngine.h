#pragma once
// The constraint engine of one view tree, held by its topmost view. It keeps a Cassowary solver
// in step with the tree: every view that takes part gets four variables (left, top, width,
// height, in the root's coordinates); the installed constraints, the views' natural sizes
// (hugging and compression resistance) and the fixed frames of views that keep their
// autoresizing mask become solver constraints. Changes are collected and solved once per
// event-loop pass; a change of constants alone is applied to the solver incrementally.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/cassowary/Solver.h"

namespace platform::appkit {

class View;

namespace detail {
// Serial numbers of views and constraints: unique for the process, never reused.
uint64_t next_serial();
}  // namespace detail

// The frame a view with the autoresizing mask gets when its superview's size changes.
Rect autoresized_frame(const Rect& frame, const Size& old_super, const Size& new_super,
                       unsigned mask);

class LayoutEngine {
 public:
  explicit LayoutEngine(View& root);
  ~LayoutEngine();
  LayoutEngine(const LayoutEngine&) = delete;
  LayoutEngine& operator=(const LayoutEngine&) = delete;

  // Something the solve depends on changed (tree, constraints, natural sizes, masks, fixed
  // frames): the next pass rebuilds what changed.
  void inputs_changed();
  // An installed constraint's constant changed.
  void constant_changed(const LayoutConstraint& constraint);
  bool needs_layout() const { return dirty_ || !pending_constants_.empty(); }
  // Asks for one pass on the next turn of the event loop (once, however often it is asked).
  void schedule();
  // Solves and applies the frames if anything changed.
  void layout_if_needed();
  // True while solved frames are being applied to the views.
  bool is_applying() const { return applying_; }

  const cassowary::Solver& solver() const { return solver_; }

  // The fitting size of a view, from a solver of its own over the view's subtree.
  static Size fitting_size(const View& view);

 private:
  struct ViewVars;
  struct Installed;

  void sync_all();
  void sync_constants();
  void apply_frames();
  ViewVars& vars_for(View& view);
  void update_fixed(View& view, ViewVars& vars, bool is_root);
  void update_intrinsic(View& view, ViewVars& vars);
  void install(LayoutConstraint& constraint, Installed& entry);
  void uninstall(Installed& entry);
  cassowary::Expression attribute_expression(const View& view, LayoutAttribute a);

  View& root_;
  cassowary::Solver solver_;
  std::unordered_map<uint64_t, std::unique_ptr<ViewVars>> views_;       // by view serial
  std::unordered_map<uint64_t, std::unique_ptr<Installed>> installed_;  // by constraint serial
  std::vector<std::weak_ptr<LayoutConstraint>> pending_constants_;
  std::vector<View*> order_;  // participants, parents before children (valid during a pass)
  bool dirty_ = true;
  bool scheduled_ = false;
  bool applying_ = false;
};

}  // namespace platform::appkit
