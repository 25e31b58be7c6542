#pragma once
// An incremental linear constraint solver: the Cassowary algorithm (Badros, Borning and Stuckey,
// 2001). Constraints are linear equalities and inequalities over real variables, each either
// required or optional with a weight; the solver keeps a simplex tableau that satisfies every
// required constraint and minimises the weighted error of the optional ones, and updates it when
// constraints are added or removed, when an optional constraint's constant changes and when the
// value suggested for an edit variable moves.
//
// A required constraint that cannot be satisfied together with those already present is not
// thrown: it is logged and dropped, and the tableau stays as it was.
//
// Not thread-safe: one solver is used from one thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::appkit::cassowary {

// A real-valued unknown. Copies share identity and value.
class Variable {
 public:
  Variable();
  explicit Variable(std::string name);

  const std::string& name() const { return data_->name; }
  void set_name(std::string name) { data_->name = std::move(name); }
  // The value the solver last wrote (update_variables); 0 before.
  double value() const { return data_->value; }
  void set_value(double value) { data_->value = value; }
  uint64_t id() const { return data_->id; }

  friend bool operator==(const Variable& a, const Variable& b) { return a.data_ == b.data_; }

 private:
  struct Data {
    uint64_t id;
    std::string name;
    double value = 0;
  };
  std::shared_ptr<Data> data_;
};

struct Term {
  Variable variable;
  double coefficient = 1;
};

// A linear expression: sum of terms plus a constant.
class Expression {
 public:
  Expression() = default;
  Expression(double constant) : constant_(constant) {}  // NOLINT: numbers read as expressions
  Expression(const Variable& v) : terms_{{v, 1.0}} {}   // NOLINT
  Expression(std::vector<Term> terms, double constant = 0)
      : terms_(std::move(terms)), constant_(constant) {}

  const std::vector<Term>& terms() const { return terms_; }
  double constant() const { return constant_; }
  void set_constant(double c) { constant_ = c; }
  // The value with the variables' current values.
  double value() const;

  Expression& operator+=(const Expression& other);
  Expression& operator-=(const Expression& other);
  Expression& operator*=(double factor);

 private:
  std::vector<Term> terms_;
  double constant_ = 0;
};

Expression operator+(Expression a, const Expression& b);
Expression operator-(Expression a, const Expression& b);
Expression operator*(Expression a, double factor);
Expression operator*(double factor, Expression a);
Expression operator-(Expression a);

enum class Relation { LessOrEqual, Equal, GreaterOrEqual };

// Required, or optional with a positive weight: the cost of one unit of error.
class Strength {
 public:
  static Strength required() { return Strength(true, 0); }
  static Strength weight(double w) { return Strength(false, w); }
  bool is_required() const { return required_; }
  double weight() const { return weight_; }

 private:
  Strength(bool required, double weight) : required_(required), weight_(weight) {}
  bool required_;
  double weight_;
};

// `lhs relation rhs`, kept as `lhs - rhs relation 0`. Copies share identity.
class Constraint {
 public:
  Constraint(const Expression& lhs, Relation relation, const Expression& rhs,
             Strength strength = Strength::required(), std::string label = {});
  // The label made only when a log line needs it.
  Constraint(const Expression& lhs, Relation relation, const Expression& rhs, Strength strength,
             std::function<std::string()> label);
  const Expression& expression() const { return data_->expression; }
  Relation relation() const { return data_->relation; }
  Strength strength() const { return data_->strength; }
  // Text used in log lines about the constraint (empty when none was given).
  std::string label() const { return data_->label ? data_->label() : std::string(); }
  std::string description() const;
  const void* identity() const { return data_.get(); }

  friend bool operator==(const Constraint& a, const Constraint& b) { return a.data_ == b.data_; }

 private:
  struct Data {
    Expression expression;
    Relation relation;
    Strength strength;
    std::function<std::string()> label;
  };
  std::shared_ptr<Data> data_;
};

class Solver {
 public:
  enum class AddResult { Added, AlreadyPresent, Unsatisfiable };

  Solver();
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // Adds the constraint. A required constraint that conflicts with those present is logged,
  // dropped and answered as Unsatisfiable; the solver is unchanged then.
  AddResult add_constraint(const Constraint& constraint);
  // False when the constraint is not in the solver.
  bool remove_constraint(const Constraint& constraint);
  bool has_constraint(const Constraint& constraint) const;
  // Changes the constant of a constraint's expression (`lhs - rhs`) to `constant` and re-solves
  // incrementally. An optional constraint is moved in place; a required one is taken out and put
  // back, so that a change that makes it conflict drops it with a log line (answered false).
  bool update_constant(const Constraint& constraint, double constant);
  // The constant the solver currently holds for the constraint's expression.
  double current_constant(const Constraint& constraint) const;

  // Edit variables: an optional equality `variable == suggestion` whose suggestion moves.
  // std::invalid_argument for a required strength or a variable that is already an edit variable.
  void add_edit_variable(const Variable& variable, Strength strength);
  bool remove_edit_variable(const Variable& variable);
  bool has_edit_variable(const Variable& variable) const;
  // std::invalid_argument when the variable is not an edit variable.
  void suggest_value(const Variable& variable, double value);

  // Writes the solution into the variables.
  void update_variables();
  // The solved value of one variable (0 for one the solver does not know).
  double value_of(const Variable& variable) const;

  void reset();
  // The tableau as text, for diagnosing a layout.
  std::string dump() const;
  size_t constraint_count() const;
  size_t row_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::appkit::cassowary
