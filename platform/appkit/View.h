#pragma once
// Views over QWidget. A view has a frame in its superview's coordinates (double precision; y
// grows downward in a flipped superview, the default, and upward in one made unflipped), an
// ordered list of subviews (the last one is frontmost), and takes part in
// constraint-based layout:
//
// - a view that keeps `translates_autoresizing_mask_into_constraints` (the default) keeps its
//   frame: the layout treats it as fixed relative to its superview, and when the superview's size
//   changes its autoresizing mask moves and resizes it (springs and struts);
// - a view that turns it off is placed by the constraints installed in its tree, plus its natural
//   size (`intrinsic_content_size`), which it hugs with its hugging priority and keeps against
//   shrinking with its compression-resistance priority, per axis.
//
// Constraints are solved per tree (the topmost view holds the engine) once per event-loop pass
// after something changed, or at once with `layout_subtree_if_needed`. Views are made with
// `make` and held by shared pointers; a view holds its subviews and its installed constraints,
// a subview knows its superview without holding it.

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/Messaging.h"
#include "platform/foundation/Color.h"

class QColor;
class QObject;
class QWidget;

namespace platform::appkit {

class LayoutEngine;
class ViewController;
class Window;

// The colour as the widgets draw it (components clamped to 0...1).
QColor qcolor(const pf::Color& color);

// The value of a side that has no natural size.
inline constexpr double kNoIntrinsicMetric = -1.0;

// Autoresizing flags. With y growing downward, the "min Y" margin is the top margin.
enum AutoresizingMask : unsigned {
  kViewNotSizable = 0,
  kViewMinXMargin = 1,
  kViewWidthSizable = 2,
  kViewMaxXMargin = 4,
  kViewMinYMargin = 8,
  kViewHeightSizable = 16,
  kViewMaxYMargin = 32,
};

// Placement of a subview relative to a sibling.
enum class WindowOrderingMode : int { Below = -1, Out = 0, Above = 1 };

class View : public PlatformObject {
 public:
  View();
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // A new empty view with the frame.
  static std::shared_ptr<View> make(const Rect& frame = {});

  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  // One line: class, identity, frame, superview (and identifier when set).
  std::string description() const override;

  QWidget* widget() const { return widget_; }
  // A number that identifies the view for its whole life (never reused).
  uint64_t serial() const { return serial_; }

  // ---- The view tree ----
  View* superview() const { return superview_; }
  std::shared_ptr<View> superview_ref() const;
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // Adds as the frontmost subview (taking it from its former superview first).
  // std::invalid_argument for the view itself or one of its ancestors.
  void add_subview(const std::shared_ptr<View>& view);
  // Adds just below or above `relative_to` (a subview of this view; frontmost or backmost when
  // it is null or not a subview).
  void add_subview(const std::shared_ptr<View>& view, WindowOrderingMode place,
                   const View* relative_to);
  // Takes the view out of its superview, with the constraints held above it that refer to it or
  // to a view inside it. Does nothing without a superview.
  void remove_from_superview();
  bool is_descendant_of(const View& other) const;  // true for the view itself
  View& root();
  // The window whose content view holds this view, or null.
  Window* window() const;
  // The nearest view that contains both (one may be null: then the other's answer is itself).
  static View* nearest_common_ancestor(View* a, View* b);
  // The view whose widget is this one or holds it (the view a focused inner widget belongs to),
  // or null.
  static View* view_for_widget(const QWidget* widget);

  // ---- Geometry ----
  const Rect& frame() const { return frame_; }
  void set_frame(const Rect& frame);
  void set_frame_origin(const Point& origin);
  void set_frame_size(const Size& size);
  Rect bounds() const { return Rect(Point{}, frame_.size); }
  // Whether y grows downward in this view's own coordinates (true, the default) or upward from
  // its bottom edge. The frames of its subviews are read in the same sense.
  bool is_flipped() const { return flipped_; }
  void set_flipped(bool flipped);
  // The frame with y counted downward from the superview's top edge: where the view shows. The
  // frame itself inside a flipped superview or without one.
  Rect placement() const;
  void set_placement(const Rect& placement);
  // A point of this view's coordinates in another view's of the same tree (null: the root's),
  // honouring the orientation of every view on the way.
  Point convert_point_to_view(const Point& p, const View* other) const;
  // A point of another view's coordinates (null: the root's) in this view's.
  Point convert_point_from_view(const Point& p, const View* other) const;
  // Rectangles the same way: the corners are converted, so a rectangle stays upright when the
  // orientation differs on the way.
  Rect convert_rect_to_view(const Rect& r, const View* other) const;
  Rect convert_rect_from_view(const Rect& r, const View* other) const;

  // Asks for the view to be drawn again at the next pass (its widget repaints then). The flag
  // records the request until code clears it.
  bool needs_display() const { return needs_display_; }
  void set_needs_display(bool needs = true);

