#pragma once
// Split views: panes side by side with thin vertical dividers between them.
//
// `SplitView` lays its arranged subviews out itself. Each pane has a width it keeps, limits (a
// minimum and, optionally, a maximum thickness) and a holding priority: when the split view's
// width changes, the pane with the lowest holding priority (the last one among equals) takes the
// change, within its limits, and the others only when it cannot. Dragging a divider moves width
// between the two panes beside it within both panes' limits: it never collapses a pane. Panes
// are collapsed and shown by code only; a collapsed pane's view is hidden, so its controller
// disappears, and the other panes share its width.
//
// With an autosave name, the panes' frames are kept in the user defaults under
// "NSSplitView Subview Frames <name>" as one text per pane, "x, y, width, height, NO" (YES for a
// collapsed pane), and read back when the name is set.
//
// A pane can also collapse or show animated, on the toolkit's animation clock: the panes' widths
// move from where they are to where the new state puts them; a pane that collapses stays visible
// until the end. Further animated changes meanwhile go on from where the panes are; any other
// change of the panes, and a resize, end the animation at once first.
//
// A pane hidden while the keyboard focus was inside it hands the focus to a pane still shown (keys
// never go on to a hidden pane), and takes it back when it is shown again, unless the focus was
// put elsewhere meanwhile.
//
// `SplitViewController` holds one `SplitViewItem` per pane, each over a child view controller;
// a sidebar item collapses by itself when the split view becomes narrower than
// `minimum_thickness_for_inline_sidebars` and comes back at or above it.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"

class QVariantAnimation;

namespace platform::appkit {

class SplitDivider;

class SplitView : public View {
 public:
  SplitView();
  ~SplitView() override;
  static std::shared_ptr<SplitView> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  static constexpr double kDividerThickness = 1.0;
  // The text of a pane's frame as the autosave keeps it ("0.0, 0.0, 250.0, 600.0, NO").
  static std::string frame_text(const Rect& frame, bool collapsed);
  // The user-defaults key of the frames kept under an autosave name.
  static std::string autosave_key(const std::string& name) {
    return "NSSplitView Subview Frames " + name;
  }
  // The frame and collapsed flag a text gives; nothing for a text of another form.
  static std::optional<std::pair<Rect, bool>> parse_frame_text(const std::string& text);

  // Panes side by side with vertical dividers (true, the default), or stacked from the top with
  // horizontal dividers (false). A pane's thickness is its width, or its height when stacked.
  bool is_vertical() const { return vertical_; }
  void set_vertical(bool vertical);

  const std::vector<std::shared_ptr<View>>& arranged_subviews() const { return panes_; }
  // Adds a pane at the right end. Its width is its frame's width until something else sets it.
  void add_arranged_subview(const std::shared_ptr<View>& view);
  void remove_arranged_subview(const std::shared_ptr<View>& view);

  bool is_pane_collapsed(size_t index) const;
  void set_pane_collapsed(size_t index, bool collapsed);
  static constexpr double kCollapseAnimationSeconds = 0.25;
  void animate_pane_collapsed(size_t index, bool collapsed);
  bool is_animating() const { return animation_ != nullptr; }
  // Ends a running animation at once, where it would have ended.
  void finish_animation();
  double pane_minimum(size_t index) const;
  void set_pane_minimum(size_t index, double thickness);
  // 0: no maximum.
  double pane_maximum(size_t index) const;
  void set_pane_maximum(size_t index, double thickness);
  double pane_holding_priority(size_t index) const;
  void set_pane_holding_priority(size_t index, double priority);

  // The x of the right edge of the pane left of the divider (the divider's left edge), or, when
  // stacked, the y of the bottom edge of the pane above it; dividers count between shown panes
  // only.
  double position_of_divider(size_t index) const;
  // Moves the divider as a drag would: within the limits of the two panes beside it.
  void set_position_of_divider(double position, size_t index);

  const std::string& autosave_name() const { return autosave_name_; }
  // Sets the name and applies the frames kept under it, if any.
  void set_autosave_name(const std::string& name);

  // Lays the panes out for the current width (also after any change above).
  void adjust_subviews();
  // Called after every layout of the panes (the controller's inline-sidebar rule).
  void set_did_layout(std::function<void()> callback) { did_layout_ = std::move(callback); }
  // Called when the autosave name brought panes back collapsed or shown.
  void set_did_restore_panes(std::function<void()> callback) {
    did_restore_panes_ = std::move(callback);
  }

 protected:
  void frame_did_change() override;

