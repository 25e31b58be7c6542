/*
 * Keeps a tree of views in step with a tree of Qt widgets. A view owns its widget, holds its
 * subviews by shared pointers and is known to them by a plain back pointer, so adding, removing
 * and destroying must update both ends and the widget's parent together. A frame is stored in the
 * superview's orientation, turned into a top-down placement and rounded onto the widget. What
 * layout depends on is reported to the engine held by the topmost view, which solves later or when
 * layout is asked for at once. Opacity joins two factors and goes either to a window or to an
 * effect on a child widget.
 */
#include "platform/appkit/View.h"

#include <QColor>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "platform/appkit/Appearance.h"
#include "platform/appkit/LayoutEngine.h"
#include "platform/appkit/PlainText.h"
#include "platform/appkit/Window.h"

namespace platform::appkit {

namespace {

// Halves round away from zero: 2.5 gives 3 and -0.5 gives -1.
int round_to_int(double v) {
  return static_cast<int>(std::lround(v));
}

}  // namespace

namespace detail {
// Counting starts at 1, so no view gets 0, the value the field has before `init`. The atomic step
// gives two threads different numbers.
uint64_t next_serial() {
  static std::atomic<uint64_t> serials{1};
  return serials.fetch_add(1);
}
}  // namespace detail

namespace {
// The property that links a view's widget back to its view.
constexpr const char* kViewProperty = "radodora_view";
}  // namespace

View::View() : View(new QWidget) {}

// Takes the widget over: the destructor deletes it, so nobody else may. It must not be null, since
// `init` uses it at once.
View::View(QWidget* widget) : widget_(widget) {
  init();
}

// Runs inside the constructor, while there is no superview yet, so the geometry applied here is
// the plain empty frame. The pointer is stored as `void*` made from a `View*`; `view_for_widget`
// must cast back to exactly that type.
void View::init() {
  serial_ = detail::next_serial();
  widget_->setAttribute(Qt::WA_DontShowOnScreen, false);
  widget_->setProperty(kViewProperty, QVariant::fromValue<void*>(this));
  apply_geometry();
}

// An inner widget has no link of its own, so the climb goes on to the nearest ancestor that has
// one. A null widget gives null.
View* View::view_for_widget(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kViewProperty);
    if (v.isValid()) return static_cast<View*>(v.value<void*>());
  }
  return nullptr;
}

// Deleting a widget deletes its child widgets too, which would leave a surviving subview with a
// dangling `widget_`; hence the detaching comes before the delete.
View::~View() {
  // Subviews that outlive this view keep their widgets: take them out before the widget goes.
  for (auto& sub : subviews_) {
    sub->superview_ = nullptr;
    if (sub->widget_) sub->widget_->setParent(nullptr);
  }
  subviews_.clear();
  for (auto& c : constraints_)
    c->installed_on_.reset();
  // An invalid value removes the property, so a lookup made while the widget is being torn down
  // cannot reach this half-destroyed view.
  widget_->setProperty(kViewProperty, QVariant());
  delete widget_;
}

std::shared_ptr<View> View::make(const Rect& frame) {
  auto v = std::make_shared<View>();
  v->set_frame(frame);
  return v;
}

pf::ClassInfo& View::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSView", &PlatformObject::klass());
  return c;
}

std::string View::description() const {
  std::ostringstream os;
  os << '<' << object_class().name() << ": " << static_cast<const void*>(this)
     << "; frame = " << to_string(frame_);
  if (superview_)
    os << "; superview = <" << superview_->object_class().name() << ": "
       << static_cast<const void*>(superview_) << '>';
  if (!identifier_.empty()) os << "; identifier = " << identifier_;
  os << '>';
  return os.str();
}

// The superview must itself be held by a shared pointer, otherwise `shared_from_this` throws.
std::shared_ptr<View> View::superview_ref() const {
  if (!superview_) return nullptr;
  return std::static_pointer_cast<View>(superview_->shared_from_this());
}

// ---- Tree -------------------------------------------------------------------------------------

void View::add_subview(const std::shared_ptr<View>& view) {
  add_subview(view, WindowOrderingMode::Above, nullptr);
}

