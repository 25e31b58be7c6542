/*
 * Turns a view tree's constraints, autoresizing masks and natural sizes into linear constraints
 * for a Cassowary solver, and writes the solution back as frames. Changes only mark state and
 * queue one pass on the Qt event loop; layout_if_needed does the work at once. A pass either
 * compares the whole tree with what the solver holds (sync_all) or moves only changed constants
 * (sync_constants), then updates the variables and applies the frames. Positions are solved in the
 * root's coordinates and made relative to each superview at the end. fitting_size solves a subtree
 * in a solver of its own and leaves the live one alone.
 */
#include "platform/appkit/LayoutEngine.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <array>
#include <cmath>
#include <unordered_set>

#include "platform/appkit/View.h"
#include "platform/foundation/Log.h"

namespace platform::appkit {

namespace cw = cassowary;

namespace {

// Each step of 125 in priority weighs ten times as much.
std::optional<cw::Strength> strength_for(LayoutPriority p) {
  // Required is a kind of its own, not a large weight: 999 still gives an optional constraint that
  // can be outweighed.
  if (p >= layout_priority::required) return cw::Strength::required();
  // No strength means the caller leaves the constraint out of the solver.
  if (p <= 0) return std::nullopt;
  // Priority 250 gives 100, 750 gives 1,000,000, and 50 about 2.5.
  return cw::Strength::weight(std::pow(10.0, p / 125.0));
}

cw::Relation relation_for(LayoutRelation r) {
  switch (r) {
    case LayoutRelation::LessThanOrEqual:
      return cw::Relation::LessOrEqual;
    case LayoutRelation::GreaterThanOrEqual:
      return cw::Relation::GreaterOrEqual;
    default:
      return cw::Relation::Equal;
  }
}

// The share of a change of the superview's length that each flexible part takes: the flexible
// parts share it in proportion to their lengths (equally when they have none); without a
// flexible part the far margin takes it all.
struct Shares {
  double margin = 0;  // taken by the near margin (moves the view)
  double length = 0;  // taken by the view's own length
};

// With margins 10 and 60 around a length of 30, and the near margin and the length flexible, the
// total is 40 and the shares are 0.25 and 0.75. The far margin's share is not returned, because it
// is whatever the other two leave.
Shares shares(double near_margin, double length, double far_margin, bool near_flexible,
              bool length_flexible, bool far_flexible) {
  double total = 0;
  int count = 0;
  if (near_flexible) total += near_margin, ++count;
  if (length_flexible) total += length, ++count;
  if (far_flexible) total += far_margin, ++count;
  Shares s;
  // Nothing flexible: both shares stay 0, so position and length hold still.
  if (count == 0) return s;
  if (total > 0) {
    if (near_flexible) s.margin = near_margin / total;
    if (length_flexible) s.length = length / total;
  } else {
    // Reached when the flexible parts add up to zero or less, as with a view that overhangs its
    // superview; dividing by such a total would give no usable shares.
    if (near_flexible) s.margin = 1.0 / count;
    if (length_flexible) s.length = 1.0 / count;
  }
  return s;
}

Shares horizontal_shares(const Rect& f, const Size& super, unsigned mask) {
  return shares(f.origin.x, f.size.width, super.width - f.origin.x - f.size.width,
                mask & kViewMinXMargin, mask & kViewWidthSizable, mask & kViewMaxXMargin);
}

Shares vertical_shares(const Rect& f, const Size& super, unsigned mask) {
  return shares(f.origin.y, f.size.height, super.height - f.origin.y - f.size.height,
                mask & kViewMinYMargin, mask & kViewHeightSizable, mask & kViewMaxYMargin);
}

}  // namespace

// A view at x 20, 60 wide, in a superview growing from 100 to 140, with near margin and width
// flexible: the shares are 0.25 and 0.75 of 40, giving x 30 and width 90. The far margin stays 20.
Rect autoresized_frame(const Rect& frame, const Size& old_super, const Size& new_super,
                       unsigned mask) {
  Shares h = horizontal_shares(frame, old_super, mask);
  Shares v = vertical_shares(frame, old_super, mask);
  double dw = new_super.width - old_super.width;
  double dh = new_super.height - old_super.height;
  return Rect(frame.origin.x + h.margin * dw, frame.origin.y + v.margin * dh,
              frame.size.width + h.length * dw, frame.size.height + v.length * dh);
}

// ---- Engine state -----------------------------------------------------------------------------

struct LayoutEngine::ViewVars {
  // Solver variables in the root's coordinates, not the superview's. Right, bottom and centres are
  // expressions over these four.
  cw::Variable left, top, width, height;
  // The view's own generated constraints and what they were made from.
  std::vector<cw::Constraint> fixed;
  // From here to fixed_mask: the inputs as captured when `fixed` was built, which update_fixed
  // compares with the present ones to decide on a rebuild.
  bool fixed_root = false;
  bool fixed_translates = false;
  Rect fixed_frame;
  Size fixed_super;
  unsigned fixed_mask = 0;
  std::vector<cw::Constraint> intrinsic;
  Size intrinsic_size{kNoIntrinsicMetric, kNoIntrinsicMetric};
  // -1 lies outside the priority range, so the first update_intrinsic finds a difference and
  // records real values.
  LayoutPriority hugging[2] = {-1, -1};
  LayoutPriority compression[2] = {-1, -1};
  // Set for views met in the current sync_all; entries left unset are swept out.
  bool seen = false;
};

// The engine's record of one installed constraint: what the solver was last given, so that a pass
// can tell which change is needed.
struct LayoutEngine::Installed {
  std::weak_ptr<LayoutConstraint> constraint;
  std::optional<cw::Constraint> solver_constraint;
  double base_constant = 0;  // the expression's constant apart from the constraint's own
  double constant = 0;
  LayoutPriority priority = 0;
  // False when the priority is 0 or the solver did not accept the constraint; sync_all then offers
  // it again.
  bool in_solver = false;
  bool seen = false;
};

LayoutEngine::LayoutEngine(View& root) : root_(root) {}
// Defined here because ViewVars and Installed, held by unique pointers, are complete types only in
// this file.
LayoutEngine::~LayoutEngine() = default;

// Solves nothing itself, so a burst of changes in one turn of the event loop shares a single pass.
void LayoutEngine::inputs_changed() {
  dirty_ = true;
  schedule();
}

// The constraint is queued weakly and may be gone by the time of the pass. The cast is needed
// because shared_from_this on a const object gives a pointer to const.
void LayoutEngine::constant_changed(const LayoutConstraint& constraint) {
  pending_constants_.push_back(std::static_pointer_cast<LayoutConstraint>(
      const_cast<LayoutConstraint&>(constraint).shared_from_this()));
  schedule();
}

void LayoutEngine::schedule() {
  // Also while frames are being applied: a change made then (a new natural size, say) gets a
  // pass of its own on the next turn of the event loop.
  if (scheduled_) return;
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object there is no event loop to queue on; the change stays recorded
  // for a direct layout_if_needed.
  if (!app) return;
  scheduled_ = true;
  // The queued call may run after the root view is destroyed, so it holds the view weakly.
  std::weak_ptr<pf::Object> weak_root = root_.weak_from_this();
  QMetaObject::invokeMethod(
      app,
      [weak_root] {
        auto object = weak_root.lock();
        auto* root = dynamic_cast<View*>(object.get());
        // The cast of an expired pointer gives null as well. A view that has since gained a
        // superview is no longer the root of its tree.
        if (!root || root->superview() || !root->engine_) return;
        // Cleared before the pass, so that a change made during it can queue the next one.
        root->engine_->scheduled_ = false;
        // Qt does not support exceptions leaving an event handler, so a failed pass ends in the
        // log.
        try {
          root->engine_->layout_if_needed();
        } catch (const std::exception& e) {
          pf::Log::nslog(std::string("Layout pass failed: ") + e.what());
        }
      },
      Qt::QueuedConnection);
}

void LayoutEngine::layout_if_needed() {
  // Setting a frame can lead back here while apply_frames is still walking the views.
  if (applying_) return;
  if (!needs_layout()) return;
  if (dirty_) {
    // Cleared before the sync, so a change reported while it runs marks the engine again instead
    // of being wiped out.
    dirty_ = false;
    // sync_all compares the constant of each live constraint itself, so the queue has nothing to
    // add.
    pending_constants_.clear();
    sync_all();
  } else {
    sync_constants();
  }
  // apply_frames reads the variables' values, which are stale until this step.
  solver_.update_variables();
  apply_frames();
}

// ---- Expressions ------------------------------------------------------------------------------

cw::Expression LayoutEngine::attribute_expression(const View& view, LayoutAttribute a) {
  // Throws when the view has no variables yet; sync_all makes them for both items before it
  // installs a constraint.
  ViewVars& v = *views_.at(view.serial());
  using E = cw::Expression;
  switch (a) {
    // Leading is the left edge and trailing the right one, whatever the text direction.
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
      return E(v.left);
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
      return E(v.left) + E(v.width);
    case LayoutAttribute::Top:
      return E(v.top);
    case LayoutAttribute::Bottom:
      return E(v.top) + E(v.height);
    case LayoutAttribute::Baseline:
      // The offset lands in the expression's constant, which is why install keeps a base_constant.
      return E(v.top) + E(v.height) - E(view.baseline_offset_from_bottom());
    case LayoutAttribute::Width:
      return E(v.width);
    case LayoutAttribute::Height:
      return E(v.height);
    case LayoutAttribute::CenterX:
      // Left 10 and width 40 give 30.
      return E(v.left) + E(v.width) * 0.5;
    case LayoutAttribute::CenterY:
      return E(v.top) + E(v.height) * 0.5;
    case LayoutAttribute::NotAnAttribute:
      break;
  }
  return E(0.0);
}

// ---- Synchronisation --------------------------------------------------------------------------

LayoutEngine::ViewVars& LayoutEngine::vars_for(View& view) {
  // The lookup leaves a null slot for a new view, filled here once; later passes get the same
  // variables, which the solver's constraints refer to.
  auto& slot = views_[view.serial()];
  if (!slot) {
    slot = std::make_unique<ViewVars>();
    std::string name = view.object_class().name() + "#" + std::to_string(view.serial());
    slot->left.set_name(name + ".left");
    slot->top.set_name(name + ".top");
    slot->width.set_name(name + ".width");
    slot->height.set_name(name + ".height");
    const Rect placed = view.placement();
    slot->left.set_value(placed.origin.x);
    slot->top.set_value(placed.origin.y);
    slot->width.set_value(placed.size.width);
    slot->height.set_value(placed.size.height);
  }
  return *slot;
}

// Keeps the required constraints that pin the root, or that stand for a view's autoresizing mask.
// They are rebuilt only when they no longer describe the view.
void LayoutEngine::update_fixed(View& view, ViewVars& vars, bool is_root) {
  const bool translates = view.translates_autoresizing_mask_into_constraints();
  // The solver counts y downward from each superview's top edge, whatever its orientation.
  const Rect frame = view.placement();
  const Size super = view.superview() ? view.superview()->frame().size : Size{};
  const unsigned mask = view.autoresizing_mask();

  // The last comparison checks that constraints exist exactly when they are called for. A view
  // that is neither the root nor placed by its mask needs none and matches with an empty list.
  bool same = vars.fixed_root == is_root && vars.fixed_translates == translates &&
              !vars.fixed.empty() == (is_root || translates);
  if (same && (is_root || translates)) {
    if (is_root) {
      // The root's origin is pinned at 0, 0 whatever its frame says, so only its size can make the
      // constraints outdated.
      same = !translates || vars.fixed_frame.size == frame.size;
    } else {
      // Still the frame the captured mask rule gives for the superview's present size?
      same =
          vars.fixed_mask == mask &&
          nearly_equal(autoresized_frame(vars.fixed_frame, vars.fixed_super, super, mask), frame);
    }
  }
  if (same) return;

  // The old ones must go first: they are required and would conflict with their replacements.
  for (const auto& c : vars.fixed)
    solver_.remove_constraint(c);
  vars.fixed.clear();
  vars.fixed_root = is_root;
  vars.fixed_translates = translates;
  vars.fixed_frame = frame;
  vars.fixed_super = super;
  vars.fixed_mask = mask;

  using E = cw::Expression;
  const View* described = &view;
  auto add = [&](const E& lhs, const E& rhs, const char* what) {
    // Labels are made only for log lines; the view outlives its constraints in the solver.
    cw::Constraint c(lhs, cw::Relation::Equal, rhs, cw::Strength::required(),
                     std::function<std::string()>([what, described] {
                       return std::string(what) + " of " + described->description();
                     }));
    // Only accepted constraints are remembered, so that the later removal names ones the solver
    // really holds.
    if (solver_.add_constraint(c) == cw::Solver::AddResult::Added) vars.fixed.push_back(c);
  };
  if (is_root) {
    add(E(vars.left), E(0.0), "the root's left edge");
    add(E(vars.top), E(0.0), "the root's top edge");
    // A root that is not placed by its mask gets no size here; its content decides, and
    // apply_frames writes the result back.
    if (translates) {
      add(E(vars.width), E(frame.size.width), "the root's width");
      add(E(vars.height), E(frame.size.height), "the root's height");
    }
    return;
  }
  if (!translates) return;
  // Present because sync_all marks the ancestors of each participating view and visits parents
  // first.
  ViewVars& s = *views_.at(view.superview()->serial());
  Shares h = horizontal_shares(frame, super, mask);
  Shares v = vertical_shares(frame, super, mask);
  // left = super.left + x + share * (super.width - captured super width), and so on.
  add(E(vars.left) - E(s.left) - E(s.width) * h.margin, E(frame.origin.x - h.margin * super.width),
      "the autoresizing x");
  // 80 wide in 100 with only the width flexible has a share of 1 and a constant of 80 - 100 = -20,
  // so a superview solved at 150 gives 130. With a share of 0 the width is simply fixed at 80.
  add(E(vars.width) - E(s.width) * h.length, E(frame.size.width - h.length * super.width),
      "the autoresizing width");
  add(E(vars.top) - E(s.top) - E(s.height) * v.margin, E(frame.origin.y - v.margin * super.height),
      "the autoresizing y");
  add(E(vars.height) - E(s.height) * v.length, E(frame.size.height - v.length * super.height),
      "the autoresizing height");
}

// Ties a view's width and height to its natural size with up to two inequalities per axis.
void LayoutEngine::update_intrinsic(View& view, ViewVars& vars) {
  Size size{kNoIntrinsicMetric, kNoIntrinsicMetric};
  LayoutPriority hug[2] = {0, 0}, comp[2] = {0, 0};
  // A view placed by its mask takes its size from its frame, so it keeps the "no natural size"
  // values and loses any earlier constraints below.
  if (!view.translates_autoresizing_mask_into_constraints()) {
    size = view.intrinsic_content_size();
    for (int axis = 0; axis < 2; ++axis) {
      auto o = static_cast<LayoutConstraintOrientation>(axis);
      hug[axis] = view.content_hugging_priority(o);
      comp[axis] = view.content_compression_resistance_priority(o);
    }
  }
  // Most passes change no natural size, and returning here spares the solver a removal and an
  // addition.
  if (size == vars.intrinsic_size && hug[0] == vars.hugging[0] && hug[1] == vars.hugging[1] &&
      comp[0] == vars.compression[0] && comp[1] == vars.compression[1])
    return;
  for (const auto& c : vars.intrinsic)
    solver_.remove_constraint(c);
  vars.intrinsic.clear();
  vars.intrinsic_size = size;
  for (int axis = 0; axis < 2; ++axis) {
    vars.hugging[axis] = hug[axis];
    vars.compression[axis] = comp[axis];
  }
  const View* described = &view;
  auto add = [&](const cw::Variable& var, cw::Relation rel, double length, LayoutPriority p,
                 const char* what) {
    auto strength = strength_for(p);
    // Priority 0 switches off this one side, hugging or resistance, and leaves the other in place.
    if (!strength) return;
    cw::Constraint c(cw::Expression(var), rel, cw::Expression(length), *strength,
                     std::function<std::string()>([what, described] {
                       return std::string(what) + " of " + described->description();
                     }));
    if (solver_.add_constraint(c) == cw::Solver::AddResult::Added) vars.intrinsic.push_back(c);
  };
  // Each axis stands alone: a view may have a natural height and no natural width.
  if (size.width != kNoIntrinsicMetric && size.width >= 0) {
    // Hugging resists growing and compression resistance resists shrinking. For a natural width of
    // 120 with priorities 250 and 750, a point of stretch weighs 100 and a point of squeeze
    // 1,000,000.
    add(vars.width, cw::Relation::LessOrEqual, size.width, hug[0], "the width hugging");
    add(vars.width, cw::Relation::GreaterOrEqual, size.width, comp[0],
        "the width compression resistance");
  }
  if (size.height != kNoIntrinsicMetric && size.height >= 0) {
    add(vars.height, cw::Relation::LessOrEqual, size.height, hug[1], "the height hugging");
    add(vars.height, cw::Relation::GreaterOrEqual, size.height, comp[1],
        "the height compression resistance");
  }
}

// Gives the solver a fresh version of the constraint, replacing the one it may hold. The first
// item must be alive, which sync_all checks before it calls this.
void LayoutEngine::install(LayoutConstraint& constraint, Installed& entry) {
  uninstall(entry);
  entry.constant = constraint.constant();
  entry.priority = constraint.priority();
  auto strength = strength_for(entry.priority);
  if (!strength) return;  // priority 0: no part in layout
  auto first = constraint.first_item();
  auto second = constraint.second_item();
  cw::Expression lhs = attribute_expression(*first, constraint.first_attribute());
  cw::Expression rhs(0.0);
  if (second)
    rhs = attribute_expression(*second, constraint.second_attribute()) * constraint.multiplier();
  // Taken before the constraint's own constant is added. Baselines offset by 4 and 3 with a
  // multiplier of 2 give -4 - (-6) = 2; a constant of 8 then makes the whole 2 - 8 = -6, the form
  // update_constant is given later.
  entry.base_constant = lhs.constant() - rhs.constant();
  rhs += cw::Expression(constraint.constant());
  // Held weakly, so the label in the solver does not keep the constraint alive.
  std::weak_ptr<pf::Object> described = constraint.weak_from_this();
  cw::Constraint c(lhs, relation_for(constraint.relation()), rhs, *strength,
                   std::function<std::string()>([described] {
                     auto c = described.lock();
                     return c ? c->description() : std::string("a layout constraint");
                   }));
  entry.solver_constraint = c;
  entry.in_solver = solver_.add_constraint(c) == cw::Solver::AddResult::Added;
}

// Can be called repeatedly: without an accepted constraint there is nothing to take out of the
// solver.
void LayoutEngine::uninstall(Installed& entry) {
  if (entry.solver_constraint && entry.in_solver)
    solver_.remove_constraint(*entry.solver_constraint);
  entry.solver_constraint.reset();
  entry.in_solver = false;
}

void LayoutEngine::sync_all() {
  // The views of the tree, parents first.
  std::vector<View*> all;
  // An explicit stack; pushing subviews in reverse makes them come off in their own order, each
  // parent ahead of its subviews.
  std::vector<View*> stack{&root_};
  while (!stack.empty()) {
    View* v = stack.back();
    stack.pop_back();
    all.push_back(v);
    for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it)
      stack.push_back(it->get());
  }

