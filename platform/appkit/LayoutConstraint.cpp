/*
 * Builds and checks layout constraints, describes them for messages, and passes later changes on
 * to the layout engine. Construction goes through make_with_codes, which refuses bad input by
 * throwing, so a finished constraint holds a valid first attribute, relation and finite numbers. A
 * new constraint is inert until a view holds it; set_active finds that view. Once it is installed,
 * a new constant takes the engine's short path, while a new priority is reported to the holding
 * view as a changed layout input.
 */
#include "platform/appkit/LayoutConstraint.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "platform/appkit/LayoutEngine.h"
#include "platform/appkit/View.h"

namespace platform::appkit {

namespace {

// What an attribute measures. Width and height share Size because either may be related to the
// other, whereas locations must stay on one axis.
enum class Axis { Horizontal, Vertical, Size };

// The default takes top, bottom, centerY and baseline. It also takes NotAnAttribute, but
// make_with_codes has refused that code before its results count.
Axis axis_of(LayoutAttribute a) {
  switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::CenterX:
      return Axis::Horizontal;
    case LayoutAttribute::Width:
    case LayoutAttribute::Height:
      return Axis::Size;
    default:
      return Axis::Vertical;
  }
}

bool is_directional(LayoutAttribute a) {
  return a == LayoutAttribute::Leading || a == LayoutAttribute::Trailing;
}
bool is_absolute_horizontal(LayoutAttribute a) {
  return a == LayoutAttribute::Left || a == LayoutAttribute::Right;
}

// An item that has been destroyed reads as "nil", since callers pass the result of locking a weak
// pointer.
std::string item_text(const std::shared_ptr<View>& v) {
  if (!v) return "nil";
  std::ostringstream os;
  os << v->object_class().name() << ':' << static_cast<const void*>(v.get());
  if (!v->identifier().empty()) os << '(' << v->identifier() << ')';
  return os.str();
}

}  // namespace

const char* attribute_name(LayoutAttribute a) {
  switch (a) {
    case LayoutAttribute::NotAnAttribute:
      return "notAnAttribute";
    case LayoutAttribute::Left:
      return "left";
    case LayoutAttribute::Right:
      return "right";
    case LayoutAttribute::Top:
      return "top";
    case LayoutAttribute::Bottom:
      return "bottom";
    case LayoutAttribute::Leading:
      return "leading";
    case LayoutAttribute::Trailing:
      return "trailing";
    case LayoutAttribute::Width:
      return "width";
    case LayoutAttribute::Height:
      return "height";
    case LayoutAttribute::CenterX:
      return "centerX";
    case LayoutAttribute::CenterY:
      return "centerY";
    case LayoutAttribute::Baseline:
      return "baseline";
  }
  return "?";
}