  bool is_hidden() const { return hidden_; }
  void set_hidden(bool hidden);
  // The view's opacity, 0 to 1, over everything it draws and everything inside it: a view inside
  // another is drawn through an opacity effect below 1 (none at 1); a view that is a window of its
  // own (no superview, not a window's content) gives its window that opacity. A web view's page
  // is composited apart and keeps showing at full opacity whatever the alpha of its view or of
  // the views around it; views drawn over it blend with it.
  double alpha_value() const { return alpha_; }
  void set_alpha_value(double alpha);
  // The part of the opacity an animated transition of controllers moves (1 outside one): the
  // view is drawn at its alpha times this, with the same effect.
  double transition_opacity() const { return transition_opacity_; }
  void set_transition_opacity(double opacity);
  // Draws the widget at the opacity again (its widget became a window or a child).
  void apply_opacity();
  const std::string& tool_tip() const { return tool_tip_; }
  void set_tool_tip(const std::string& text);
  const std::string& identifier() const { return identifier_; }
  void set_identifier(std::string identifier) { identifier_ = std::move(identifier); }
  // The colour the view fills its area with; none: it draws no background of its own.
  const std::optional<pf::Color>& background_color() const { return background_; }
  void set_background_color(std::optional<pf::Color> color);

  // Drawing always goes through the widget's own buffer here; the flag is kept for callers.
  bool wants_layer() const { return wants_layer_; }
  void set_wants_layer(bool wants) { wants_layer_ = wants; }

  // ---- Appearance and controller ----
  // The named appearance the view's tree draws with (see Appearance.h); none: the superview's.
  const std::optional<std::string>& appearance() const { return appearance_; }
  void set_appearance(std::optional<std::string> name);
  // The appearance in force here: the view's own, else the nearest ancestor's (the window's for
  // a content view), else the light one.
  std::string effective_appearance_name() const;
  // The controller whose view this is, or null (it is set by the controller).
  ViewController* view_controller() const { return view_controller_; }
  // A view that shows this one without it being a subview (a scroll view's document view, a
  // table's row views): the next view up for actions and appearance. Not held; the host clears
  // it before it goes.
  View* host_view() const { return host_; }
  void set_host_view(View* host) { host_ = host; }
  // The superview, else the host view.
  View* enclosing_view() const { return superview_ ? superview_ : host_; }

  // ---- Layout ----
  bool translates_autoresizing_mask_into_constraints() const { return translates_; }
  void set_translates_autoresizing_mask_into_constraints(bool translates);
  unsigned autoresizing_mask() const { return autoresizing_mask_; }
  void set_autoresizing_mask(unsigned mask);

  // The natural size; a side without one is kNoIntrinsicMetric. Plain views have none.
  virtual Size intrinsic_content_size() const;
  // To be called when what the natural size depends on changed (text, font, image).
  void invalidate_intrinsic_content_size();
  // How far above the bottom edge the text baseline lies (0 for views without text).
  virtual double baseline_offset_from_bottom() const { return 0; }

  LayoutPriority content_hugging_priority(LayoutConstraintOrientation o) const;
  void set_content_hugging_priority(LayoutPriority p, LayoutConstraintOrientation o);
  LayoutPriority content_compression_resistance_priority(LayoutConstraintOrientation o) const;
  void set_content_compression_resistance_priority(LayoutPriority p, LayoutConstraintOrientation o);

  // The smallest size that satisfies the constraints inside the view (those that relate views of
  // its subtree only) and the natural sizes in it.
  Size fitting_size() const;

  const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
  // Installs the constraint here. A constraint already installed here stays installed once; one
  // installed on another view moves here. std::invalid_argument when this view does not contain
  // the constraint's items.
  void add_constraint(const std::shared_ptr<LayoutConstraint>& constraint);
  void add_constraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  // Does nothing for a constraint not installed here.
  void remove_constraint(const std::shared_ptr<LayoutConstraint>& constraint);

  // Whether the tree needs a layout pass; setting it schedules one for the next event-loop pass.
  bool needs_layout() const;
  void set_needs_layout(bool needs = true);
  // Solves the tree's constraints now if anything changed, and applies the frames.
  void layout_subtree_if_needed();

 protected:
  // For subclasses that stand on another widget.
  explicit View(QWidget* widget);
  // Called after the frame changed (subclasses keep inner widgets in step).
  virtual void frame_did_change() {}
  // The widget that subviews' widgets are put into.
  virtual QWidget* container_widget() const { return widget_; }

 private:
  friend class LayoutEngine;
  friend class LayoutConstraint;
  friend class ViewController;
  friend class Window;

  void init();
  void apply_geometry();
  void resize_subviews_with_old_size(const Size& old_size);
  void attach_widget_to(View& superview);
  void remove_constraints_referring_into(const View& subtree);
  // Tells the tree's engine that something it solves from changed.
  void layout_inputs_changed();
  LayoutEngine& engine();

  QWidget* widget_;  // owned, deleted with the view
  uint64_t serial_ = 0;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
  Rect frame_;
  bool flipped_ = true;
  bool hidden_ = false;
  bool wants_layer_ = false;
  bool needs_display_ = false;
  double alpha_ = 1;
  double transition_opacity_ = 1;
  QObject* opacity_keeper_ = nullptr;  // owned by the widget, made when the opacity first drops
  std::string tool_tip_;
  std::string identifier_;
  std::optional<pf::Color> background_;
  std::optional<std::string> appearance_;
  ViewController* view_controller_ = nullptr;
  View* host_ = nullptr;
  bool translates_ = true;
  unsigned autoresizing_mask_ = kViewNotSizable;
  LayoutPriority hugging_[2] = {layout_priority::default_low, layout_priority::default_low};
  LayoutPriority compression_[2] = {layout_priority::default_high, layout_priority::default_high};
  Window* window_ = nullptr;              // set on a window's content view
  std::unique_ptr<LayoutEngine> engine_;  // on the root of a tree that has been laid out
};

}  // namespace platform::appkit