  // Who takes part: views placed by constraints, the items of installed constraints, and the
  // ancestors of both (positions are solved in the root's coordinates).
  std::unordered_set<View*> part;
  auto mark = [&](View* v) {
    // Stops at the first view already marked, because its ancestors were marked along with it.
    while (v && part.insert(v).second)
      v = v->superview();
  };
  std::vector<LayoutConstraint*> live;
  for (View* v : all) {
    if (!v->translates_autoresizing_mask_into_constraints()) mark(v);
    for (const auto& c : v->constraints()) {
      auto first = c->first_item();
      auto second = c->second_item();
      // A constraint whose first item is gone, or with an item moved out of the holding view,
      // stays out of `live`, and the sweep below takes it out of the solver.
      if (!first || !first->is_descendant_of(*v) || (second && !second->is_descendant_of(*v)))
        continue;
      mark(first.get());
      if (second) mark(second.get());
      live.push_back(c.get());
    }
  }

  order_.clear();
  for (auto& [serial, vars] : views_)
    vars->seen = false;
  for (View* v : all) {
    // Views that no constraint touches cost the solver nothing and keep their frames.
    if (!part.count(v)) continue;
    order_.push_back(v);
    ViewVars& vars = vars_for(*v);
    vars.seen = true;
    update_fixed(*v, vars, v == &root_);
  }
  // Sweeps out views that left the tree or no longer take part, together with the constraints made
  // for them.
  for (auto it = views_.begin(); it != views_.end();) {
    if (it->second->seen) {
      ++it;
      continue;
    }
    for (const auto& c : it->second->fixed)
      solver_.remove_constraint(c);
    for (const auto& c : it->second->intrinsic)
      solver_.remove_constraint(c);
    it = views_.erase(it);
  }

