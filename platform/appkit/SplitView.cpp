/*
 * Lays out panes side by side or stacked, with dividers to drag, and wraps them in a controller
 * whose items describe the panes. SplitView keeps panes_ and state_ as parallel arrays; a change
 * edits state_ and calls adjust_subviews(), which shares out the space, places the dividers, saves
 * the frames and reports the layout. While a collapse animation runs, that layout is held back
 * until finish_animation(). Items send their limits and collapsed state down through
 * item_changed(), and the layout report goes back up to the controller, which may collapse or
 * reopen the sidebar by the window's width.
 */
#include "platform/appkit/SplitView.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "platform/foundation/UserDefaults.h"

namespace platform::appkit {

// The grip between two panes: a line one point wide, with a few points on each side that take
// the mouse so that it can be caught.
class SplitDivider : public QWidget {
 public:
  static constexpr int kGrip = 2;  // extra points on each side of the line

  SplitDivider(SplitView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setCursor(view.is_vertical() ? Qt::SplitHCursor : Qt::SplitVCursor);
    // No background is filled and paintEvent() draws just the line, so the grip beside it leaves
    // the panes in view.
    setAttribute(Qt::WA_NoSystemBackground);
  }
  // Counts dividers between shown panes, not panes, and is set again by update_dividers().
  size_t index = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // A divider 5 points wide draws 5 - 2 * 2 = 1 point, starting at x 2.
    const QRect line = view_.is_vertical() ? QRect(kGrip, 0, width() - 2 * kGrip, height())
                                           : QRect(0, kGrip, width(), height() - 2 * kGrip);
    p.fillRect(line, palette().color(QPalette::Mid));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    last_x_ = along(e);
    dragging_ = true;
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!dragging_) return;
    const double x = along(e);
    // The step since the last event, not since the press, because divider_dragged() adds it to the
    // present width.
    view_.divider_dragged(index, x - last_x_);
    last_x_ = x;
  }
  void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

 private:
  // The pointer's place along the axis the panes are laid out on.
  double along(const QMouseEvent* e) const {
    // Global coordinates, because the divider moves under the pointer during a drag and local ones
    // would shift with it.
    return view_.is_vertical() ? e->globalPosition().x() : e->globalPosition().y();
  }
  SplitView& view_;
  double last_x_ = 0;
  bool dragging_ = false;
};

namespace {

// A maximum of 0 means no limit, and the minimum is applied last, so it wins a conflict: 500
// within 200 and 300 gives 300, but with a minimum of 200 and a maximum of 150 the result is 200.
double clamp_width(double w, double minimum, double maximum) {
  if (maximum > 0) w = std::min(w, maximum);
  return std::max(w, minimum);
}

std::string number_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

void check_index(size_t index, size_t count, const char* op) {
  if (index >= count) throw std::out_of_range(std::string(op) + ": no pane at that index");
}

}  // namespace

// ---- SplitView ---------------------------------------------------------------------------------

SplitView::SplitView() = default;
SplitView::~SplitView() {
  if (animation_) {
    // Cut off first, so that nothing the animation does while it is deleted calls into a
    // half-destroyed view.
    animation_->disconnect();
    delete animation_;
  }
}

std::shared_ptr<SplitView> SplitView::make(const Rect& frame) {
  auto v = std::make_shared<SplitView>();
  v->set_frame(frame);
  return v;
}

pf::ClassInfo& SplitView::klass() {
  // The static makes the definition happen once, and the parent class is registered first because
  // it is an argument of the call.
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSSplitView", &View::klass());
  return c;
}

// Writes origin, size and collapsed flag as five fields, such as "0.0, 0.0, 250.0, 600.0, NO",
// which parse_frame_text() reads back. One decimal is kept, so a restored width is rounded to a
// tenth.
std::string SplitView::frame_text(const Rect& f, bool collapsed) {
  return number_text(f.origin.x) + ", " + number_text(f.origin.y) + ", " +
         number_text(f.size.width) + ", " + number_text(f.size.height) + ", " +
         (collapsed ? "YES" : "NO");
}

