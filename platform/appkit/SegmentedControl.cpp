/*
 * Lays out a row of tool buttons inside the control's widget, one for each Segment record. Records
 * and buttons are added and removed together at the end, so an index stays right for as long as
 * its button lives, and the signal handlers can capture it. A short press ends in
 * perform_click_on_segment; a long one, on a segment with a menu, in perform_hold_on_segment, with
 * a timer and a shared flag for each button telling them apart. The setters store a value in the
 * record, and refresh carries image and width over to the button, also when the palette changes.
 */
#include "platform/appkit/SegmentedControl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cmath>

#include "platform/appkit/Image.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/PaletteFollowing.h"

namespace platform::appkit {

namespace {

// How long the mouse button is held on a segment before its menu opens (milliseconds).
constexpr int kHoldDelay = 450;

// Redraws the template images when the palette changes (appearance).
using SegmentsWidget = PaletteFollowing<QWidget>;

}  // namespace

SegmentedControl::SegmentedControl() : View(new SegmentsWidget) {
  auto* layout = new QHBoxLayout(widget());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // The handler holds a bare `this`, which is why the destructor has to take it away again. The
  // cast relies on the constructor having given View a SegmentsWidget.
  static_cast<SegmentsWidget*>(widget())->on_palette_change = [this] {
    for (size_t i = 0; i < segments_.size(); ++i)
      refresh(i);
  };
}

SegmentedControl::~SegmentedControl() {
  // The widget still exists here; a palette change arriving during the rest of the teardown would
  // otherwise run refresh on segments that are gone.
  static_cast<SegmentsWidget*>(widget())->on_palette_change = nullptr;
}

std::shared_ptr<SegmentedControl> SegmentedControl::make(const Rect& frame) {
  auto c = std::make_shared<SegmentedControl>();
  c->set_frame(frame);
  return c;
}

pf::ClassInfo& SegmentedControl::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSSegmentedControl", &View::klass());
  return c;
}

void SegmentedControl::set_segment_count(int64_t count) {
  // A negative count empties the control, like 0.
  count = std::max<int64_t>(0, count);
  while (static_cast<int64_t>(segments_.size()) > count) {
    // Deleting the button also takes it out of the layout and ends its timer and connections,
    // since the timer is its child and the button is the context of each connection.
    delete segments_.back().button;
    segments_.pop_back();
  }
  while (static_cast<int64_t>(segments_.size()) < count) {
    // The index is the size before the new record is added: the third segment gets 2. Removing
    // from any place but the end would leave later buttons reporting wrong indexes.
    const int64_t index = static_cast<int64_t>(segments_.size());
    Segment segment;
    auto* button = new QToolButton(widget());
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    widget()->layout()->addWidget(button);
    segment.button = button;
    segments_.push_back(std::move(segment));
    // A press held long enough opens the segment's menu; the click that ends it is then no click.
    auto* hold = new QTimer(button);
    hold->setSingleShot(true);
    hold->setInterval(kHoldDelay);
    // Shared by the handlers for press, timeout and click, and kept alive by their connections.
    auto held = std::make_shared<bool>(false);
    // Each press starts afresh, so a flag left by a hold that ended without a click cannot swallow
    // the next click.
    QObject::connect(button, &QToolButton::pressed, button, [hold, held] {
      *held = false;
      hold->start();
    });
    QObject::connect(hold, &QTimer::timeout, button, [this, index, button, held] {
      // The menu is looked up when the time is up, not at the press. Without one the flag stays
      // false, and letting go later is still an ordinary click.
      if (!button->isDown() || !menu_for_segment(index)) return;
      *held = true;
      // The button is raised before the menu opens, so it does not look pressed while the menu is
      // up. The flag is already set by then, so a click that still arrives is dropped.
      button->setDown(false);
      perform_hold_on_segment(index);
    });
    QObject::connect(button, &QToolButton::released, button, [hold] { hold->stop(); });
    QObject::connect(button, &QToolButton::clicked, button, [this, index, held](bool) {
      if (*held) {
        *held = false;
        return;
      }
      perform_click_on_segment(index);
    });
  }
  invalidate_intrinsic_content_size();
}

void SegmentedControl::set_image(std::shared_ptr<Image> image, int64_t segment) {
  if (segment < 0 || segment >= segment_count()) return;
  segments_[static_cast<size_t>(segment)].image = std::move(image);
  refresh(static_cast<size_t>(segment));
}

std::shared_ptr<Image> SegmentedControl::image_for_segment(int64_t segment) const {
  if (segment < 0 || segment >= segment_count()) return nullptr;
  return segments_[static_cast<size_t>(segment)].image;
}