// Goes through the integer form so that both ways of making a constraint run the same checks.
std::shared_ptr<LayoutConstraint> LayoutConstraint::make(const std::shared_ptr<View>& first,
                                                         LayoutAttribute attribute,
                                                         LayoutRelation relation,
                                                         const std::shared_ptr<View>& second,
                                                         LayoutAttribute attribute2,
                                                         double multiplier, double constant) {
  return make_with_codes(first, static_cast<int>(attribute), static_cast<int>(relation), second,
                         static_cast<int>(attribute2), multiplier, constant);
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::make_with_codes(
    const std::shared_ptr<View>& first, int64_t attribute, int64_t relation,
    const std::shared_ptr<View>& second, int64_t attribute2, double multiplier, double constant) {
  // Throws, so the code after each check can rely on what was checked.
  auto refuse = [](const std::string& why) {
    throw std::invalid_argument("Unable to make a layout constraint: " + why);
  };
  if (!first) refuse("the first item is nil");
  // Starts at 1: NotAnAttribute (0) is no use as a first attribute.
  if (attribute < 1 || attribute > 11) refuse("unknown attribute " + std::to_string(attribute));
  if (relation < -1 || relation > 1) refuse("unknown relation " + std::to_string(relation));
  if (!std::isfinite(multiplier) || !std::isfinite(constant))
    refuse("the multiplier and the constant must be finite numbers");
  auto a1 = static_cast<LayoutAttribute>(attribute);
  auto a2 = a1;
  if (second) {
    if (attribute2 < 1 || attribute2 > 11)
      refuse("unknown second attribute " + std::to_string(attribute2));
    a2 = static_cast<LayoutAttribute>(attribute2);
  } else if (attribute2 >= 0 && attribute2 <= 11) {
    a2 = static_cast<LayoutAttribute>(attribute2);
  }
  Axis axis = axis_of(a1);
  // Sizes may stand alone, so width == 100 passes. A left edge with no second item is refused, and
  // so is left == 0 * other.right + 20, which would come to the same thing.
  if (axis != Axis::Size && (!second || multiplier == 0))
    refuse(
        "a multiplier of 0 or a nil second item together with a location for the first "
        "attribute makes a location equal to a constant; locations must be given in pairs");
  if (second) {
    Axis axis2 = axis_of(a2);
    // Width with height passes, as does centerX with leading; left with top, or left with width,
    // does not.
    if ((axis == Axis::Size) != (axis2 == Axis::Size) || (axis != Axis::Size && axis != axis2))
      refuse(std::string("invalid pairing of the attributes ") + attribute_name(a1) + " and " +
             attribute_name(a2));
    // Only the edges clash here: centerX is neither directional nor absolute, so it pairs with
    // both kinds.
    if ((is_directional(a1) && is_absolute_horizontal(a2)) ||
        (is_absolute_horizontal(a1) && is_directional(a2)))
      refuse(std::string("leading and trailing cannot be related to left and right (") +
             attribute_name(a1) + ", " + attribute_name(a2) + ")");
  }
  // The constructor is private, which std::make_shared cannot reach.
  auto c = std::shared_ptr<LayoutConstraint>(new LayoutConstraint());
  c->first_ = first;
  c->second_ = second;
  c->attribute_ = a1;
  c->attribute2_ = second ? a2 : LayoutAttribute::NotAnAttribute;
  c->relation_ = static_cast<LayoutRelation>(relation);
  c->multiplier_ = multiplier;
  c->constant_ = constant;
  // The layout engine keys its installed constraints by this number.
  c->serial_ = detail::next_serial();
  return c;
}

pf::ClassInfo& LayoutConstraint::klass() {
  static pf::ClassInfo& c =
      pf::ClassRegistry::define("NSLayoutConstraint", &PlatformObject::klass());
  return c;
}

// Reads like "<NSLayoutConstraint: 0x... A.left == 2*B.right - 8 (priority 750)>", with class,
// address and identifier for each item. A multiplier of 1, a zero constant beside a second item
// and the required priority are left out.
std::string LayoutConstraint::description() const {
  std::ostringstream os;
  os << "<NSLayoutConstraint: " << static_cast<const void*>(this) << ' ';
  if (!identifier_.empty()) os << '\'' << identifier_ << "' ";
  os << item_text(first_item()) << '.' << attribute_name(attribute_) << ' '
     << (relation_ == LayoutRelation::Equal
             ? "=="
             : (relation_ == LayoutRelation::LessThanOrEqual ? "<=" : ">="))
     << ' ';
  auto second = second_item();
  if (second) {
    if (multiplier_ != 1) os << multiplier_ << '*';
    os << item_text(second) << '.' << attribute_name(attribute2_);
    // The sign is written apart from the number, so -8 shows as " - 8" and not " + -8".
    if (constant_ != 0) os << (constant_ < 0 ? " - " : " + ") << std::fabs(constant_);
  } else {
    os << constant_;
  }
  if (priority_ != layout_priority::required) os << " (priority " << priority_ << ')';
  os << '>';
  return os.str();
}

void LayoutConstraint::set_constant(double constant) {
  if (!std::isfinite(constant))
    throw std::invalid_argument("a layout constraint's constant must be a finite number");
  // An unchanged value costs no layout pass. The comparison is meaningful because NaN was refused
  // above.
  if (constant == constant_) return;
  constant_ = constant;
  // Only the constant differs, so the engine can adjust its solver constraint in place.
  if (auto holder = installed_on()) holder->engine().constant_changed(*this);
}

void LayoutConstraint::set_priority(LayoutPriority priority) {
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(priority >= 0 && priority <= layout_priority::required))
    throw std::invalid_argument("a layout priority must lie between 0 and 1000");
  if (priority == priority_) return;
  priority_ = priority;
  // Strength is fixed when the engine makes its solver constraint, so this takes the full path;
  // constant_changed would not notice a new priority.
  if (auto holder = installed_on()) holder->layout_inputs_changed();
}

// Deactivating a constraint that no view holds does nothing.
void LayoutConstraint::set_active(bool active) {
  if (!active) {
    // The shared pointer made for the call keeps this constraint alive even if the holder had the
    // last reference.
    if (auto holder = installed_on())
      holder->remove_constraint(std::static_pointer_cast<LayoutConstraint>(shared_from_this()));
    return;
  }
  auto first = first_item();
  auto second = second_item();
  View* ancestor = View::nearest_common_ancestor(first.get(), second.get());
  if (!ancestor)
    throw std::invalid_argument("Unable to activate " + description() +
                                ": its items have no common ancestor");
  ancestor->add_constraint(std::static_pointer_cast<LayoutConstraint>(shared_from_this()));
}

}  // namespace platform::appkit