void View::add_subview(const std::shared_ptr<View>& view, WindowOrderingMode place,
                       const View* relative_to) {
  // Both checks come before anything changes, so a refused view stays where it was. The second one
  // covers the view itself as well as its ancestors, either of which would close a loop in the
  // tree.
  if (!view) throw std::invalid_argument("addSubview: the view is nil");
  if (is_descendant_of(*view))
    throw std::invalid_argument("addSubview: " + view->description() +
                                " cannot be added inside itself");
  std::shared_ptr<View> keep = view;  // the old superview may hold the last reference
  if (view->superview_) view->remove_from_superview();
  view->engine_.reset();  // the tree it heads now belongs to this one's

  // The position is looked up after the view has left its old place, so moving within one
  // superview works: in [A, B, C], putting A above C first leaves [B, C], then inserts at index 2
  // for [B, C, A]. `Out` is treated as `Above`.
  auto pos = subviews_.end();
  if (relative_to) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(),
                           [&](const auto& s) { return s.get() == relative_to; });
    if (it != subviews_.end()) pos = place == WindowOrderingMode::Below ? it : it + 1;
  } else if (place == WindowOrderingMode::Below) {
    pos = subviews_.begin();
  }
  // Inserting may reallocate the list, so only the returned iterator is used from here on.
  auto placed = subviews_.insert(pos, view);
  // Must be set before the widget is attached: the placement computed there depends on the
  // superview's orientation and height.
  view->superview_ = this;
  view->attach_widget_to(*this);
  // Qt stacks siblings in the same order: in front of everything, or just under the next one.
  if (placed + 1 == subviews_.end())
    view->widget_->raise();
  else
    view->widget_->stackUnder((*(placed + 1))->widget_);
  layout_inputs_changed();
}

// Qt hides a widget when its parent changes and moves it to the new parent's corner, so geometry
// and visibility have to be applied again afterwards.
void View::attach_widget_to(View& superview) {
  widget_->setParent(superview.container_widget());
  apply_geometry();
  widget_->setVisible(!hidden_);
}

void View::remove_from_superview() {
  View* old = superview_;
  if (!old) return;
  // The erase below may drop the last shared reference; this one keeps the view alive until the
  // method ends.
  std::shared_ptr<View> keep = std::static_pointer_cast<View>(shared_from_this());
  // Starts at the superview, not at this view: constraints installed inside the removed subtree
  // stay with it and still hold when it is added elsewhere.
  for (View* a = old; a; a = a->superview_)
    a->remove_constraints_referring_into(*this);
  auto it = std::find_if(old->subviews_.begin(), old->subviews_.end(),
                         [&](const auto& s) { return s.get() == this; });
  if (it != old->subviews_.end()) old->subviews_.erase(it);
  superview_ = nullptr;
  // The widget has no parent now, but Qt leaves it hidden, so it does not pop up as a window.
  widget_->setParent(nullptr);
  old->layout_inputs_changed();
}

// Collects first and removes afterwards, because `remove_constraint` erases from the very list
// being walked. The collected pointers also keep each constraint alive during its removal.
void View::remove_constraints_referring_into(const View& subtree) {
  std::vector<std::shared_ptr<LayoutConstraint>> doomed;
  for (auto& c : constraints_) {
    auto first = c->first_item();
    auto second = c->second_item();
    if ((first && first->is_descendant_of(subtree)) ||
        (second && second->is_descendant_of(subtree)))
      doomed.push_back(c);
  }
  for (auto& c : doomed)
    remove_constraint(c);
}

bool View::is_descendant_of(const View& other) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == &other) return true;
  return false;
}

View& View::root() {
  View* v = this;
  while (v->superview_)
    v = v->superview_;
  return *v;
}

// Only the topmost view's `window_` is consulted, so the answer is null for a tree that is not a
// window's content.
Window* View::window() const {
  const View* v = this;
  while (v->superview_)
    v = v->superview_;
  return v->window_;
}

// Climbs from `b` and tests each candidate against `a`, so the first hit is the nearest. Views of
// different trees give null, as do two nulls.
View* View::nearest_common_ancestor(View* a, View* b) {
  if (!a) return b;
  if (!b) return a;
  for (View* candidate = b; candidate; candidate = candidate->superview_)
    if (a->is_descendant_of(*candidate)) return candidate;
  return nullptr;
}

