/*
 * Collects layout words into records and turns each record, on the first `resolve_all`, into
 * platform constraints that it keeps. Relation words funnel through `relate`, which sorts the
 * argument into a constant, a calculation string or a second item and stores it through virtual
 * setters, so compound records can widen one value to a pair. Until resolution the setters change
 * fields alone; afterwards `update_constraint` carries constants, and nothing else, to the
 * platform objects. Resolving does not install anything: `activate` or `set_active` must follow
 * it, and they add the constraints to the nearest view that contains both items.
 */
#include "libs/diruzirev/Constraint.h"

#include <cmath>

#include "libs/diruzirev/BaseLayout.h"
#include "libs/diruzirev/Calculator.h"
#include "libs/roridurov/osx/ui/ViewDescription.h"

namespace DiruziRev {

namespace {

// True for the codes that place an edge, centre or baseline. 7 and 8 are width and height, which
// can stand without a second item, and 0 is `none`.
bool is_position(int64_t code) {
  return code >= 1 && code <= 11 && code != 7 && code != 8;
}

// Called when a value is about to reach a platform constraint, not when it is stored. A plain
// record therefore accepts a list as its constant and refuses it at resolution.
double number_or_throw(const pf::Value& v, const char* what) {
  if (!v.is_number())
    throw std::invalid_argument(std::string("Unable to make a layout constraint: the ") + what +
                                " " + inspect(v) + " is not a number");
  return v.as_number();
}

// A divisor as a floating-point number; zero is refused here rather than becoming an infinite
// multiplier.
double checked_divisor(const pf::Value& divisor) {
  // Converting first lets one comparison catch the integer 0 as well as 0.0.
  double d = to_float(divisor);
  if (d == 0.0)
    throw std::invalid_argument("divided_by: cannot divide a multiplier by zero (" +
                                inspect(divisor) + ")");
  return d;
}

// The two values of a pair argument; a shorter list is refused.
pf::Value member(const pf::Value& list, size_t index, const char* operation) {
  // Just the lower bound is checked: values after the second are ignored.
  if (list.as_array().size() < 2)
    throw std::invalid_argument(std::string(operation) + ": a list needs two values, got " +
                                inspect(list));
  return list.as_array()[index];
}

pf::Value pair(pf::Value a, pf::Value b) {
  return pf::Value(pf::Array{std::move(a), std::move(b)});
}

}  // namespace

// ---- Construction -----------------------------------------------------------------------------

Constraint::Constraint(pf::Value target, pf::Value attribute, pf::Value relationship)
    : target_(std::move(target)),
      attribute_(attribute),
      attribute2_(attribute),
      relationship_(std::move(relationship)),
      multiplier_(1),
      constant_(0),
      active_(true) {}

// Records have to be owned by a shared pointer, because the comparison words answer
// `shared_from_this()`. The constructor copies the attribute into both attribute fields, so `left`
// is related to the other item's `left` until a second attribute is given.
std::shared_ptr<Constraint> Constraint::make(pf::Value target, pf::Value attribute,
                                             pf::Value relationship) {
  return std::make_shared<Constraint>(std::move(target), std::move(attribute),
                                      std::move(relationship));
}

// The nil attribute matches no name in the table, so an attribute must be set before a constant is
// stored or the record is resolved; both look it up.
std::shared_ptr<Constraint> Constraint::make_with_relationship(pf::Value target,
                                                               pf::Value relationship) {
  return make(std::move(target), pf::Value(), std::move(relationship));
}

pf::ClassInfo& Constraint::klass() {
  // The static reference makes the definition run once, on the first call. The compound classes
  // pass their parent's `klass()`, which defines the parent before the child.
  static pf::ClassInfo& c = pf::ClassRegistry::define("DiruziRev::Constraint");
  return c;
}

// ---- Vocabulary -------------------------------------------------------------------------------

const Constraint::Table& Constraint::priorities() {
  static const Table t = {{"required", 1000}, {"high", 750}, {"medium", 500}, {"low", 250}};
  return t;
}

// The signs matter: these are the raw values of the platform's relation enumeration, handed on
// unchanged by `make_platform`.
const Constraint::Table& Constraint::relationships() {
  static const Table t = {{"equal", 0}, {"lte", -1}, {"gte", 1}};
  return t;
}

const Constraint::Table& Constraint::attributes() {
  static const Table t = {{"none", 0},   {"left", 1},     {"right", 2},     {"top", 3},
                          {"bottom", 4}, {"leading", 5},  {"trailing", 6},  {"width", 7},
                          {"height", 8}, {"center_x", 9}, {"center_y", 10}, {"baseline", 11}};
  return t;
}

namespace {
template <class Error>
int64_t lookup(const Constraint::Table& table, const pf::Value& v, const char* message) {
  // An integer is taken as a code without being compared with the table, so a priority of 600
  // stays 600 although it has no name. Symbols must match a key exactly; nil, strings and floats
  // such as 750.0 end in the error of the calling lookup.
  if (v.is_integer()) return v.as_integer();
  if (v.is_symbol())
    for (const auto& [key, value] : table)
      if (key == v.as_symbol().name) return value;
  throw Error(std::string(message) + inspect(v));
}
}  // namespace

int64_t Constraint::attribute_lookup(const pf::Value& v) {
  return lookup<InvalidAttributeError>(attributes(), v, "Unsupported attribute ");
}

int64_t Constraint::priority_lookup(const pf::Value& v) {
  return lookup<InvalidPriorityError>(priorities(), v, "Unsupported priority ");
}

int64_t Constraint::relationship_lookup(const pf::Value& v) {
  return lookup<InvalidRelationshipError>(relationships(), v, "Unsupported relationship ");
}

// Unlike the table lookups this one does not refuse unknown values: whatever is neither word comes
// back unchanged, so codes can be passed through.
pf::Value Constraint::orientation_lookup(const pf::Value& v) {
  if (is_sym(v, "horizontal")) return pf::Value(0);
  if (is_sym(v, "vertical")) return pf::Value(1);
  return v;
}

pf::Value Constraint::axis_lookup(const pf::Value& v) {
  if (is_sym(v, "horizontal"))
    throw std::runtime_error("uninitialized constant UILayoutConstraintAxisHorizontal");
  if (is_sym(v, "vertical"))
    throw std::runtime_error("uninitialized constant UILayoutConstraintAxisVertical");
  return v;
}

// Turns a stored target into a view. The order decides: nil and false come back as they are and
// later mean "no second item", a view object stands for itself, and the two reserved words are
// tested before the layout is asked, so an element named `self` or `superview` cannot be reached
// by name.
pf::Value Constraint::view_lookup(BaseLayout& layout, const std::shared_ptr<ak::View>& view,
                                  const pf::Value& target) {
  if (!target.truthy()) return target;
  if (target.is_object() && target.as_object()->is_kind_of(base_view_class())) return target;
  if (is_sym(target, "self")) return view ? pf::Value(view) : pf::Value();
  if (is_sym(target, "superview")) {
    // A view at the top of its tree has no superview, which gives nil here rather than an error.
    auto super = view ? view->superview_ref() : nullptr;
    return super ? pf::Value(super) : pf::Value();
  }
  return layout.get_view(target);
}

// An unknown code reads as `none`, whereas `relationship_reverse` answers nil for one.
pf::Value Constraint::attribute_reverse(int64_t code) {
  for (const auto& [key, value] : attributes())
    if (value == code) return sym(key);
  return sym("none");
}

pf::Value Constraint::relationship_reverse(int64_t code) {
  for (const auto& [key, value] : relationships())
    if (value == code) return sym(key);
  return pf::Value();
}

bool Constraint::is_calculate(const pf::Value& v) {
  return v.is_string();
}

// Whatever is neither one of these nor a string, such as a symbol or a view, is treated by
// `relate` as the second item. Lists and keyed records count as constants for the sake of point
// and size records.
bool Constraint::is_constant(const pf::Value& v) {
  return v.is_number() || v.is_dictionary() || v.is_array();
}

// ---- Relation words ---------------------------------------------------------------------------

Constraint& Constraint::relate(const pf::Value& relationship, bool always, const pf::Value& value,
                               const pf::Value& second_attribute) {
  // `equals` fills in a missing relation but does not replace one: a record made with `gte` stays
  // `gte` after `equals(100)`. `lte` and `gte` pass `always` and do replace it.
  if (always || !relationship_.truthy()) set_relationship(relationship);
  if (is_constant(value)) {
    set_constant(value);
  } else if (is_calculate(value)) {
    // "25%+4" gives the factor 0.25 and the constant 4.0, replacing both stored values. A text
    // without a percent sign sets the multiplier to 0, leaving the constant alone to count. Both
    // setters are virtual, so a point or size record stores (0.25, 0.25) and (4.0, 4.0).
    auto calculator = Calculator::scan(value.as_string());
    set_multiplier(calculator->factor());
    set_constant(pf::Value(calculator->constant()));
  } else {
    // The constant and multiplier are left alone here, so amounts given before the second item
    // still count.
    set_relative_to(value);
    if (second_attribute.truthy()) set_attribute2(second_attribute);
  }
  // One `is` opens the way for a single comparison; the next one needs another `is`.
  compare_flag_ = false;
  return *this;
}

Constraint& Constraint::equals(const pf::Value& value, const pf::Value& second_attribute) {
  return relate(sym("equal"), false, value, second_attribute);
}

Constraint& Constraint::lte(const pf::Value& value, const pf::Value& second_attribute) {
  return relate(sym("lte"), true, value, second_attribute);
}

Constraint& Constraint::gte(const pf::Value& value, const pf::Value& second_attribute) {
  return relate(sym("gte"), true, value, second_attribute);
}

// The flag must be raised after `equals`, because `relate` clears it on its way out.
Constraint& Constraint::is(const pf::Value& value) {
  if (value.truthy()) equals(value);
  compare_flag_ = true;
  return *this;
}

// The answer has two kinds: the record itself after `is`, otherwise a boolean that is true just
// for this very object.
pf::Value Constraint::compare_equal(const pf::Value& value) {
  if (compare_flag_) return pf::Value(equals(value).shared_from_this());
  return pf::Value(value.is_object() && value.as_object().get() == this);
}

// The check comes before `gte`, so a refused comparison leaves the relation and the constant
// untouched.
pf::Value Constraint::compare_at_least(const pf::Value& value) {
  if (!compare_flag_)
    throw pf::NoMethodError::with_message(
        ">=", "undefined method `>=' for " + description() + ":" + object_class().name());
  return pf::Value(gte(value).shared_from_this());
}

pf::Value Constraint::compare_at_most(const pf::Value& value) {
  if (!compare_flag_)
    throw pf::NoMethodError::with_message(
        "<=", "undefined method `<=' for " + description() + ":" + object_class().name());
  return pf::Value(lte(value).shared_from_this());
}

// Replaces a second item set earlier, including the superview that `set_constant` filled in.
// Position records can thus take the constant first and the item afterwards.
Constraint& Constraint::of(const pf::Value& item, const pf::Value& second_attribute) {
  set_relative_to(item);
  if (second_attribute.truthy()) set_attribute2(second_attribute);
  return *this;
}

// ---- Modifier words ---------------------------------------------------------------------------

pf::Value Constraint::set_constant(const pf::Value& value) {
  constant_ = value;
  // The attribute is looked up here already, ahead of resolution, so an unsupported one throws at
  // this point, with the constant already stored. `left` has code 1 and gets the superview;
  // `width` has code 7 and keeps no second item, which makes the constant an absolute size.
  int64_t code = attribute_lookup(attribute_);
  if (is_position(code) && !relative_to_.truthy()) set_relative_to(sym("superview"));
  return update_constraint();
}

// `update_constraint` copies the constant alone, so a multiplier stored after resolution changes
// the field and not the platform constraint already made.
pf::Value Constraint::set_multiplier(const pf::Value& value) {
  multiplier_ = value;
  return update_constraint();
}

// Builds on the stored multiplier instead of replacing it: 0.5 followed by `times(3)` gives 1.5.
Constraint& Constraint::times(const pf::Value& factor) {
  set_multiplier(multiply(multiplier(), factor));
  return *this;
}

// The division is done in floating point, so a multiplier of 1 divided by 4 becomes 0.25. A zero
// divisor throws before `times` runs, leaving the multiplier as it was.
Constraint& Constraint::divided_by(const pf::Value& divisor) {
  return times(pf::Value(1.0 / checked_divisor(divisor)));
}

Constraint& Constraint::plus(const pf::Value& amount) {
  // Before a relation is known the amount stands on the first item's side of the equation, and
  // moving it across flips its sign: `left + 10 = other` is `left = other - 10`. Starting from 0,
  // `plus(10)` stores -10 without a relation and 10 with one. `minus` passes through here too and
  // follows the same rule.
  pf::Value change = relationship_.truthy() ? amount : negate(amount);
  set_constant(add(constant(), change));
  return *this;
}

Constraint& Constraint::minus(const pf::Value& amount) {
  return plus(negate(amount));
}

Constraint& Constraint::priority(const pf::Value& value) {
  if (!value.is_nil()) priority_ = value;
  return *this;
}

Constraint& Constraint::identifier(const pf::Value& value) {
  if (!value.is_nil()) identifier_ = value;
  return *this;
}

// ---- Resolution -------------------------------------------------------------------------------

std::shared_ptr<ak::LayoutConstraint> Constraint::make_platform(
    const pf::Value& first, int64_t attribute, int64_t relation, const pf::Value& second,
    int64_t attribute2, const pf::Value& multiplier, const pf::Value& constant) const {
  auto first_view = first.object_as<ak::View>();
  auto second_view = second.object_as<ak::View>();
  // The first item is required, while a nil or false second item is allowed and makes a constraint
  // on one view. A truthy second item that is no view is refused instead of being dropped
  // silently.
  if (!first_view)
    throw std::invalid_argument("Unable to make a layout constraint: the first item " +
                                inspect(first) + " is not a view");
  if (second.truthy() && !second_view)
    throw std::invalid_argument("Unable to make a layout constraint: the second item " +
                                inspect(second) + " is not a view");
  auto made = ak::LayoutConstraint::make_with_codes(
      first_view, attribute, relation, second_view, attribute2,
      number_or_throw(multiplier, "multiplier"), number_or_throw(constant, "constant"));
  // Priority and identifier are read here and nowhere later, so the words for them have no effect
  // on a platform constraint that already exists. A nil or false priority leaves the platform's
  // own default in place.
  if (priority_.truthy()) made->set_priority(static_cast<double>(priority_lookup(priority_)));
  if (identifier_.truthy()) made->set_identifier(to_s(identifier_));
  return made;
}

const PlatformConstraints& Constraint::resolve_all(BaseLayout& layout,
                                                   const std::shared_ptr<ak::View>& view) {
  // The first successful call fixes the result: later calls ignore their layout and view
  // arguments.
  if (resolved_) return *resolved_;
  pf::Value first = view_lookup(layout, view, target_);
  pf::Value second = view_lookup(layout, view, relative_to_);
  // A nil relationship throws here, so a relation word has to run before resolution. Every lookup
  // precedes the assignment to `resolved_`; after a failure the record still counts as unresolved
  // and can be resolved again.
  int64_t relation = relationship_lookup(relationship_);
  int64_t a1 = attribute_lookup(attribute_);
  int64_t a2 = attribute_lookup(attribute2_);
  resolved_ =
      PlatformConstraints{make_platform(first, a1, relation, second, a2, multiplier_, constant_)};
  return *resolved_;
}

pf::Value Constraint::update_constraint() {
  // A plain record holds exactly one platform constraint, hence the fixed index 0 below.
  if (!resolved_) return pf::Value();
  (*resolved_)[0]->set_constant(number_or_throw(constant(), "constant"));
  return constant();
}

// The flag stored before resolution is a note for whoever reads `active()`; `resolve_all` does not
// act on it.
void Constraint::set_active(const pf::Value& flag) {
  if (!resolved_) {
    active_ = flag;
    return;
  }
  for (const auto& platform : *resolved_) {
    // Both constraints of a compound record relate the same two items, so they go to the same
    // holder, which is cached after the first round.
    auto holder = common_ancestor();
    if (!holder) continue;
    if (flag.truthy())
      holder->add_constraint(platform);
    else
      holder->remove_constraint(platform);
  }
}

Constraint& Constraint::activate() {
  set_active(pf::Value(true));
  return *this;
}

Constraint& Constraint::deactivate() {
  set_active(pf::Value(false));
  return *this;
}

std::shared_ptr<ak::View> Constraint::common_ancestor() {
  if (!resolved_ || resolved_->empty()) return nullptr;
  // Keeping the first answer means a constraint is removed from the view it was added to, even if
  // the views have been moved in between.
  if (common_ancestor_) return common_ancestor_;
  // The first platform constraint is enough, since those of a compound record share their items.
  const auto& platform = resolved_->front();
  auto first = platform->first_item();
  auto second = platform->second_item();
  // With no second item the view holds its own constraint, as for a fixed width.
  std::shared_ptr<ak::View> answer = first;
  if (first && second) {
    answer = nullptr;
    // Climbs from the second item, itself included, and stops at the first view that contains the
    // first item, so the nearest holder wins. For a view tied to its superview that is the
    // superview, at the first step; for two siblings it is their parent, at the second.
    for (ak::View* candidate = second.get(); candidate; candidate = candidate->superview()) {
      if (first->is_descendant_of(*candidate)) {
        answer = std::static_pointer_cast<ak::View>(candidate->shared_from_this());
        break;
      }
    }
    // The items stand in separate trees. Nothing has been cached yet, so the search can succeed
    // later, once both views share an ancestor.
    if (!answer)
      // Views read as their one-line descriptions, as everywhere else they enter a message.
      throw NoCommonAncestorError("No common ancestors between " + RoridUrov::to_s(*first) +
                                  " and " + RoridUrov::to_s(*second));
  }
  common_ancestor_ = answer;
  return answer;
}

// ---- Compound records -------------------------------------------------------------------------

CompoundConstraint::CompoundConstraint(pf::Value target, pf::Value attribute,
                                       pf::Value relationship)
    : Constraint(std::move(target), std::move(attribute), std::move(relationship)) {
  // The base constructor left plain numbers. The modifier words of the derived records write to
  // the elements by index, so both fields must be two-element lists from here on, and the setters
  // keep them so.
  constant_ = pair(0, 0);
  multiplier_ = pair(1, 1);
}

pf::ClassInfo& CompoundConstraint::klass() {
  static pf::ClassInfo& c =
      pf::ClassRegistry::define("DiruziRev::CompoundConstraint", &Constraint::klass());
  return c;
}

pf::Value CompoundConstraint::update_constraint() {
  if (!resolved_) return pf::Value();
  for (size_t i = 0; i < 2 && i < resolved_->size(); ++i)
    (*resolved_)[i]->set_constant(number_or_throw(constant().at(i), "constant"));
  // Answers the two indices, not the constants; `set_constant` on a compound record passes this
  // list on to its caller.
  return pair(0, 1);
}

namespace {

// Resolves a compound record: the items and relation once, then one platform constraint per
// attribute of the pair, each relating the attribute to the same attribute of the second item.
template <class MakeOne>
PlatformConstraints resolve_pair(BaseLayout& layout, const std::shared_ptr<ak::View>& view,
                                 const pf::Value& target, const pf::Value& relative_to,
                                 const pf::Value& relationship, MakeOne make_one) {
  pf::Value first = Constraint::view_lookup(layout, view, target);
  pf::Value second = Constraint::view_lookup(layout, view, relative_to);
  int64_t relation = Constraint::relationship_lookup(relationship);
  // Collected in a local list: if the second constraint is refused, the caller's `resolved_` is
  // still empty and no half-made pair is kept.
  PlatformConstraints made;
  for (size_t i = 0; i < 2; ++i)
    made.push_back(make_one(i, first, relation, second));
  return made;
}

}  // namespace

// ---- Point records ----------------------------------------------------------------------------

std::shared_ptr<PointConstraint> PointConstraint::make(pf::Value target, pf::Value attribute,
                                                       std::optional<pf::Value> relationship) {
  // The optional separates "nothing passed" from an explicit nil. A nil is kept as nil, and a
  // relation word must then fill it in before resolution.
  return std::make_shared<PointConstraint>(std::move(target), std::move(attribute),
                                           relationship ? *relationship : sym("equal"));
}

pf::ClassInfo& PointConstraint::klass() {
  static pf::ClassInfo& c =
      pf::ClassRegistry::define("DiruziRev::PointConstraint", &CompoundConstraint::klass());
  return c;
}

namespace {

// A point value: a list (x, y), a keyed table of "x" and "y" over the defaults, or one value for
// both.
pf::Value point_pair(const pf::Value& value, int fallback, const char* operation) {
  // The result replaces the stored pair and is not merged with it. {"x": 5} as a constant gives
  // (5, 0), even if y held another value before; as a multiplier it gives (5, 1).
  if (value.is_array()) return pair(member(value, 0, operation), member(value, 1, operation));
  if (value.is_dictionary()) {
    const pf::Dictionary& d = value.as_dictionary();
    return pair(d.contains("x") ? d.get("x") : pf::Value(fallback),
                d.contains("y") ? d.get("y") : pf::Value(fallback));
  }
  return pair(value, value);
}

}  // namespace

pf::Value PointConstraint::set_constant(const pf::Value& value) {
  constant_ = point_pair(value, 0, "constant=");
  // No attribute check is made, unlike in the base class: a point record with a constant and no
  // second item is tied to the superview whatever its attributes are.
  if (!relative_to_.truthy()) set_relative_to(sym("superview"));
  return update_constraint();
}

pf::Value PointConstraint::set_multiplier(const pf::Value& value) {
  multiplier_ = point_pair(value, 1, "multiplier=");
  return update_constraint();
}

// Shared body of `plus` and `minus`. `adds` says whether a key points in the positive direction,
// and the amount is added when `adds` and `subtract` differ. `plus` with {"left": 10} has both
// false and adds -10 to x; `minus` with the same table adds 10. The relation plays no part in the
// sign here.
Constraint& PointConstraint::shift(const pf::Value& amount, bool subtract) {
  pf::Array& c = constant_.mutable_array();
  auto change = [&](size_t i, const pf::Value& by, bool adds) {
    c[i] = add(c[i], adds != subtract ? by : negate(by));
  };
  if (amount.is_array()) {
    // Both values are read before either changes, so a list that is too short leaves the constant
    // untouched.
    pf::Value x = member(amount, 0, "plus"), y = member(amount, 1, "plus");
    change(0, x, true);
    change(1, y, true);
  } else if (amount.is_dictionary()) {
    const pf::Dictionary& d = amount.as_dictionary();
    // One key per axis counts: `x` hides `right`, which hides `left`, and they are not summed. An
    // axis with no key keeps its value.
    if (d.contains("x")) {
      change(0, d.get("x"), true);
    } else if (d.contains("right")) {
      change(0, d.get("right"), true);
    } else if (d.contains("left")) {
      change(0, d.get("left"), false);
    }
    // The vertical keys rank the same way: `y`, then `up`, then `down`.
    if (d.contains("y")) {
      change(1, d.get("y"), true);
    } else if (d.contains("up")) {
      change(1, d.get("up"), true);
    } else if (d.contains("down")) {
      change(1, d.get("down"), false);
    }
  } else {
    change(0, amount, true);
    change(1, amount, true);
  }
  // The lists were edited in place, bypassing `set_constant`, so a resolved record has to be
  // updated explicitly.
  update_constraint();
  return *this;
}

Constraint& PointConstraint::plus(const pf::Value& amount) {
  return shift(amount, false);
}

Constraint& PointConstraint::minus(const pf::Value& amount) {
  return shift(amount, true);
}

Constraint& PointConstraint::times(const pf::Value& factor) {
  pf::Array& m = multiplier_.mutable_array();
  if (factor.is_array()) {
    // Reading both factors first keeps a short list from scaling x alone.
    pf::Value x = member(factor, 0, "times"), y = member(factor, 1, "times");
    m[0] = multiply(m[0], x);
    m[1] = multiply(m[1], y);
  } else if (factor.is_dictionary()) {
    const pf::Dictionary& d = factor.as_dictionary();
    if (d.contains("x")) m[0] = multiply(m[0], d.get("x"));
    if (d.contains("y")) m[1] = multiply(m[1], d.get("y"));
  } else {
    m[0] = multiply(m[0], factor);
    m[1] = multiply(m[1], factor);
  }
  update_constraint();
  return *this;
}

Constraint& PointConstraint::divided_by(const pf::Value& divisor) {
  // Every divisor is checked before any factor changes.
  std::optional<double> dx, dy;
  // An empty optional means that the axis has no divisor and its factor stays as it is. With the
  // list (2, 0) the second check throws while both factors are still unchanged.
  if (divisor.is_array()) {
    dx = checked_divisor(member(divisor, 0, "divided_by"));
    dy = checked_divisor(member(divisor, 1, "divided_by"));
  } else if (divisor.is_dictionary()) {
    const pf::Dictionary& d = divisor.as_dictionary();
    if (d.contains("x")) dx = checked_divisor(d.get("x"));
    if (d.contains("y")) dy = checked_divisor(d.get("y"));
  } else {
    dx = dy = checked_divisor(divisor);
  }
  pf::Array& m = multiplier_.mutable_array();
  // The conversion prevents integer division: a factor of 1 divided by 4 becomes 0.25. An axis
  // without a divisor also keeps its integer type.
  if (dx) m[0] = pf::Value(to_float(m[0]) / *dx);
  if (dy) m[1] = pf::Value(to_float(m[1]) / *dy);
  update_constraint();
  return *this;
}

const PlatformConstraints& PointConstraint::resolve_all(BaseLayout& layout,
                                                        const std::shared_ptr<ak::View>& view) {
  if (resolved_) return *resolved_;
  resolved_ = resolve_pair(
      layout, view, target_, relative_to_, relationship_,
      [&](size_t i, const pf::Value& first, int64_t relation, const pf::Value& second) {
        // The same code serves both items, so `attribute2_` is not read for points. `attribute_`
        // must hold a list of two names by now, for example (`left`, `top`); index 0 goes with the
        // x values and index 1 with the y values.
        int64_t a = attribute_lookup(attribute_.at(i));
        return make_platform(first, a, relation, second, a, multiplier_.at(i), constant_.at(i));
      });
  return *resolved_;
}

// ---- Size records -----------------------------------------------------------------------------

SizeConstraint::SizeConstraint(pf::Value target, pf::Value attribute, pf::Value relationship)
    : CompoundConstraint(std::move(target), std::move(attribute), std::move(relationship)) {
  // Whatever attribute was passed in is replaced. The fields are written directly because the
  // setters of this class throw.
  attribute_ = pair(sym("width"), sym("height"));
  attribute2_ = pair(sym("width"), sym("height"));
}

std::shared_ptr<SizeConstraint> SizeConstraint::make(pf::Value target, pf::Value attribute,
                                                     std::optional<pf::Value> relationship) {
  return std::make_shared<SizeConstraint>(std::move(target), std::move(attribute),
                                          relationship ? *relationship : sym("equal"));
}

pf::ClassInfo& SizeConstraint::klass() {
  static pf::ClassInfo& c =
      pf::ClassRegistry::define("DiruziRev::SizeConstraint", &CompoundConstraint::klass());
  return c;
}

void SizeConstraint::set_attribute(pf::Value) {
  throw pf::NoMethodError::with_message(
      "attribute=",
      "undefined method `attribute=' for " + description() + ":" + object_class().name());
}

// `relate` and `of` come here when a size record is given a second attribute. They store the
// second item first, so it remains set when the error leaves.
void SizeConstraint::set_attribute2(pf::Value) {
  throw pf::NoMethodError::with_message(
      "attribute2=",
      "undefined method `attribute2=' for " + description() + ":" + object_class().name());
}

namespace {

// The width and height values of a size argument: a list, a keyed table ("w" before "width",
// "h" before "height"; a side without a key has no value), or one value for both.
std::pair<std::optional<pf::Value>, std::optional<pf::Value>> sides(const pf::Value& value,
                                                                    const char* operation) {
  // An absent side differs from a side holding nil: the modifier words skip an absent one, while
  // `size_pair` fills it with the fallback.
  if (value.is_array()) return {member(value, 0, operation), member(value, 1, operation)};
  if (value.is_dictionary()) {
    const pf::Dictionary& d = value.as_dictionary();
    std::optional<pf::Value> w, h;
    if (d.contains("w")) {
      w = d.get("w");
    } else if (d.contains("width")) {
      w = d.get("width");
    }
    if (d.contains("h")) {
      h = d.get("h");
    } else if (d.contains("height")) {
      h = d.get("height");
    }
    return {w, h};
  }
  return {value, value};
}

// {"h": 2} becomes (0, 2) as a constant and (1, 2) as a multiplier, so the side left out has no
// effect on the equation.
pf::Value size_pair(const pf::Value& value, int fallback, const char* operation) {
  auto [w, h] = sides(value, operation);
  return pair(w ? *w : pf::Value(fallback), h ? *h : pf::Value(fallback));
}

}  // namespace

// No superview is filled in, unlike for points: (100, 50) without a second item is an absolute
// size.
pf::Value SizeConstraint::set_constant(const pf::Value& value) {
  constant_ = size_pair(value, 0, "constant=");
  return update_constraint();
}

pf::Value SizeConstraint::set_multiplier(const pf::Value& value) {
  multiplier_ = size_pair(value, 1, "multiplier=");
  return update_constraint();
}

// The amount keeps its sign whether or not a relation is set, which differs from the base class. A
// table with `w` alone leaves the height constant unchanged.
Constraint& SizeConstraint::plus(const pf::Value& amount) {
  auto [w, h] = sides(amount, "plus");
  pf::Array& c = constant_.mutable_array();
  if (w) c[0] = add(c[0], *w);
  if (h) c[1] = add(c[1], *h);
  update_constraint();
  return *this;
}

Constraint& SizeConstraint::minus(const pf::Value& amount) {
  auto [w, h] = sides(amount, "minus");
  pf::Array& c = constant_.mutable_array();
  // Negated here rather than by calling `plus`, because the sides have already been taken apart
  // and an absent one must stay absent.
  if (w) c[0] = add(c[0], negate(*w));
  if (h) c[1] = add(c[1], negate(*h));
  update_constraint();
  return *this;
}

Constraint& SizeConstraint::times(const pf::Value& factor) {
  auto [w, h] = sides(factor, "times");
  pf::Array& m = multiplier_.mutable_array();
  if (w) m[0] = multiply(m[0], *w);
  if (h) m[1] = multiply(m[1], *h);
  update_constraint();
  return *this;
}

Constraint& SizeConstraint::divided_by(const pf::Value& divisor) {
  auto [w, h] = sides(divisor, "divided_by");
  // Both divisors are converted and checked before a multiplier changes. (2, 4) turns the initial
  // (1, 1) into (0.5, 0.25); (2, 0) throws and leaves (1, 1).
  std::optional<double> dw, dh;
  if (w) dw = checked_divisor(*w);
  if (h) dh = checked_divisor(*h);
  pf::Array& m = multiplier_.mutable_array();
  if (dw) m[0] = pf::Value(to_float(m[0]) / *dw);
  if (dh) m[1] = pf::Value(to_float(m[1]) / *dh);
  update_constraint();
  return *this;
}

const PlatformConstraints& SizeConstraint::resolve_all(BaseLayout& layout,
                                                       const std::shared_ptr<ak::View>& view) {
  if (resolved_) return *resolved_;
  resolved_ = resolve_pair(
      layout, view, target_, relative_to_, relationship_,
      [&](size_t i, const pf::Value& first, int64_t relation, const pf::Value& second) {
        // The attribute comes from the index, not from the fields, and must match the order of the
        // pairs: 0 for width, 1 for height. The width is thus related to the other item's width,
        // and the height to its height.
        int64_t a = attribute_lookup(sym(i == 0 ? "width" : "height"));
        return make_platform(first, a, relation, second, a, multiplier_.at(i), constant_.at(i));
      });
  return *resolved_;
}

}  // namespace DiruziRev