std::optional<std::pair<Rect, bool>> SplitView::parse_frame_text(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? comma : comma - start);
    const size_t b = part.find_first_not_of(' ');
    const size_t e = part.find_last_not_of(' ');
    parts.push_back(b == std::string::npos ? std::string() : part.substr(b, e - b + 1));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Fields after the fifth are ignored; fewer than five make the text invalid.
  if (parts.size() < 5) return std::nullopt;
  double n[4];
  for (int i = 0; i < 4; ++i) {
    // Read without the locale: "250" and "600.0" in any language.
    std::istringstream in(parts[static_cast<size_t>(i)]);
    in.imbue(std::locale::classic());
    // The end-of-input test rejects a number with something after it, such as "250px"; an empty
    // field fails the read itself.
    if (!(in >> n[i]) || !in.eof() || !std::isfinite(n[i])) return std::nullopt;
  }
  if (parts[4] != "YES" && parts[4] != "NO") return std::nullopt;
  return std::make_pair(Rect(n[0], n[1], n[2], n[3]), parts[4] == "YES");
}

void SplitView::add_arranged_subview(const std::shared_ptr<View>& view) {
  if (!view) throw std::invalid_argument("addArrangedSubview: no view");
  // A view that is already a pane is left where it is.
  if (std::find(panes_.begin(), panes_.end(), view) != panes_.end()) return;
  panes_.push_back(view);
  Pane p;
  // The view's present size along the axis is its starting thickness, which the layout below then
  // fits to the space.
  p.width = vertical_ ? view->frame().size.width : view->frame().size.height;
  state_.push_back(p);
  add_subview(view);
  view->set_translates_autoresizing_mask_into_constraints(true);
  // Resizing with the parent is switched off because adjust_subviews() alone places the panes.
  view->set_autoresizing_mask(kViewNotSizable);
  adjust_subviews();
}

void SplitView::remove_arranged_subview(const std::shared_ptr<View>& view) {
  auto it = std::find(panes_.begin(), panes_.end(), view);
  if (it == panes_.end()) return;
  // Erased before the pane, since the offset comes from `it`, which is no longer valid once panes_
  // has changed.
  state_.erase(state_.begin() + (it - panes_.begin()));
  panes_.erase(it);
  view->remove_from_superview();
  adjust_subviews();
}

bool SplitView::is_pane_collapsed(size_t index) const {
  check_index(index, state_.size(), "isSubviewCollapsed");
  return state_[index].collapsed;
}

void SplitView::set_pane_collapsed(size_t index, bool collapsed) {
  check_index(index, state_.size(), "setCollapsed");
  // Done before the comparison, so that a pane already on its way to collapsed is hidden at once
  // even though its state does not change here.
  finish_animation();
  if (state_[index].collapsed == collapsed) return;
  state_[index].collapsed = collapsed;
  if (collapsed)
    hide_pane(index);
  else
    show_pane(index);
  adjust_subviews();
}

void SplitView::hide_pane(size_t index) {
  Pane& pane = state_[index];
  QWidget* widget = panes_[index]->widget();
  QWidget* focus = QApplication::focusWidget();
  // Looked up before hiding, because hiding may already move the focus elsewhere.
  const bool inside = focus && (focus == widget || widget->isAncestorOf(focus));
  pane.focus_inside = inside ? focus : nullptr;
  panes_[index]->set_hidden(true);
  // The toolkit moves the focus out of a hidden widget only where the next one in the chain
  // takes it; keys must not go on to the hidden pane (Delete would trash what it has selected).
  if (QWidget* still = QApplication::focusWidget();
      still && (still == widget || widget->isAncestorOf(still)))
    focus_shown_pane(index);
  pane.hidden_with_focus = inside;
  // Taken after the focus has moved. show_pane() compares with it to tell whether the focus has
  // been moved again since.
  pane.focus_after_hide = QApplication::focusWidget();
}

// Goes through the shown panes in order and each pane's own widget before its children; if none
// can take the focus, the window gets it.
void SplitView::focus_shown_pane(size_t hidden) {
  for (size_t i = 0; i < panes_.size(); ++i) {
    if (i == hidden || state_[i].collapsed || panes_[i]->is_hidden()) continue;
    QWidget* root = panes_[i]->widget();
    QList<QWidget*> candidates = root->findChildren<QWidget*>();
    candidates.prepend(root);
    for (QWidget* w : candidates) {
      // isVisibleTo() asks whether the widget would show along with its window, so it also works
      // before the window is on screen. A widget with a focus proxy is passed over because the
      // focus would go to the proxy, which may lie elsewhere.
      if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(root->window()) &&
          !w->focusProxy()) {
        w->setFocus(Qt::OtherFocusReason);
        return;
      }
    }
  }
  widget()->window()->setFocus(Qt::OtherFocusReason);
}

