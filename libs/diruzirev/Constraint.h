#pragma once
// Constraint records: one constraint as a `constraints` block describes it (which view and
// attribute, by which relation, to which second item and attribute, with which multiplier,
// constant, priority and identifier), and, once the tree stands, the platform constraint(s) it
// resolves into. Point records (a centre or a corner) and size records (width and height) hold
// pairs and resolve into two platform constraints.
//
// Values are kept as given (integers stay integers until arithmetic with a float); names are
// looked up only at resolution. Every word answers the record, so words chain.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "libs/diruzirev/DiruziRev.h"
#include "platform/appkit/LayoutConstraint.h"

namespace DiruziRev {

class BaseLayout;

using PlatformConstraints = std::vector<std::shared_ptr<ak::LayoutConstraint>>;

class Constraint : public pf::Object {
 public:
  // The record for `target`'s `attribute` (nil when left out) with a relationship (nil: none
  // yet). Nothing is looked up or checked here.
  Constraint(pf::Value target, pf::Value attribute, pf::Value relationship);
  static std::shared_ptr<Constraint> make(pf::Value target, pf::Value attribute,
                                          pf::Value relationship);
  // The two-argument form: a target and a relationship, no attribute.
  static std::shared_ptr<Constraint> make_with_relationship(pf::Value target,
                                                            pf::Value relationship);
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // ---- Fields ----
  const pf::Value& target() const { return target_; }
  void set_target(pf::Value v) { target_ = std::move(v); }
  const pf::Value& attribute() const { return attribute_; }
  virtual void set_attribute(pf::Value v) { attribute_ = std::move(v); }
  const pf::Value& attribute2() const { return attribute2_; }
  virtual void set_attribute2(pf::Value v) { attribute2_ = std::move(v); }
  const pf::Value& relative_to() const { return relative_to_; }
  void set_relative_to(pf::Value v) { relative_to_ = std::move(v); }
  const pf::Value& relationship() const { return relationship_; }
  void set_relationship(pf::Value v) { relationship_ = std::move(v); }
  const pf::Value& multiplier() const { return multiplier_; }
  const pf::Value& constant() const { return constant_; }
  bool compare_flag() const { return compare_flag_; }
  const std::optional<PlatformConstraints>& resolved() const { return resolved_; }

  // Stores the constant (a position attribute without a second item gets the superview) and
  // carries it to a resolved platform constraint; answers what `update_constraint` answers.
  virtual pf::Value set_constant(const pf::Value& value);
  virtual pf::Value set_multiplier(const pf::Value& value);

  // ---- Relation words ----
  Constraint& equals(const pf::Value& value, const pf::Value& attribute2 = {});
  Constraint& lte(const pf::Value& value, const pf::Value& attribute2 = {});
  Constraint& gte(const pf::Value& value, const pf::Value& attribute2 = {});
  Constraint& is(const pf::Value& value = {});
  // `==`, `>=` and `<=`: relation words after `is`; otherwise `==` compares identities and the
  // others are missing operations.
  pf::Value compare_equal(const pf::Value& value);
  pf::Value compare_at_least(const pf::Value& value);
  pf::Value compare_at_most(const pf::Value& value);
  Constraint& of(const pf::Value& item, const pf::Value& attribute2 = {});

  // ---- Modifier words ----
  virtual Constraint& times(const pf::Value& factor);
  // std::invalid_argument for a zero divisor: an infinite multiplier never reaches the layout.
  virtual Constraint& divided_by(const pf::Value& divisor);
  virtual Constraint& plus(const pf::Value& amount);
  virtual Constraint& minus(const pf::Value& amount);
  const pf::Value& priority() const { return priority_; }
  // Stores a value that is not nil (false is stored and counts as no priority).
  Constraint& priority(const pf::Value& value);
  void set_priority(pf::Value v) { priority_ = std::move(v); }
  const pf::Value& identifier() const { return identifier_; }
  Constraint& identifier(const pf::Value& value);
  Constraint& identified_by(const pf::Value& value) { return identifier(value); }
  void set_identifier(pf::Value v) { identifier_ = std::move(v); }

  // ---- Resolution and activation ----
  // Copies the constant into the resolved platform constraint; nil before resolution.
  virtual pf::Value update_constraint();
  // Makes the platform constraint(s) once and keeps them.
  virtual const PlatformConstraints& resolve_all(BaseLayout& layout,
                                                 const std::shared_ptr<ak::View>& view);
  const pf::Value& active() const { return active_; }
  // Before resolution: records the flag. After: installs (or removes) the platform constraints
  // on the receiving view, leaving the field as it was.
  void set_active(const pf::Value& flag);
  Constraint& activate();
  Constraint& deactivate();
  // The view that receives the platform constraints (null before resolution).
  std::shared_ptr<ak::View> common_ancestor();

