#pragma once
// A layout constraint between two views: `first.attribute  relation  multiplier *
// second.attribute2 + constant`, or `first.attribute relation constant` without a second item.
// The items, attributes, relation and multiplier are fixed when the constraint is made; the
// constant, priority and identifier may change afterwards. A constraint takes part in layout
// once it is installed on a view that contains both of its items (View::add_constraint, or
// `set_active(true)`, which installs it on their nearest common ancestor).

#include <memory>
#include <string>

#include "platform/appkit/Messaging.h"

namespace platform::appkit {

class View;

// The platform's attribute codes.
enum class LayoutAttribute : int {
  NotAnAttribute = 0,
  Left = 1,
  Right = 2,
  Top = 3,
  Bottom = 4,
  Leading = 5,
  Trailing = 6,
  Width = 7,
  Height = 8,
  CenterX = 9,
  CenterY = 10,
  Baseline = 11,
};

// The platform's relation codes.
enum class LayoutRelation : int { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

enum class LayoutConstraintOrientation : int { Horizontal = 0, Vertical = 1 };

// Priorities run from just above 0 to 1000 (required). An optional constraint of priority p
// weighs 10^(p/125) per point of error, so that each step of 125 counts ten times as much.
using LayoutPriority = double;
namespace layout_priority {
inline constexpr LayoutPriority required = 1000;
inline constexpr LayoutPriority default_high = 750;
inline constexpr LayoutPriority window_size_stay_put = 500;
inline constexpr LayoutPriority default_low = 250;
inline constexpr LayoutPriority fitting_size_compression = 50;
}  // namespace layout_priority

const char* attribute_name(LayoutAttribute a);

class LayoutConstraint : public PlatformObject {
 public:
  // std::invalid_argument for what the platform refuses: no first item, an unknown attribute or
  // relation code, a location (an edge or centre) related to a constant alone (no second item or
  // a multiplier of 0), a pairing of attributes across axes or between a location and a size,
  // leading/trailing paired with left/right, or a multiplier or constant that is not finite.
  static std::shared_ptr<LayoutConstraint> make(const std::shared_ptr<View>& first,
                                                LayoutAttribute attribute, LayoutRelation relation,
                                                const std::shared_ptr<View>& second,
                                                LayoutAttribute attribute2, double multiplier,
                                                double constant);
  // The same with the platform's integer codes, checked.
  static std::shared_ptr<LayoutConstraint> make_with_codes(const std::shared_ptr<View>& first,
                                                           int64_t attribute, int64_t relation,
                                                           const std::shared_ptr<View>& second,
                                                           int64_t attribute2, double multiplier,
                                                           double constant);

  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override;

  // Items are held weakly: a constraint does not keep its views alive.
  std::shared_ptr<View> first_item() const { return first_.lock(); }
  std::shared_ptr<View> second_item() const { return second_.lock(); }
  LayoutAttribute first_attribute() const { return attribute_; }
  LayoutAttribute second_attribute() const { return attribute2_; }
  LayoutRelation relation() const { return relation_; }
  double multiplier() const { return multiplier_; }

  double constant() const { return constant_; }
  // Re-solves the installed constraint once per event-loop pass. std::invalid_argument when not
  // finite.
  void set_constant(double constant);
  LayoutPriority priority() const { return priority_; }
  // std::invalid_argument outside 0...1000. A priority of 0 keeps the constraint out of layout.
  void set_priority(LayoutPriority priority);
  const std::string& identifier() const { return identifier_; }
  void set_identifier(std::string identifier) { identifier_ = std::move(identifier); }

  // The view that holds the constraint, or null.
  std::shared_ptr<View> installed_on() const { return installed_on_.lock(); }
  bool is_active() const { return installed_on() != nullptr; }
  // Installs on (or removes from) the items' nearest common ancestor; std::invalid_argument
  // when the items share none.
  void set_active(bool active);

  uint64_t serial() const { return serial_; }

 private:
  friend class View;
  LayoutConstraint() = default;

  std::weak_ptr<View> first_;
  std::weak_ptr<View> second_;
  LayoutAttribute attribute_ = LayoutAttribute::NotAnAttribute;
  LayoutAttribute attribute2_ = LayoutAttribute::NotAnAttribute;
  LayoutRelation relation_ = LayoutRelation::Equal;
  double multiplier_ = 1;
  double constant_ = 0;
  LayoutPriority priority_ = layout_priority::required;
  std::string identifier_;
  std::weak_ptr<View> installed_on_;
  uint64_t serial_ = 0;
};

}  // namespace platform::appkit