void SplitView::show_pane(size_t index) {
  Pane& pane = state_[index];
  panes_[index]->set_hidden(false);
  if (!pane.hidden_with_focus) return;
  // Cleared before the checks below, so one hiding gives the focus back at most once.
  pane.hidden_with_focus = false;
  QWidget* back = pane.focus_inside;
  QWidget* widget = panes_[index]->widget();
  // While the pane was hidden the widget may have been deleted, moved out of the pane or hidden
  // itself.
  if (!back || !widget->isAncestorOf(back) || !back->isVisibleTo(widget->window())) return;
  // The focus went where hiding the pane moved it (or nowhere), and has not moved since.
  if (QApplication::focusWidget() != pane.focus_after_hide.data()) return;
  back->setFocus(Qt::OtherFocusReason);
}

double SplitView::pane_minimum(size_t index) const {
  check_index(index, state_.size(), "minimumThickness");
  return state_[index].minimum;
}
void SplitView::set_pane_minimum(size_t index, double thickness) {
  check_index(index, state_.size(), "setMinimumThickness");
  state_[index].minimum = std::max(0.0, thickness);
  adjust_subviews();
}
double SplitView::pane_maximum(size_t index) const {
  check_index(index, state_.size(), "maximumThickness");
  return state_[index].maximum;
}
void SplitView::set_pane_maximum(size_t index, double thickness) {
  check_index(index, state_.size(), "setMaximumThickness");
  // Zero, which negative values also become, means no maximum to clamp_width().
  state_[index].maximum = std::max(0.0, thickness);
  adjust_subviews();
}
double SplitView::pane_holding_priority(size_t index) const {
  check_index(index, state_.size(), "holdingPriority");
  return state_[index].holding;
}
void SplitView::set_pane_holding_priority(size_t index, double priority) {
  check_index(index, state_.size(), "setHoldingPriority");
  // Moves nothing by itself; the priority counts from the next layout on.
  state_[index].holding = priority;
}

// Divider numbers refer to this list: with pane 0 of three collapsed, divider 0 lies between panes
// 1 and 2.
std::vector<size_t> SplitView::shown() const {
  std::vector<size_t> out;
  for (size_t i = 0; i < state_.size(); ++i)
    if (!state_[i].collapsed) out.push_back(i);
  return out;
}

double SplitView::position_of_divider(size_t index) const {
  const auto vis = shown();
  // Written as index + 1 because size() - 1 would wrap around when no pane is shown.
  if (index + 1 >= vis.size()) throw std::out_of_range("positionOfDivider: no such divider");
  const auto& f = panes_[vis[index]]->frame();
  return vertical_ ? f.origin.x + f.size.width : f.origin.y + f.size.height;
}

void SplitView::set_vertical(bool vertical) {
  if (vertical == vertical_) return;
  vertical_ = vertical;
  // Each pane keeps its extent along the new axis.
  for (size_t i = 0; i < panes_.size(); ++i)
    state_[i].width = vertical ? panes_[i]->frame().size.width : panes_[i]->frame().size.height;
  for (auto* d : dividers_)
    d->setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
  adjust_subviews();
}

void SplitView::set_position_of_divider(double position, size_t index) {
  // Turned into a drag by the difference, so the panes' limits hold here too. An index without a
  // divider throws in position_of_divider(), whereas divider_dragged() ignores it.
  divider_dragged(index, position - position_of_divider(index));
}

void SplitView::divider_dragged(size_t index, double delta) {
  const auto vis = shown();
  if (index + 1 >= vis.size() || !std::isfinite(delta)) return;
  Pane& left = state_[vis[index]];
  Pane& right = state_[vis[index + 1]];
  // The left pane moves within its limits, then the right one gives or takes that much within
  // its own; whatever it cannot, the left one gives back.
  const double new_left = clamp_width(left.width + delta, left.minimum, left.maximum);
  const double new_right =
      clamp_width(right.width - (new_left - left.width), right.minimum, right.maximum);
  const double moved = right.width - new_right;
  left.width += moved;
  right.width = new_right;
  adjust_subviews();
}

