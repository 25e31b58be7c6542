/*
 * Turns clicks on two stacked arrow buttons into bounded changes of one number. Clicks and steps
 * made by code meet in `step`, which works out the next value, stores it through
 * `set_double_value` and then runs the action. Setting the value or a limit directly does not run
 * the action.
 */
#include "platform/appkit/Stepper.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <exception>

#include "platform/foundation/Log.h"

namespace platform::appkit {

namespace {
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 80;
}  // namespace

Stepper::Stepper()
    : View(new QWidget), up_(new QToolButton(widget())), down_(new QToolButton(widget())) {
  auto* column = new QVBoxLayout(widget());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (auto* b : {up_, down_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeatDelay(kRepeatDelayMs);
    b->setAutoRepeatInterval(kRepeatIntervalMs);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(b);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  // While a button is held, each repeat emits `clicked` again, so `step` and the action run once
  // per repeat.
  set_autorepeat(true);
  QObject::connect(up_, &QToolButton::clicked, [this] { step(+1); });
  QObject::connect(down_, &QToolButton::clicked, [this] { step(-1); });
}

std::shared_ptr<Stepper> Stepper::make(const Rect& frame) {
  auto s = std::make_shared<Stepper>();
  s->set_frame(frame);
  return s;
}

pf::ClassInfo& Stepper::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSStepper", &View::klass());
  return c;
}

void Stepper::set_min_value(double value) {
  min_ = value;
  value_ = std::max(value_, min_);
}

void Stepper::set_max_value(double value) {
  max_ = value;
  value_ = std::min(value_, max_);
}

void Stepper::set_autorepeat(bool repeats) {
  autorepeat_ = repeats;
  up_->setAutoRepeat(repeats);
  down_->setAutoRepeat(repeats);
}

void Stepper::set_double_value(double value) {
  // `std::clamp` needs ordered bounds; with a maximum below the minimum, the value becomes the
  // minimum.
  value_ = std::clamp(value, min_, std::max(min_, max_));
}

bool Stepper::is_enabled() const {
  return widget()->isEnabled();
}

void Stepper::set_enabled(bool enabled) {
  widget()->setEnabled(enabled);
}

void Stepper::step(int direction) {
  double next = value_ + direction * increment_;
  if (wraps_) {
    // With limits 0 and 59 and increment 1, 59 goes up to 60 and becomes 0, and 0 goes down to -1
    // and becomes 59. An overshoot is dropped, not carried over.
    if (next > max_) next = min_;
    if (next < min_) next = max_;
  }
  set_double_value(next);
  if (!action_) return;
  // Qt does not support exceptions thrown out of a slot, so they are logged here; the new value
  // stays.
  try {
    action_();
  } catch (const std::exception& e) {
    pf::Logger("appkit", "Stepper").error(std::string("A stepper's action failed: ") + e.what());
  }
}

Size Stepper::intrinsic_content_size() const {
  return Size{19, 27};
}

}  // namespace platform::appkit