// ---- Geometry ---------------------------------------------------------------------------------

void View::set_frame(const Rect& frame) {
  Size old = frame_.size;
  // An unchanged frame stops here, so the hook, the subviews and the engine are not disturbed.
  if (frame == frame_) return;
  frame_ = frame;
  apply_geometry();
  frame_did_change();
  // A mere move needs nothing below, since subviews are placed relative to this view. In an
  // unflipped view growing from 100 to 150 high, a subview at y 10 and 20 high keeps its frame,
  // yet its placement goes from 70 to 120, so its widget must be moved.
  if (old != frame_.size) {
    resize_subviews_with_old_size(old);
    // Counted from the bottom edge, the subviews show elsewhere once the height changed.
    if (!flipped_ && old.height != frame_.size.height)
      for (auto& sub : subviews_)
        sub->apply_geometry();
  }
  // A view that keeps its mask is held at its frame by the layout: a new frame is a new input.
  if (translates_) {
    View& r = root();
    // Frames set while the engine applies its solution are its output; counting them as input
    // would ask for another pass each time. The field is read directly so that a plain frame
    // change does not create an engine.
    if (r.engine_ && !r.engine_->is_applying()) r.engine_->inputs_changed();
  }
}

void View::set_frame_origin(const Point& origin) {
  set_frame(Rect(origin, frame_.size));
}

void View::set_frame_size(const Size& size) {
  set_frame(Rect(frame_.origin, size));
}

// The subviews' frames keep their numbers and are only read from the other edge, so just their
// widgets move.
void View::set_flipped(bool flipped) {
  if (flipped_ == flipped) return;
  flipped_ = flipped;
  for (auto& sub : subviews_)
    sub->apply_geometry();
}

namespace {
// The same rectangle counted from the other horizontal edge of a space `height` high.
Rect mirrored(const Rect& r, double height) {
  // Its own inverse: with height 100, a rectangle at y 10 and 20 high goes to y 70, and from there
  // back to 10. `placement` and `set_placement` rely on this.
  return Rect(r.origin.x, height - r.origin.y - r.size.height, r.size.width, r.size.height);
}
// A point of the view's own coordinates with y counted downward from its top edge, and back.
Point top_down(const View& v, const Point& p) {
  return v.is_flipped() ? p : Point{p.x, v.frame().size.height - p.y};
}
}  // namespace

Rect View::placement() const {
  if (!superview_ || superview_->flipped_) return frame_;
  return mirrored(frame_, superview_->frame_.size.height);
}

void View::set_placement(const Rect& placement) {
  if (!superview_ || superview_->flipped_)
    set_frame(placement);
  else
    set_frame(mirrored(placement, superview_->frame_.size.height));
}