void SplitView::frame_did_change() {
  // The animation's end frames were worked out for the old size, so it is ended rather than
  // carried on.
  finish_animation();
  adjust_subviews();
}

void SplitView::animate_pane_collapsed(size_t index, bool collapsed) {
  check_index(index, state_.size(), "setCollapsed");
  if (state_[index].collapsed == collapsed) return;
  // From where every pane stands now (a hidden one: nowhere yet).
  std::vector<std::optional<Rect>> from(panes_.size());
  // Read before anything changes, so that an animation reversed halfway starts from where the
  // panes are and does not jump.
  for (size_t i = 0; i < panes_.size(); ++i)
    if (!panes_[i]->is_hidden()) from[i] = panes_[i]->frame();
  // Dropped without finish_animation(), which would hide the panes still collapsing and lay the
  // view out at its end state.
  if (animation_) {
    animation_->disconnect(widget());
    animation_->stop();
    animation_->deleteLater();
    // Must be null before the adjust_subviews() below, which does nothing while an animation is
    // set.
    animation_ = nullptr;
  }
  state_[index].collapsed = collapsed;
  // Takes out an entry left by an interrupted collapse, so an index is listed at most once and a
  // pane being reopened is not hidden at the end.
  std::erase(collapsing_, index);
  if (collapsed)
    collapsing_.push_back(index);
  else
    show_pane(index);
  // To where the new state puts them: a collapsing pane ends without width where it stands.
  adjust_subviews();
  const double height = frame().size.height;
  std::vector<std::optional<Rect>> to(panes_.size());
  double next_x = frame().size.width;
  // Goes from the last pane to the first, so next_x is the left edge of the nearest shown pane to
  // the right, or the view's right edge if there is none. A 200 point sidebar before the only
  // other pane thus shrinks to zero width at x 0, where that pane will begin.
  for (size_t k = panes_.size(); k-- > 0;) {
    if (!state_[k].collapsed) {
      to[k] = panes_[k]->frame();
      next_x = to[k]->origin.x;
    } else if (std::find(collapsing_.begin(), collapsing_.end(), k) != collapsing_.end()) {
      to[k] = Rect(next_x, 0, 0, height);
    }
  }
  // A pane that was hidden grows from zero width at the place where it will end.
  for (size_t i = 0; i < panes_.size(); ++i)
    if (to[i] && !from[i]) from[i] = Rect(to[i]->origin.x, 0, 0, height);
  animation_from_ = std::move(from);
  animation_to_ = std::move(to);
  for (auto* d : dividers_) d->hide();
  // The layout above has already put the shown panes at their end, so they are set back to their
  // start here.
  apply_animation(0);
  animation_ = new QVariantAnimation(widget());
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setDuration(static_cast<int>(kCollapseAnimationSeconds * 1000));
  animation_->setEasingCurve(QEasingCurve::InOutQuad);
  // The widget is named as receiver because disconnect(widget()) finds the connections by it.
  QObject::connect(animation_, &QVariantAnimation::valueChanged, widget(),
                   [this](const QVariant& value) { apply_animation(value.toDouble()); });
  QObject::connect(animation_, &QVariantAnimation::finished, widget(),
                   [this] { finish_animation(); });
  animation_->start();
}

// Mixes x and width, while y and height take their end values at once: a width going from 200 to 0
// is 150 at t = 0.25. A pane without both frames, hidden before and after, is left alone.
void SplitView::apply_animation(double t) {
  auto mix = [t](double a, double b) { return a + (b - a) * t; };
  for (size_t i = 0; i < panes_.size() && i < animation_to_.size(); ++i) {
    const auto& from = animation_from_[i];
    const auto& to = animation_to_[i];
    if (!from || !to) continue;
    panes_[i]->set_frame(Rect(mix(from->origin.x, to->origin.x), to->origin.y,
                              std::max(0.0, mix(from->size.width, to->size.width)),
                              to->size.height));
  }
}

void SplitView::finish_animation() {
  if (!animation_) return;
  QVariantAnimation* running = animation_;
  // Cleared first, so that a nested call returns at once and the layout at the end is not held
  // back.
  animation_ = nullptr;
  running->disconnect(widget());
  running->stop();
  // Deleted later, because this can run inside the animation's own finished signal.
  running->deleteLater();
  // Hidden only now, so that the panes stayed visible while they shrank. The index and state are
  // tested again since panes may have been removed or reopened in the meantime.
  for (size_t i : collapsing_)
    if (i < panes_.size() && state_[i].collapsed) hide_pane(i);
  collapsing_.clear();
  animation_from_.clear();
  animation_to_.clear();
  adjust_subviews();
}