  // ---- Vocabulary ----
  using Table = std::vector<std::pair<std::string, int64_t>>;
  static const Table& priorities();
  static const Table& relationships();
  static const Table& attributes();
  static int64_t attribute_lookup(const pf::Value& v);
  static int64_t priority_lookup(const pf::Value& v);
  static int64_t relationship_lookup(const pf::Value& v);
  static pf::Value orientation_lookup(const pf::Value& v);
  // The axis names belong to another platform: `horizontal` and `vertical` fail here.
  static pf::Value axis_lookup(const pf::Value& v);
  static pf::Value view_lookup(BaseLayout& layout, const std::shared_ptr<ak::View>& view,
                               const pf::Value& target);
  static pf::Value attribute_reverse(int64_t code);
  static pf::Value relationship_reverse(int64_t code);
  static bool is_calculate(const pf::Value& v);
  static bool is_constant(const pf::Value& v);

 protected:
  // The platform constraint for resolved items and codes; the platform's refusals pass.
  std::shared_ptr<ak::LayoutConstraint> make_platform(const pf::Value& first, int64_t attribute,
                                                      int64_t relation, const pf::Value& second,
                                                      int64_t attribute2,
                                                      const pf::Value& multiplier,
                                                      const pf::Value& constant) const;
  Constraint& relate(const pf::Value& relationship, bool always, const pf::Value& value,
                     const pf::Value& attribute2);

  pf::Value target_;
  pf::Value attribute_;
  pf::Value attribute2_;
  pf::Value relative_to_;
  pf::Value relationship_;
  pf::Value multiplier_;
  pf::Value constant_;
  pf::Value priority_;
  pf::Value identifier_;
  bool compare_flag_ = false;
  pf::Value active_;
  std::optional<PlatformConstraints> resolved_;
  std::shared_ptr<ak::View> common_ancestor_;
};

// A record whose constant and multiplier are pairs (index 0 horizontal or width, 1 vertical or
// height), resolved into two platform constraints.
class CompoundConstraint : public Constraint {
 public:
  CompoundConstraint(pf::Value target, pf::Value attribute, pf::Value relationship);
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  // Copies each constant of the pair into the platform constraint of its index.
  pf::Value update_constraint() override;
};

// A centre or a corner: two position attributes at once.
class PointConstraint : public CompoundConstraint {
 public:
  using CompoundConstraint::CompoundConstraint;
  // The relationship defaults to `equal` when none is passed at all.
  static std::shared_ptr<PointConstraint> make(pf::Value target, pf::Value attribute = {},
                                               std::optional<pf::Value> relationship = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  pf::Value set_constant(const pf::Value& value) override;
  pf::Value set_multiplier(const pf::Value& value) override;
  Constraint& plus(const pf::Value& amount) override;
  Constraint& minus(const pf::Value& amount) override;
  Constraint& times(const pf::Value& factor) override;
  Constraint& divided_by(const pf::Value& divisor) override;
  const PlatformConstraints& resolve_all(BaseLayout& layout,
                                         const std::shared_ptr<ak::View>& view) override;

 private:
  Constraint& shift(const pf::Value& amount, bool subtract);
};

// Width and height together.
class SizeConstraint : public CompoundConstraint {
 public:
  SizeConstraint(pf::Value target, pf::Value attribute, pf::Value relationship);
  static std::shared_ptr<SizeConstraint> make(pf::Value target, pf::Value attribute = {},
                                              std::optional<pf::Value> relationship = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // The attributes are always width and height: changing them is a missing operation.
  void set_attribute(pf::Value v) override;
  void set_attribute2(pf::Value v) override;
  pf::Value set_constant(const pf::Value& value) override;
  pf::Value set_multiplier(const pf::Value& value) override;
  Constraint& plus(const pf::Value& amount) override;
  Constraint& minus(const pf::Value& amount) override;
  Constraint& times(const pf::Value& factor) override;
  Constraint& divided_by(const pf::Value& divisor) override;
  const PlatformConstraints& resolve_all(BaseLayout& layout,
                                         const std::shared_ptr<ak::View>& view) override;
};

}  // namespace DiruziRev