  // The installed constraints: new ones are added, changed ones moved, gone ones removed.
  for (auto& [serial, entry] : installed_)
    entry->seen = false;
  // Collected first, because erasing inside the range loop would invalidate its iterator.
  std::vector<uint64_t> stale;
  for (auto& [serial, entry] : installed_) {
    auto c = entry->constraint.lock();
    if (!c) stale.push_back(serial);
  }
  for (uint64_t serial : stale) {
    uninstall(*installed_[serial]);
    installed_.erase(serial);
  }
  for (LayoutConstraint* c : live) {
    // Makes an empty slot for a constraint not met before, which the next check fills.
    auto& slot = installed_[c->serial()];
    if (!slot) {
      slot = std::make_unique<Installed>();
      slot->constraint = std::static_pointer_cast<LayoutConstraint>(c->shared_from_this());
      slot->seen = true;
      install(*c, *slot);
      continue;
    }
    slot->seen = true;
    // A solver constraint's strength cannot be changed in place here, so a new priority means
    // installing again, while a new constant alone takes the cheaper update.
    if (slot->priority != c->priority() || !slot->in_solver) {
      install(*c, *slot);  // again: a dropped constraint is offered once more after a change
    } else if (slot->constant != c->constant()) {
      slot->constant = c->constant();
      // If the solver turns the new constant down, the entry counts as not installed and the next
      // full sync offers it again.
      slot->in_solver =
          solver_.update_constant(*slot->solver_constraint, slot->base_constant - c->constant());
    }
  }
  // What is left unseen is no longer held by a view in the tree or no longer applies.
  for (auto it = installed_.begin(); it != installed_.end();) {
    if (it->second->seen) {
      ++it;
      continue;
    }
    uninstall(*it->second);
    it = installed_.erase(it);
  }