void SplitView::adjust_subviews() {
  // While panes move, their end is laid out when the animation ends.
  if (laying_out_ || animation_) return;
  laying_out_ = true;
  const auto vis = shown();
  // Thickness runs along the axis of the layout; breadth across it.
  const double breadth = vertical_ ? frame().size.height : frame().size.width;
  const double extent = vertical_ ? frame().size.width : frame().size.height;
  if (!vis.empty()) {
    const double dividers = kDividerThickness * static_cast<double>(vis.size() - 1);
    const double available = std::max(0.0, extent - dividers);
    double sum = 0;
    for (size_t i : vis) {
      // Limits may have changed since the last layout, so the widths are brought within them
      // before they are summed.
      state_[i].width = clamp_width(state_[i].width, state_[i].minimum, state_[i].maximum);
      sum += state_[i].width;
    }
    // Who takes the difference: the lowest holding priority first, the last pane among equals.
    std::vector<size_t> order = vis;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      if (state_[a].holding != state_[b].holding) return state_[a].holding < state_[b].holding;
      return a > b;
    });
    double diff = available - sum;
    // With 1000 available, a sidebar of 200 at priority 260 and a content pane of 600 at 250, the
    // difference is 200: the content goes first and becomes 800, and the sidebar keeps its width.
    // What a pane's limits refuse stays in `diff` for the next one.
    for (size_t i : order) {
      if (std::fabs(diff) < 1e-9) break;
      const double w = clamp_width(state_[i].width + diff, state_[i].minimum, state_[i].maximum);
      diff -= w - state_[i].width;
      state_[i].width = w;
    }
    // Limits that cannot all hold: the first taker takes the rest, so the panes fill the view.
    if (std::fabs(diff) >= 1e-9) state_[order.front()].width += diff;
    double at = 0;
    for (size_t k = 0; k < vis.size(); ++k) {
      const size_t i = vis[k];
      // The rest forced on the first taker can push its width below zero: two minimums of 80 in a
      // space of 50 leave it at -30.
      const double thickness = std::max(0.0, state_[i].width);
      panes_[i]->set_frame(vertical_ ? Rect(at, 0, thickness, breadth)
                                     : Rect(0, at, breadth, thickness));
      at += state_[i].width + kDividerThickness;
    }
  }
  update_dividers();
  save_frames();
  // Cleared before the callback, which may lay out again; the controller's sidebar rule does so
  // when it collapses a pane.
  laying_out_ = false;
  if (did_layout_) did_layout_();
}

void SplitView::update_dividers() {
  const auto vis = shown();
  const size_t needed = vis.empty() ? 0 : vis.size() - 1;
  // Dividers are kept once made; surplus ones are hidden in the loop below and used again when
  // more panes are shown.
  while (dividers_.size() < needed) {
    auto* d = new SplitDivider(*this, widget());
    dividers_.push_back(d);
  }
  for (size_t k = 0; k < dividers_.size(); ++k) {
    SplitDivider* d = dividers_[k];
    if (k >= needed) {
      d->hide();
      continue;
    }
    d->index = k;
    const auto& f = panes_[vis[k]]->frame();
    const int grip = static_cast<int>(kDividerThickness) + 2 * SplitDivider::kGrip;
    if (vertical_) {
      const int x = static_cast<int>(std::lround(f.origin.x + f.size.width));
      // Starts one grip before the pane's edge so that the drawn line falls on it: for an edge at
      // 200 the widget starts at 198 and the line at 200.
      d->setGeometry(x - SplitDivider::kGrip, 0, grip,
                     static_cast<int>(std::lround(frame().size.height)));
    } else {
      const int y = static_cast<int>(std::lround(f.origin.y + f.size.height));
      d->setGeometry(0, y - SplitDivider::kGrip, static_cast<int>(std::lround(frame().size.width)),
                     grip);
    }
    d->show();
    // The grip overlaps the panes on both sides, which would cover it and take the mouse if they
    // lay above.
    d->raise();
  }
}

