#pragma once
// A stepper: two small arrow buttons that raise or lower an integer value by its increment
// between a minimum and a maximum (kept there, not wrapped past them), repeating while held
// down when it autorepeats. Each step the user makes sets the value and then calls the action.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/appkit/View.h"

class QToolButton;

namespace platform::appkit {

class Stepper : public View {
 public:
  Stepper();
  static std::shared_ptr<Stepper> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  double min_value() const { return min_; }
  void set_min_value(double value);
  double max_value() const { return max_; }
  void set_max_value(double value);
  double increment() const { return increment_; }
  void set_increment(double value) { increment_ = value; }
  bool autorepeat() const { return autorepeat_; }
  void set_autorepeat(bool repeats);
  bool value_wraps() const { return wraps_; }
  void set_value_wraps(bool wraps) { wraps_ = wraps; }
  // The value, kept between the minimum and the maximum.
  double double_value() const { return value_; }
  void set_double_value(double value);
  int64_t integer_value() const { return static_cast<int64_t>(value_); }
  void set_integer_value(int64_t value) { set_double_value(static_cast<double>(value)); }
  bool is_enabled() const;
  void set_enabled(bool enabled);

  // Called after each step the user makes.
  void set_action(std::function<void()> action) { action_ = std::move(action); }
  // One step up or down as a click on an arrow makes it.
  void step_up() { step(+1); }
  void step_down() { step(-1); }

  Size intrinsic_content_size() const override;
  QToolButton* up_button() const { return up_; }
  QToolButton* down_button() const { return down_; }

 private:
  void step(int direction);
  QToolButton* up_;
  QToolButton* down_;
  double min_ = 0;
  double max_ = 59;
  double increment_ = 1;
  double value_ = 0;
  bool autorepeat_ = true;
  bool wraps_ = false;
  std::function<void()> action_;
};

}  // namespace platform::appkit