  // Natural sizes last: they are optional unless a priority says otherwise.
  for (View* v : order_)
    update_intrinsic(*v, *views_.at(v->serial()));
}

// The short path for passes in which only constants changed: no walk over the tree, just the
// queued constraints.
void LayoutEngine::sync_constants() {
  // Taken out first, so the loop works on a list that nothing else appends to; the clear gives the
  // moved-from member a known state.
  auto pending = std::move(pending_constants_);
  pending_constants_.clear();
  for (const auto& weak : pending) {
    auto c = weak.lock();
    if (!c) continue;
    auto it = installed_.find(c->serial());
    if (it == installed_.end()) {
      dirty_ = true;  // not seen by the engine yet
      continue;
    }
    Installed& entry = *it->second;
    // A constraint queued twice is handled on its first turn and matches here on the second.
    if (entry.constant == c->constant()) continue;
    entry.constant = c->constant();
    if (entry.in_solver)
      entry.in_solver =
          solver_.update_constant(*entry.solver_constraint, entry.base_constant - c->constant());
    else
      dirty_ = true;  // dropped before: offer it again with its new constant
  }
  // At least one constraint could not be handled alone, so the whole tree is synced within the
  // same pass.
  if (dirty_) {
    dirty_ = false;
    sync_all();
  }
}