void SegmentedControl::set_width(double width, int64_t segment) {
  if (segment < 0 || segment >= segment_count()) return;
  segments_[static_cast<size_t>(segment)].width = width;
  refresh(static_cast<size_t>(segment));
  invalidate_intrinsic_content_size();
}

double SegmentedControl::width_for_segment(int64_t segment) const {
  if (segment < 0 || segment >= segment_count()) return 0;
  return segments_[static_cast<size_t>(segment)].width;
}

void SegmentedControl::set_enabled(bool enabled, int64_t segment) {
  if (segment < 0 || segment >= segment_count()) return;
  segments_[static_cast<size_t>(segment)].enabled = enabled;
  // The record keeps the segment's own state because the button's isEnabled() is also false while
  // the whole control is disabled.
  segments_[static_cast<size_t>(segment)].button->setEnabled(enabled);
}

bool SegmentedControl::is_enabled_for_segment(int64_t segment) const {
  if (segment < 0 || segment >= segment_count()) return false;
  return segments_[static_cast<size_t>(segment)].enabled;
}

void SegmentedControl::set_menu(std::shared_ptr<Menu> menu, int64_t segment) {
  if (segment < 0 || segment >= segment_count()) return;
  // Nothing to redraw: the menu is read only when a hold opens it.
  segments_[static_cast<size_t>(segment)].menu = std::move(menu);
}

std::shared_ptr<Menu> SegmentedControl::menu_for_segment(int64_t segment) const {
  if (segment < 0 || segment >= segment_count()) return nullptr;
  return segments_[static_cast<size_t>(segment)].menu;
}

void SegmentedControl::perform_click_on_segment(int64_t segment) {
  // Callers can come here without going through the button, so both the segment and the whole
  // control are checked. An index outside the control counts as disabled and stops here too.
  if (!is_enabled_for_segment(segment) || !widget()->isEnabled()) return;
  // The action may drop the last other reference to the control; this one keeps it alive until
  // selected_ has been written. The control must therefore be owned by a shared_ptr.
  std::shared_ptr<pf::Object> keep = shared_from_this();
  selected_ = segment;
  if (action_) action_();
  // Momentary segments do not stay selected.
  if (tracking_ == Tracking::Momentary) selected_ = -1;
}

// Neither selected_ nor action_ is touched on this path: the caller learns of the choice through
// the returned item.
std::shared_ptr<MenuItem> SegmentedControl::perform_hold_on_segment(int64_t segment) {
  auto menu = menu_for_segment(segment);
  if (!menu || !is_enabled_for_segment(segment) || !widget()->isEnabled()) return nullptr;
  std::shared_ptr<pf::Object> keep = shared_from_this();
  QToolButton* button = segments_[static_cast<size_t>(segment)].button;
  // The menu's corner is the button's lower-left one in the control's coordinates: a button 28
  // high at (30, 0) gives (30, 28).
  const QPoint corner = button->mapTo(widget(), QPoint(0, button->height()));
  return menu->pop_up(Point{static_cast<double>(corner.x()), static_cast<double>(corner.y())},
                      this);
}

QToolButton* SegmentedControl::segment_button(int64_t segment) const {
  if (segment < 0 || segment >= segment_count()) return nullptr;
  return segments_[static_cast<size_t>(segment)].button;
}

// Does not check the index; callers pass one that exists. Only a width above 0 is applied, rounded
// to whole pixels: 27.5 becomes 28.
void SegmentedControl::refresh(size_t index) {
  Segment& segment = segments_[index];
  if (segment.width > 0)
    segment.button->setFixedWidth(static_cast<int>(std::lround(segment.width)));
  if (segment.image) {
    const Size s = segment.image->size();
    const QSize size(static_cast<int>(s.width), static_cast<int>(s.height));
    segment.button->setIconSize(size);
    // Both looks, whatever the segment is now (a colour taken while it was disabled stayed
    // faint once it was enabled). From the control's own palette: told of a new palette first,
    // it is called before its segments have theirs (the light appearance's ink stayed on the
    // dark one).
    segment.button->setIcon(segment.image->control_icon(size, segment.button->devicePixelRatioF(),
                                                        widget()->palette()));
  } else {
    segment.button->setIcon(QIcon());
  }
}

Size SegmentedControl::intrinsic_content_size() const {
  // The hint comes from the layout and so follows the buttons' fixed widths and their number;
  // changes to either invalidate the size.
  const QSize hint = widget()->sizeHint();
  return Size{static_cast<double>(hint.width()), static_cast<double>(hint.height())};
}

}  // namespace platform::appkit