// Rounds the edges, not the sizes, so that neighbours stay flush. Frames at x 0 and 10.5, both
// 10.5 wide, get the edges 0, 11 and 21, thus widths 11 and 10; rounding each width would give 11
// twice and an overlap. Negative sizes become 0.
void View::apply_geometry() {
  const Rect r = placement();
  int x0 = round_to_int(r.origin.x);
  int y0 = round_to_int(r.origin.y);
  int x1 = round_to_int(r.origin.x + r.size.width);
  int y1 = round_to_int(r.origin.y + r.size.height);
  widget_->setGeometry(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// Skips views that constraints place, and those with an empty mask, which keep origin and size.
// The others go through `set_frame`, so the resizing carries on down the tree.
void View::resize_subviews_with_old_size(const Size& old_size) {
  for (auto& sub : subviews_) {
    if (!sub->translates_ || sub->autoresizing_mask_ == kViewNotSizable) continue;
    sub->set_frame(autoresized_frame(sub->frame_, old_size, frame_.size, sub->autoresizing_mask_));
  }
}

// With flipped views at (10, 20) and (5, 5) in the root, the first one's point (1, 1) is (11, 21)
// in the root and (6, 16) in the second. Both views must belong to the same tree.
Point View::convert_point_to_view(const Point& p, const View* other) const {
  // Through the root's coordinates counted from its top edge, where placements add up.
  Point abs = top_down(*this, p);
  const View* root = this;
  // Stops before the root's own frame, which is not part of the tree's coordinates.
  for (; root->superview_; root = root->superview_) {
    const Rect r = root->placement();
    abs.x += r.origin.x;
    abs.y += r.origin.y;
  }
  if (!other) return top_down(*root, abs);
  Point origin;
  for (const View* v = other; v->superview_; v = v->superview_) {
    const Rect r = v->placement();
    origin.x += r.origin.x;
    origin.y += r.origin.y;
  }
  return top_down(*other, Point{abs.x - origin.x, abs.y - origin.y});
}

// Swaps the roles and converts forward; for a null view the root takes the part of the source.
Point View::convert_point_from_view(const Point& p, const View* other) const {
  if (other) return other->convert_point_to_view(p, this);
  const View* root = this;
  while (root->superview_)
    root = root->superview_;
  return root->convert_point_to_view(p, this);
}

namespace {
// Where the orientation differs, the converted origin lands on the opposite edge: y 10 to 30 in a
// space 100 high becomes 90 to 70. Taking minimum and absolute difference gives y 70 and height 20
// again.
Rect rect_through(const Rect& r, const std::function<Point(const Point&)>& convert) {
  const Point a = convert(r.origin);
  const Point b = convert(Point{r.origin.x + r.size.width, r.origin.y + r.size.height});
  return Rect(Point{std::min(a.x, b.x), std::min(a.y, b.y)},
              Size{std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
}
}  // namespace

Rect View::convert_rect_to_view(const Rect& r, const View* other) const {
  return rect_through(r, [&](const Point& p) { return convert_point_to_view(p, other); });
}

Rect View::convert_rect_from_view(const Rect& r, const View* other) const {
  return rect_through(r, [&](const Point& p) { return convert_point_from_view(p, other); });
}

// Clearing the flag does not take back a repaint already asked for.
void View::set_needs_display(bool needs) {
  needs_display_ = needs;
  if (needs) widget_->update();
}

void View::set_hidden(bool hidden) {
  hidden_ = hidden;
  // Showing a widget without a parent would open it as a window. Until the view is attached only
  // the flag is kept, and `attach_widget_to` applies it.
  if (superview_ || window_) widget_->setVisible(!hidden);
}

void View::set_alpha_value(double alpha) {
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  apply_opacity();
}

void View::set_transition_opacity(double opacity) {
  transition_opacity_ = std::clamp(opacity, 0.0, 1.0);
  apply_opacity();
}

namespace {

// What a view's opacity needs besides its effect. The widget's opacity takes the other form when
// the widget moves between being a window of its own and a child of another widget. And while the
// view is drawn through the effect, the widgets inside it that fill their own background draw
// that fill in their paint instead: the toolkit takes a widget that fills its background for
// opaque and leaves the area under it unpainted when it draws what lies below, which an effect
// above it then blends with whatever was there before.
class OpacityKeeper : public QObject {
 public:
  // Being the widget's child, the keeper is deleted with it and needs no other owner.
  OpacityKeeper(QWidget* widget, View* view) : QObject(widget), view_(view) {
    widget->installEventFilter(this);
  }
  ~OpacityKeeper() override { give_fills_back(); }

  void take_fills() {
    auto* widget = static_cast<QWidget*>(parent());
    for (QWidget* inner : widget->findChildren<QWidget*>()) {
      // Inner windows are left out, since they are not drawn through this widget's effect.
      if (!inner->autoFillBackground() || inner->isWindow()) continue;
      // Widgets drawn apart by the graphics stack (a web view's page) are left as they are.
      if (inner->inherits("QQuickWidget") || inner->inherits("QOpenGLWidget")) continue;
      inner->setAutoFillBackground(false);
      inner->installEventFilter(this);
      // A guarded pointer: it turns null if the inner widget is deleted in the meantime, and
      // `give_fills_back` skips it.
      fills_.emplace_back(inner);
    }
  }
  void give_fills_back() {
    for (const QPointer<QWidget>& inner : fills_) {
      if (!inner) continue;
      inner->removeEventFilter(this);
      inner->setAutoFillBackground(true);
    }
    fills_.clear();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent()) {
      // The widget may have become a window or a child, which decides the form its opacity takes.
      if (event->type() == QEvent::ParentChange) view_->apply_opacity();
      return false;
    }
    // The fill is painted first and the event then goes on to the widget, which draws its content
    // over it. The painter ends with this block, before the widget opens its own.
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      auto* inner = static_cast<QWidget*>(watched);
      QPainter painter(inner);
      painter.fillRect(static_cast<QPaintEvent*>(event)->rect(),
                       inner->palette().brush(inner->backgroundRole()));
    }
    return false;
  }

 private:
  View* view_;
  std::vector<QPointer<QWidget>> fills_;
};

}  // namespace

// Works out the state from scratch, so it may be called at any time. Alpha 0.5 during a transition
// at 0.5 draws at 0.25. The keeper is made at the first drop below 1 and then kept, so views that
// stay opaque never have one.
void View::apply_opacity() {
  const double opacity = alpha_ * transition_opacity_;
  if (opacity < 1 && !opacity_keeper_) opacity_keeper_ = new OpacityKeeper(widget_, this);
  auto* keeper = static_cast<OpacityKeeper*>(opacity_keeper_);
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget_->graphicsEffect());
  // A window of its own has the window's opacity; a child widget is drawn, with everything inside
  // it, through an opacity effect (child widgets have no window opacity).
  const bool window = widget_->isWindow();
  if (window || opacity >= 1) {
    if (effect) {
      widget_->setGraphicsEffect(nullptr);  // deletes it
      keeper->give_fills_back();
    }
  } else {
    if (!effect) {
      // Done only when the effect is new, so each fill is recorded once, and before the effect is
      // set, so the first paint through it already uses the replaced fills.
      keeper->take_fills();
      effect = new QGraphicsOpacityEffect;
      widget_->setGraphicsEffect(effect);  // the widget owns it
    }
    effect->setOpacity(opacity);
  }
  // Also set at 1, which brings a faded window back to full opacity.
  if (window) widget_->setWindowOpacity(opacity);
}

// Clamps each component, as a colour converted for drawing may lie outside the range: 1.2 becomes
// 1.
QColor qcolor(const pf::Color& color) {
  pf::Color::Rgba c = color.rgba_for_drawing();
  auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
  return QColor::fromRgbF(static_cast<float>(unit(c.red)), static_cast<float>(unit(c.green)),
                          static_cast<float>(unit(c.blue)), static_cast<float>(unit(c.alpha)));
}

void View::set_background_color(std::optional<pf::Color> color) {
  background_ = std::move(color);
  QPalette palette = widget_->palette();
  if (background_) {
    // Both roles are set because widgets differ in which one they fill with: `Base` is the one for
    // text entry and lists, `Window` the general one.
    palette.setColor(QPalette::Window, qcolor(*background_));
    palette.setColor(QPalette::Base, qcolor(*background_));
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
  } else {
    widget_->setAutoFillBackground(false);
    // Replaces the whole palette, which drops both colours set above. An empty palette makes the
    // widget inherit its parent's again.
    widget_->setPalette(appearance_ ? palette_for_appearance(*appearance_) : QPalette());
  }
}

void View::set_tool_tip(const std::string& text) {
  tool_tip_ = text;
  widget_->setToolTip(plain_tool_tip(text));
}

void View::set_appearance(std::optional<std::string> name) {
  appearance_ = std::move(name);
  if (appearance_)
    widget_->setPalette(palette_for_appearance(*appearance_));
  else
    widget_->setPalette(QPalette());
  widget_->update();
}

// At each step the view's own name wins; a topmost view then asks its window, and only after that
// does the climb go on to a host view. So a view shown by a host without being its subview still
// takes the host's appearance.
std::string View::effective_appearance_name() const {
  for (const View* v = this; v; v = v->enclosing_view()) {
    if (v->appearance_) return *v->appearance_;
    if (!v->superview_ && v->window_ && v->window_->appearance()) return *v->window_->appearance();
  }
  return appearance::kAqua;
}

// ---- Layout -----------------------------------------------------------------------------------

void View::set_translates_autoresizing_mask_into_constraints(bool translates) {
  if (translates_ == translates) return;
  translates_ = translates;
  layout_inputs_changed();
}

void View::set_autoresizing_mask(unsigned mask) {
  // 63 is the sum of the six flags, 1 to 32; higher bits are dropped. A tree without an engine has
  // nothing to be told.
  autoresizing_mask_ = mask & 63u;
  View& r = root();
  if (r.engine_) r.engine_->inputs_changed();
}

Size View::intrinsic_content_size() const {
  return Size{kNoIntrinsicMetric, kNoIntrinsicMetric};
}

void View::invalidate_intrinsic_content_size() {
  // A view that keeps its mask is laid out by its frame, so its natural size and priorities are no
  // input to the solver.
  if (!translates_) layout_inputs_changed();
}

LayoutPriority View::content_hugging_priority(LayoutConstraintOrientation o) const {
  // The mask keeps the index at 0 or 1, within the array of two, whatever number the orientation
  // was cast from.
  return hugging_[static_cast<int>(o) & 1];
}

void View::set_content_hugging_priority(LayoutPriority p, LayoutConstraintOrientation o) {
  hugging_[static_cast<int>(o) & 1] = std::clamp(p, 0.0, layout_priority::required);
  if (!translates_) layout_inputs_changed();
}

LayoutPriority View::content_compression_resistance_priority(LayoutConstraintOrientation o) const {
  return compression_[static_cast<int>(o) & 1];
}

void View::set_content_compression_resistance_priority(LayoutPriority p,
                                                       LayoutConstraintOrientation o) {
  compression_[static_cast<int>(o) & 1] = std::clamp(p, 0.0, layout_priority::required);
  if (!translates_) layout_inputs_changed();
}

Size View::fitting_size() const {
  return LayoutEngine::fitting_size(*this);
}

void View::add_constraint(const std::shared_ptr<LayoutConstraint>& constraint) {
  if (!constraint) throw std::invalid_argument("addConstraint: the constraint is nil");
  // The first item is required, the second may be absent. The check comes before any change, so a
  // refused constraint stays installed where it was.
  auto first = constraint->first_item();
  auto second = constraint->second_item();
  if (!first || !first->is_descendant_of(*this) || (second && !second->is_descendant_of(*this)))
    throw std::invalid_argument(
        "addConstraint: the view hierarchy is not prepared for the constraint " +
        constraint->description() + ": " + description() + " does not contain its items");
  auto holder = constraint->installed_on();
  if (holder.get() == this) return;  // installed once, however often it is added
  // Taken from the old holder first, so that a constraint is in one view's list at a time and is
  // solved once.
  if (holder) holder->remove_constraint(constraint);
  constraints_.push_back(constraint);
  // Needs this view to be held by a shared pointer already, so constraints cannot be installed
  // from a constructor.
  constraint->installed_on_ = std::static_pointer_cast<View>(shared_from_this());
  layout_inputs_changed();
}

// Stops at the first constraint refused; those before it stay installed.
void View::add_constraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
  for (const auto& c : constraints)
    add_constraint(c);
}