void LayoutEngine::apply_frames() {
  applying_ = true;
  // Clears the flag on the way out even when setting a frame throws; left set, it would block
  // later passes.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{applying_};
  for (View* v : order_) {
    ViewVars& vars = *views_.at(v->serial());
    Rect solved(vars.left.value(), vars.top.value(), vars.width.value(), vars.height.value());
    if (v == &root_) {
      // Only the size is taken: the solver puts the root at 0, 0, while its real origin belongs to
      // whatever surrounds it.
      if (!v->translates_autoresizing_mask_into_constraints())
        v->set_frame(Rect(v->frame().origin, solved.size));
      continue;
    }
    // Placed by its mask, not here; its variables only served the constraints of other views.
    if (v->translates_autoresizing_mask_into_constraints()) continue;
    ViewVars& s = *views_.at(v->superview()->serial());
    // From root to superview coordinates: a left edge solved at 130 in a superview at 100 gives x
    // 30.
    Rect frame(solved.origin.x - s.left.value(), solved.origin.y - s.top.value(), solved.size.width,
               solved.size.height);
    // The tolerance swallows rounding noise from the solver, so an unchanged view is not placed
    // again.
    if (!nearly_equal(frame, v->placement(), 1e-9)) v->set_placement(frame);
  }
}

// ---- Fitting size -----------------------------------------------------------------------------