void SplitView::save_frames() {
  if (autosave_name_.empty()) return;
  pf::Array frames;
  for (size_t i = 0; i < panes_.size(); ++i) {
    // The thickness comes from state_ instead of the frame, so a collapsed pane is saved with the
    // width it will return to.
    Rect f = panes_[i]->frame();
    (vertical_ ? f.size.width : f.size.height) = state_[i].width;
    frames.push_back(pf::Value(frame_text(f, state_[i].collapsed)));
  }
  pf::UserDefaults::standard()->set_object(pf::Value(std::move(frames)),
                                           autosave_key(autosave_name_));
}

void SplitView::set_autosave_name(const std::string& name) {
  autosave_name_ = name;
  if (name.empty()) return;
  // Read before the layout below, which writes the present frames under the same key.
  const pf::Value saved = pf::UserDefaults::standard()->object_for_key(autosave_key(name));
  bool restored = false;
  // Frames are matched to panes by position, so a different count makes them useless and they are
  // ignored. The panes therefore have to be added before the name is set.
  if (saved.is_array() && saved.as_array().size() == panes_.size()) {
    std::vector<std::pair<Rect, bool>> frames;
    for (const auto& v : saved.as_array()) {
      auto parsed = v.is_string() ? parse_frame_text(v.as_string()) : std::nullopt;
      if (!parsed) {
        // One unreadable entry drops them all, so the panes do not end up with a mix of saved and
        // present widths.
        frames.clear();
        break;
      }
      frames.push_back(*parsed);
    }
    for (size_t i = 0; i < frames.size(); ++i) {
      state_[i].width = vertical_ ? frames[i].first.size.width : frames[i].first.size.height;
      if (state_[i].collapsed != frames[i].second) {
        state_[i].collapsed = frames[i].second;
        panes_[i]->set_hidden(frames[i].second);
        restored = true;
      }
    }
  }
  adjust_subviews();
  // Told only when a pane's collapsed state has changed, as restored widths do not concern the
  // items.
  if (restored && did_restore_panes_) did_restore_panes_();
}

// ---- SplitViewItem ------------------------------------------------------------------------------

std::shared_ptr<SplitViewItem> SplitViewItem::make(
    const std::shared_ptr<ViewController>& controller) {
  if (!controller) throw std::invalid_argument("splitViewItemWithViewController: no controller");
  auto item = std::make_shared<SplitViewItem>();
  item->controller_ = controller;
  return item;
}

std::shared_ptr<SplitViewItem> SplitViewItem::sidebar(
    const std::shared_ptr<ViewController>& controller) {
  auto item = make(controller);
  item->sidebar_ = true;
  item->can_collapse_ = true;
  return item;
}

pf::ClassInfo& SplitViewItem::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSSplitViewItem", &PlatformObject::klass());
  return c;
}

void SplitViewItem::set_collapsed(bool collapsed) {
  collapsed_ = collapsed;
  // Without a controller the state just waits in the item; add_split_view_item() applies it later.
  if (!owner_) return;
  // Collapsed or shown by code: the inline-sidebar rule no longer brings it back by itself.
  if (owner_->auto_collapsed_ == this) owner_->auto_collapsed_ = nullptr;
  owner_->item_changed(*this);
}

void SplitViewItem::set_collapsed_animated(bool collapsed) {
  collapsed_ = collapsed;
  if (!owner_) return;
  if (owner_->auto_collapsed_ == this) owner_->auto_collapsed_ = nullptr;
  owner_->item_changed(*this, true);
}

void SplitViewItem::set_minimum_thickness(double thickness) {
  minimum_ = thickness;
  push();
}

void SplitViewItem::set_maximum_thickness(double thickness) {
  maximum_ = thickness;
  push();
}

// Sends the limits and the collapsed state together, whichever has changed. This way is not
// animated, so once the view is loaded it also ends a running collapse animation.
void SplitViewItem::push() {
  if (owner_) owner_->item_changed(*this);
}

// ---- SplitViewController ------------------------------------------------------------------------

SplitViewController::SplitViewController() = default;

SplitViewController::~SplitViewController() {
  // Items are shared and may outlive the controller; with the pointer cleared, their setters just
  // store values.
  for (auto& item : items_)
    item->owner_ = nullptr;
}

