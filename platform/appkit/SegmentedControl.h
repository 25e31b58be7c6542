#pragma once
// A segmented control with momentary segments (the toolbar's Back and Forward): a click on an
// enabled segment selects it for the time of the action, then the control sends its action; a
// segment that has a menu opens it when the mouse button is held down on it, and the chosen item's
// action is sent instead. Each segment is enabled on its own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/View.h"

class QToolButton;
class QWidget;

namespace platform::appkit {

class Image;
class Menu;
class MenuItem;

class SegmentedControl : public View {
 public:
  enum class Style : int { Automatic = 0, Rounded = 1, Separated = 8 };
  enum class Tracking : int { SelectOne = 0, SelectAny = 1, Momentary = 2 };

  SegmentedControl();
  ~SegmentedControl() override;
  static std::shared_ptr<SegmentedControl> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  int64_t segment_count() const { return static_cast<int64_t>(segments_.size()); }
  void set_segment_count(int64_t count);
  Style segment_style() const { return style_; }
  void set_segment_style(Style style) { style_ = style; }
  Tracking tracking_mode() const { return tracking_; }
  void set_tracking_mode(Tracking mode) { tracking_ = mode; }

  // Per segment; an index outside the control is ignored (getters answer the default).
  void set_image(std::shared_ptr<Image> image, int64_t segment);
  std::shared_ptr<Image> image_for_segment(int64_t segment) const;
  void set_width(double width, int64_t segment);
  double width_for_segment(int64_t segment) const;
  void set_enabled(bool enabled, int64_t segment);
  bool is_enabled_for_segment(int64_t segment) const;
  void set_menu(std::shared_ptr<Menu> menu, int64_t segment);
  std::shared_ptr<Menu> menu_for_segment(int64_t segment) const;

  // The segment being clicked while the action runs; -1 otherwise (momentary tracking).
  int64_t selected_segment() const { return selected_; }
  // Called with the control's selected segment set.
  void set_action(std::function<void()> action) { action_ = std::move(action); }

  // A click on the segment, as the user's: nothing when the segment is disabled.
  void perform_click_on_segment(int64_t segment);
  // Holding the mouse button on the segment: opens its menu (as `Menu::pop_up`) and answers the
  // chosen item; null without a menu, on a disabled segment, or when nothing was chosen.
  std::shared_ptr<MenuItem> perform_hold_on_segment(int64_t segment);

  Size intrinsic_content_size() const override;
  QToolButton* segment_button(int64_t segment) const;

 private:
  struct Segment {
    QToolButton* button = nullptr;  // owned by the control's widget
    std::shared_ptr<Image> image;
    std::shared_ptr<Menu> menu;
    double width = 0;
    bool enabled = true;
  };
  void refresh(size_t segment);

  std::vector<Segment> segments_;
  Style style_ = Style::Automatic;
  Tracking tracking_ = Tracking::SelectOne;
  int64_t selected_ = -1;
  std::function<void()> action_;
};

}  // namespace platform::appkit