 private:
  friend class SplitDivider;
  struct Pane {
    double width = 0;  // the thickness: a height when stacked
    double minimum = 0;
    double maximum = 0;
    double holding = 250;
    bool collapsed = false;
    // Where the keyboard focus was inside the pane when it was hidden, and where it went then:
    // showing the pane gives it back unless something else took the focus meanwhile.
    QPointer<QWidget> focus_inside;
    QPointer<QWidget> focus_after_hide;
    bool hidden_with_focus = false;
  };
  void hide_pane(size_t index);
  void show_pane(size_t index);
  // Puts the focus into the first pane shown (the window when none takes it).
  void focus_shown_pane(size_t hidden);
  std::vector<size_t> shown() const;
  void divider_dragged(size_t divider_index, double delta);
  void save_frames();
  void update_dividers();
  bool vertical_ = true;
  void apply_animation(double t);

  std::vector<std::shared_ptr<View>> panes_;
  std::vector<Pane> state_;
  std::vector<SplitDivider*> dividers_;  // widgets owned by this view's widget
  std::string autosave_name_;
  std::function<void()> did_layout_;
  std::function<void()> did_restore_panes_;
  bool laying_out_ = false;
  QVariantAnimation* animation_ = nullptr;  // owned by the widget while it runs
  std::vector<std::optional<Rect>> animation_from_, animation_to_;
  std::vector<size_t> collapsing_;  // panes hidden when the animation ends
};

enum class SplitViewItemCollapseBehavior {
  Default = 0,
  PreferResizingSplitViewWithFixedSiblings = 1,
  PreferResizingSiblingsWithFixedSplitView = 2,
  UseConstraints = 3,
};

class SplitViewController;

class SplitViewItem : public PlatformObject {
 public:
  // A pane over the controller's view; a sidebar item keeps its width (higher holding priority)
  // and takes part in the inline-sidebar rule.
  static std::shared_ptr<SplitViewItem> make(const std::shared_ptr<ViewController>& controller);
  static std::shared_ptr<SplitViewItem> sidebar(const std::shared_ptr<ViewController>& controller);
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const std::shared_ptr<ViewController>& view_controller() const { return controller_; }
  bool is_sidebar() const { return sidebar_; }
  bool is_collapsed() const { return collapsed_; }
  void set_collapsed(bool collapsed);
  // The same, with the pane's change animated.
  void set_collapsed_animated(bool collapsed);
  bool can_collapse() const { return can_collapse_; }
  void set_can_collapse(bool can) { can_collapse_ = can; }
  SplitViewItemCollapseBehavior collapse_behavior() const { return behavior_; }
  void set_collapse_behavior(SplitViewItemCollapseBehavior b) { behavior_ = b; }
  double minimum_thickness() const { return minimum_; }
  void set_minimum_thickness(double thickness);
  double maximum_thickness() const { return maximum_; }
  void set_maximum_thickness(double thickness);

 private:
  friend class SplitViewController;
  void push();  // the item's settings to its pane
  std::shared_ptr<ViewController> controller_;
  SplitViewController* owner_ = nullptr;
  bool sidebar_ = false;
  bool collapsed_ = false;
  bool can_collapse_ = false;
  SplitViewItemCollapseBehavior behavior_ = SplitViewItemCollapseBehavior::Default;
  double minimum_ = 0;
  double maximum_ = 0;
};

class SplitViewController : public ViewController {
 public:
  SplitViewController();
  ~SplitViewController() override;
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // The split view (loads the view).
  SplitView& split_view();
  const std::vector<std::shared_ptr<SplitViewItem>>& split_view_items() const { return items_; }
  // Adds the item's controller as a child and its view as the next pane.
  void add_split_view_item(const std::shared_ptr<SplitViewItem>& item);
  // The index of the item, if it is one of this controller's.
  std::optional<size_t> index_of(const SplitViewItem& item) const;

  double minimum_thickness_for_inline_sidebars() const { return inline_threshold_; }
  void set_minimum_thickness_for_inline_sidebars(double width) { inline_threshold_ = width; }
  // Collapses the first sidebar item when it is shown, shows it when it is collapsed.
  void toggle_sidebar();

 protected:
  void load_view() override;

 private:
  friend class SplitViewItem;
  void item_changed(SplitViewItem& item, bool animated = false);
  void apply_inline_sidebar_rule();

  std::vector<std::shared_ptr<SplitViewItem>> items_;
  double inline_threshold_ = 0;
  SplitViewItem* auto_collapsed_ = nullptr;  // a sidebar this controller collapsed by itself
};

}  // namespace platform::appkit