Size LayoutEngine::fitting_size(const View& view) {
  // A separate engine over a stand-in: the view's subtree is solved with the view's origin at
  // 0, 0, its size pulled towards zero with the fitting-size priority, and only the constraints
  // whose items both lie in the subtree.
  struct Scratch {
    cw::Solver solver;
    // Left, top, width and height, in that order; the indexes below depend on it.
    std::unordered_map<const View*, std::array<cw::Variable, 4>> vars;
  } s;
  std::vector<const View*> all;
  std::vector<const View*> stack{&view};
  while (!stack.empty()) {
    const View* v = stack.back();
    stack.pop_back();
    all.push_back(v);
    for (const auto& sub : v->subviews())
      stack.push_back(sub.get());
  }
  std::unordered_set<const View*> part;
  auto mark = [&](const View* v) {
    // Climbs no further than the measured view, whose ancestors have no say in its fitting size.
    while (v && part.insert(v).second && v != &view)
      v = v->superview();
  };
  std::vector<const LayoutConstraint*> live;
  for (const View* v : all) {
    if (!v->translates_autoresizing_mask_into_constraints()) mark(v);
    for (const auto& c : v->constraints()) {
      auto first = c->first_item();
      auto second = c->second_item();
      if (!first || !first->is_descendant_of(view) || (second && !second->is_descendant_of(view)))
        continue;
      mark(first.get());
      if (second) mark(second.get());
      live.push_back(c.get());
    }
  }
  // The measured view takes part even when nothing marked it, since its size is the answer.
  part.insert(&view);
  using E = cw::Expression;
  auto vars = [&](const View* v) -> std::array<cw::Variable, 4>& { return s.vars[v]; };
  auto expr = [&](const View* v, LayoutAttribute a) -> E {
    auto& x = vars(v);
    switch (a) {
      case LayoutAttribute::Left:
      case LayoutAttribute::Leading:
        return E(x[0]);
      case LayoutAttribute::Right:
      case LayoutAttribute::Trailing:
        return E(x[0]) + E(x[2]);
      case LayoutAttribute::Top:
        return E(x[1]);
      case LayoutAttribute::Bottom:
        return E(x[1]) + E(x[3]);
      case LayoutAttribute::Baseline:
        return E(x[1]) + E(x[3]) - E(v->baseline_offset_from_bottom());
      case LayoutAttribute::Width:
        return E(x[2]);
      case LayoutAttribute::Height:
        return E(x[3]);
      case LayoutAttribute::CenterX:
        return E(x[0]) + E(x[2]) * 0.5;
      case LayoutAttribute::CenterY:
        return E(x[1]) + E(x[3]) * 0.5;
      default:
        return E(0.0);
    }
  };
  auto req = cw::Strength::required();
  for (const View* v : all) {
    if (!part.count(v)) continue;
    auto& x = vars(v);
    if (v == &view) {
      s.solver.add_constraint(cw::Constraint(E(x[0]), cw::Relation::Equal, E(0.0), req));
      s.solver.add_constraint(cw::Constraint(E(x[1]), cw::Relation::Equal, E(0.0), req));
      // The strength of 50 is about 2.5, far below the 100 of a low priority of 250, so content
      // holds its size and only slack is squeezed out. A view with a natural width of 120 and
      // resistance 750 therefore measures 120, not 0. The dereference is sound because 50 lies
      // between 0 and required.
      auto fit = *strength_for(layout_priority::fitting_size_compression);
      s.solver.add_constraint(cw::Constraint(E(x[2]), cw::Relation::Equal, E(0.0), fit));
      s.solver.add_constraint(cw::Constraint(E(x[3]), cw::Relation::Equal, E(0.0), fit));
    } else if (v->translates_autoresizing_mask_into_constraints()) {
      // This may insert a new entry, yet `x` stays valid: an unordered_map does not move its
      // elements.
      auto& p = vars(v->superview());
      const Rect f = v->placement();
      // Pinned at its present offset and size. The mask's shares are not used here, so such a view
      // does not shrink along with the measured one.
      s.solver.add_constraint(
          cw::Constraint(E(x[0]) - E(p[0]), cw::Relation::Equal, E(f.origin.x), req));
      s.solver.add_constraint(
          cw::Constraint(E(x[1]) - E(p[1]), cw::Relation::Equal, E(f.origin.y), req));
      s.solver.add_constraint(cw::Constraint(E(x[2]), cw::Relation::Equal, E(f.size.width), req));
      s.solver.add_constraint(cw::Constraint(E(x[3]), cw::Relation::Equal, E(f.size.height), req));
    }
  }
  for (const LayoutConstraint* c : live) {
    auto strength = strength_for(c->priority());
    if (!strength) continue;
    auto second = c->second_item();
    // The constant goes straight in with no base_constant kept, since this solver is thrown away
    // after one solution.
    E rhs(c->constant());
    if (second) rhs += expr(second.get(), c->second_attribute()) * c->multiplier();
    s.solver.add_constraint(cw::Constraint(expr(c->first_item().get(), c->first_attribute()),
                                           relation_for(c->relation()), rhs, *strength));
  }
  for (const View* v : all) {
    if (!part.count(v) || v->translates_autoresizing_mask_into_constraints()) continue;
    Size size = v->intrinsic_content_size();
    auto& x = vars(v);
    for (int axis = 0; axis < 2; ++axis) {
      double length = axis == 0 ? size.width : size.height;
      // Skips only this axis; the other may still have a natural length.
      if (length == kNoIntrinsicMetric || length < 0) continue;
      auto o = static_cast<LayoutConstraintOrientation>(axis);
      // Axis 0 picks the width at index 2 and axis 1 the height at index 3.
      if (auto hug = strength_for(v->content_hugging_priority(o)))
        s.solver.add_constraint(
            cw::Constraint(E(x[2 + axis]), cw::Relation::LessOrEqual, E(length), *hug));
      if (auto comp = strength_for(v->content_compression_resistance_priority(o)))
        s.solver.add_constraint(
            cw::Constraint(E(x[2 + axis]), cw::Relation::GreaterOrEqual, E(length), *comp));
    }
  }
  auto& x = vars(&view);
  // Nothing inside is laid out by constraints, so the solver would shrink the view to nothing; its
  // present size is the better answer.
  if (view.translates_autoresizing_mask_into_constraints() && part.size() == 1)
    return view.frame().size;
  // Read straight from the solver, so no update of the variables is needed first.
  return Size{s.solver.value_of(x[2]), s.solver.value_of(x[3])};
}

}  // namespace platform::appkit