pf::ClassInfo& SplitViewController::klass() {
  static pf::ClassInfo& c =
      pf::ClassRegistry::define("NSSplitViewController", &ViewController::klass());
  return c;
}

void SplitViewController::load_view() {
  auto split = SplitView::make(Rect(0, 0, 400, 300));
  split->set_did_layout([this] { apply_inline_sidebar_rule(); });
  // Panes read back collapsed or shown: the items say what the panes are.
  split->set_did_restore_panes([this] {
    SplitView& panes = split_view();
    for (size_t i = 0; i < items_.size() && i < panes.arranged_subviews().size(); ++i)
      items_[i]->collapsed_ = panes.is_pane_collapsed(i);
    // A restored state counts as chosen, so the sidebar rule will not reopen a pane that was read
    // back as collapsed.
    auto_collapsed_ = nullptr;
  });
  set_view(split);
}

SplitView& SplitViewController::split_view() {
  auto* split = dynamic_cast<SplitView*>(view().get());
  if (!split) throw std::logic_error("SplitViewController: the view is not a split view");
  return *split;
}

std::optional<size_t> SplitViewController::index_of(const SplitViewItem& item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == &item) return i;
  return std::nullopt;
}

void SplitViewController::add_split_view_item(const std::shared_ptr<SplitViewItem>& item) {
  if (!item) throw std::invalid_argument("addSplitViewItem: no item");
  if (item->owner_) throw std::invalid_argument("addSplitViewItem: the item has a controller");
  // Fetched before anything is added, so that if it throws, the controller and the item are
  // unchanged.
  SplitView& split = split_view();
  add_child_view_controller(item->view_controller());
  // The item must be listed before its pane is added, because adding the pane lays out the view
  // and runs the sidebar rule over items_. It also keeps item and pane at the same index, which
  // index_of() relies on.
  items_.push_back(item);
  item->owner_ = this;
  split.add_arranged_subview(item->view_controller()->view());
  const size_t index = items_.size() - 1;
  // A sidebar keeps its width while the window changes size; the other panes take the change.
  split.set_pane_holding_priority(index, item->is_sidebar() ? 260 : 250);
  item_changed(*item);
}

void SplitViewController::item_changed(SplitViewItem& item, bool animated) {
  const auto index = index_of(item);
  // Before the view is loaded there are no panes to change, and the values stay in the item.
  if (!index || !is_view_loaded()) return;
  SplitView& split = split_view();
  // The limits go first, so that a pane being shown is laid out within its current ones.
  split.set_pane_minimum(*index, item.minimum_thickness());
  split.set_pane_maximum(*index, item.maximum_thickness());
  if (animated)
    split.animate_pane_collapsed(*index, item.is_collapsed());
  else
    split.set_pane_collapsed(*index, item.is_collapsed());
}

// Acts on the first sidebar item alone. Going through set_collapsed() also makes the rule forget a
// collapse of its own.
void SplitViewController::toggle_sidebar() {
  for (auto& item : items_) {
    if (!item->is_sidebar()) continue;
    item->set_collapsed(!item->is_collapsed());
    return;
  }
}

void SplitViewController::apply_inline_sidebar_rule() {
  if (inline_threshold_ <= 0 || !is_view_loaded()) return;
  const double width = view()->frame().size.width;
  // Without a width the view has not been given its size yet, and would wrongly count as narrow.
  if (width <= 0) return;
  for (auto& item : items_) {
    if (!item->is_sidebar()) continue;
    // With a threshold of 600 a shown sidebar is collapsed at a width of 550 and comes back at
    // 650, provided it was this rule that collapsed it.
    if (width < inline_threshold_ && !item->is_collapsed()) {
      // Set before the pane changes, because set_pane_collapsed() lays out and calls this rule
      // again; the nested call then finds the item collapsed and stops.
      item->collapsed_ = true;
      split_view().set_pane_collapsed(*index_of(*item), true);
      auto_collapsed_ = item.get();
    } else if (width >= inline_threshold_ && auto_collapsed_ == item.get()) {
      // Cleared first for the same reason: the nested call must not find the sidebar still waiting
      // to be reopened.
      auto_collapsed_ = nullptr;
      item->collapsed_ = false;
      split_view().set_pane_collapsed(*index_of(*item), false);
    }
    return;
  }
}

}  // namespace platform::appkit