void View::remove_constraint(const std::shared_ptr<LayoutConstraint>& constraint) {
  // Compares pointers, so an equal but separate constraint is not found.
  auto it = std::find(constraints_.begin(), constraints_.end(), constraint);
  if (it == constraints_.end()) return;
  constraints_.erase(it);
  constraint->installed_on_.reset();
  layout_inputs_changed();
}

// Only looks: a tree that has no engine yet answers false, and none is made for the question.
bool View::needs_layout() const {
  const View* r = this;
  while (r->superview_)
    r = r->superview_;
  return r->engine_ && r->engine_->needs_layout();
}

void View::set_needs_layout(bool needs) {
  // Clearing is ignored, since a pending pass is not cancelled from here.
  if (!needs) return;
  layout_inputs_changed();
}

void View::layout_subtree_if_needed() {
  engine().layout_if_needed();
}

// Made on first use, at the root only. Don't keep the reference: adding the root to another view
// destroys its engine.
LayoutEngine& View::engine() {
  View& r = root();
  if (!r.engine_) r.engine_ = std::make_unique<LayoutEngine>(r);
  return *r.engine_;
}

// Makes the engine if there is none, so the first subview or constraint is enough to bring a tree
// under layout.
void View::layout_inputs_changed() {
  LayoutEngine& e = engine();
  e.inputs_changed();
}

}  // namespace platform::appkit
