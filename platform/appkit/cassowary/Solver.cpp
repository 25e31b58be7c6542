#include "platform/appkit/cassowary/Solver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "platform/foundation/Log.h"

namespace platform::appkit::cassowary {

namespace {

constexpr double kEpsilon = 1.0e-8;

bool near_zero(double v) {
  return std::fabs(v) < kEpsilon;
}

std::atomic<uint64_t> g_variable_ids{1};

}  // namespace

// ---- Variables, expressions, constraints ------------------------------------------------------

Variable::Variable() : data_(std::make_shared<Data>()) {
  data_->id = g_variable_ids.fetch_add(1);
}

Variable::Variable(std::string name) : Variable() {
  data_->name = std::move(name);
}

double Expression::value() const {
  double v = constant_;
  for (const Term& t : terms_)
    v += t.coefficient * t.variable.value();
  return v;
}

Expression& Expression::operator+=(const Expression& other) {
  terms_.insert(terms_.end(), other.terms_.begin(), other.terms_.end());
  constant_ += other.constant_;
  return *this;
}

Expression& Expression::operator-=(const Expression& other) {
  for (const Term& t : other.terms_)
    terms_.push_back({t.variable, -t.coefficient});
  constant_ -= other.constant_;
  return *this;
}

Expression& Expression::operator*=(double factor) {
  for (Term& t : terms_)
    t.coefficient *= factor;
  constant_ *= factor;
  return *this;
}

Expression operator+(Expression a, const Expression& b) {
  return a += b;
}
Expression operator-(Expression a, const Expression& b) {
  return a -= b;
}
Expression operator*(Expression a, double factor) {
  return a *= factor;
}
Expression operator*(double factor, Expression a) {
  return a *= factor;
}
Expression operator-(Expression a) {
  return a *= -1.0;
}

Constraint::Constraint(const Expression& lhs, Relation relation, const Expression& rhs,
                       Strength strength, std::string label)
    : Constraint(
          lhs, relation, rhs, strength,
          label.empty() ? std::function<std::string()>() : [label] { return label; }) {}

Constraint::Constraint(const Expression& lhs, Relation relation, const Expression& rhs,
                       Strength strength, std::function<std::string()> label)
    : data_(std::make_shared<Data>(Data{lhs - rhs, relation, strength, std::move(label)})) {
  if (!strength.is_required() && !(strength.weight() > 0 && std::isfinite(strength.weight())))
    throw std::invalid_argument("an optional constraint needs a positive, finite weight");
  for (const Term& t : data_->expression.terms())
    if (!std::isfinite(t.coefficient))
      throw std::invalid_argument("a constraint's coefficients must be finite numbers");
  if (!std::isfinite(data_->expression.constant()))
    throw std::invalid_argument("a constraint's constant must be a finite number");
}

std::string Constraint::description() const {
  if (data_->label) return data_->label();
  std::ostringstream os;
  bool first = true;
  for (const Term& t : data_->expression.terms()) {
    if (!first) os << " + ";
    first = false;
    os << t.coefficient << '*' << (t.variable.name().empty() ? "v" : t.variable.name());
  }
  if (!first) os << " + ";
  os << data_->expression.constant();
  switch (data_->relation) {
    case Relation::LessOrEqual:
      os << " <= 0";
      break;
    case Relation::Equal:
      os << " == 0";
      break;
    case Relation::GreaterOrEqual:
      os << " >= 0";
      break;
  }
  if (!data_->strength.is_required()) os << " (weight " << data_->strength.weight() << ')';
  return os.str();
}

// ---- The tableau ------------------------------------------------------------------------------

namespace {

enum class SymbolType : uint8_t { Invalid, External, Slack, Error, Dummy };

struct Symbol {
  uint64_t id = 0;
  SymbolType type = SymbolType::Invalid;
  bool valid() const { return type != SymbolType::Invalid; }
  bool restricted() const { return type == SymbolType::Slack || type == SymbolType::Error; }
  friend bool operator==(const Symbol& a, const Symbol& b) { return a.id == b.id; }
};

struct Cell {
  Symbol symbol;
  double coefficient;
};

// A row of the tableau: `basic = constant + sum(coefficient * symbol)`, or, while a new
// constraint is being placed, `0 = constant + sum(...)`. Cells are kept sorted by symbol id.
class Row {
 public:
  double constant = 0;
  std::vector<Cell> cells;

  Row() = default;
  explicit Row(double c) : constant(c) {}

  std::vector<Cell>::iterator find(uint64_t id) {
    return std::lower_bound(cells.begin(), cells.end(), id,
                            [](const Cell& c, uint64_t key) { return c.symbol.id < key; });
  }
  std::vector<Cell>::const_iterator find(uint64_t id) const {
    return std::lower_bound(cells.begin(), cells.end(), id,
                            [](const Cell& c, uint64_t key) { return c.symbol.id < key; });
  }

  double coefficient_for(Symbol s) const {
    auto it = find(s.id);
    return (it != cells.end() && it->symbol.id == s.id) ? it->coefficient : 0.0;
  }

  void insert(Symbol s, double coefficient) {
    auto it = find(s.id);
    if (it != cells.end() && it->symbol.id == s.id) {
      it->coefficient += coefficient;
      if (near_zero(it->coefficient)) cells.erase(it);
    } else if (!near_zero(coefficient)) {
      cells.insert(it, Cell{s, coefficient});
    }
  }

  // this += coefficient * other, merging the sorted cell lists.
  void insert(const Row& other, double coefficient) {
    constant += other.constant * coefficient;
    std::vector<Cell> merged;
    merged.reserve(cells.size() + other.cells.size());
    auto a = cells.begin();
    auto b = other.cells.begin();
    while (a != cells.end() || b != other.cells.end()) {
      if (b == other.cells.end() || (a != cells.end() && a->symbol.id < b->symbol.id)) {
        merged.push_back(*a++);
      } else if (a == cells.end() || b->symbol.id < a->symbol.id) {
        double c = b->coefficient * coefficient;
        if (!near_zero(c)) merged.push_back(Cell{b->symbol, c});
        ++b;
      } else {
        double c = a->coefficient + b->coefficient * coefficient;
        if (!near_zero(c)) merged.push_back(Cell{a->symbol, c});
        ++a;
        ++b;
      }
    }
    cells.swap(merged);
  }

  void remove(Symbol s) {
    auto it = find(s.id);
    if (it != cells.end() && it->symbol.id == s.id) cells.erase(it);
  }

  void reverse_sign() {
    constant = -constant;
    for (Cell& c : cells)
      c.coefficient = -c.coefficient;
  }

  // From `0 = constant + ... + a*s + ...` to `s = -(constant + ...)/a`.
  void solve_for(Symbol s) {
    auto it = find(s.id);
    double factor = -1.0 / it->coefficient;
    cells.erase(it);
    constant *= factor;
    for (Cell& c : cells)
      c.coefficient *= factor;
  }

  // From `lhs = ... + a*rhs + ...` to `rhs = ...`.
  void solve_for(Symbol lhs, Symbol rhs) {
    insert(lhs, -1.0);
    solve_for(rhs);
  }

  // Replaces `s` by the row that defines it; answers whether the row changed.
  bool substitute(Symbol s, const Row& row) {
    auto it = find(s.id);
    if (it == cells.end() || it->symbol.id != s.id) return false;
    double coefficient = it->coefficient;
    cells.erase(it);
    insert(row, coefficient);
    return true;
  }

  bool all_dummies() const {
    return std::all_of(cells.begin(), cells.end(),
                       [](const Cell& c) { return c.symbol.type == SymbolType::Dummy; });
  }
};

// What the solver keeps for one constraint: its marker symbol (and the second error symbol of
// an optional equality) with their coefficients in the constraint's own equation
// `0 = expression + m0*marker + m1*other`, and the expression's current constant.
struct Tag {
  Symbol marker;
  Symbol other;
  double marker_coefficient = 0;
  double other_coefficient = 0;
};

struct ConstraintInfo {
  Constraint constraint;
  Tag tag;
  double constant;
};

struct EditInfo {
  Constraint constraint;
  double suggestion;
};

struct BasicRow {
  Symbol basic;
  Row row;
};

struct VariableInfo {
  Variable variable;
  Symbol symbol;
  int uses = 0;
};

}  // namespace

struct Solver::Impl {
  uint64_t next_symbol = 1;
  std::unordered_map<const void*, ConstraintInfo> constraints;
  std::unordered_map<uint64_t, VariableInfo> variables;  // by variable id
  std::unordered_map<uint64_t, EditInfo> edits;          // by variable id
  std::unordered_map<uint64_t, BasicRow> rows;           // by basic symbol id
  Row objective;
  std::unique_ptr<Row> artificial;
  std::vector<Symbol> infeasible;

  Symbol make_symbol(SymbolType type) { return Symbol{next_symbol++, type}; }

  Symbol symbol_for(const Variable& v) {
    auto it = variables.find(v.id());
    if (it != variables.end()) return it->second.symbol;
    Symbol s = make_symbol(SymbolType::External);
    variables.emplace(v.id(), VariableInfo{v, s, 0});
    return s;
  }

  void retain_variables(const Expression& e) {
    for (const Term& t : e.terms()) {
      symbol_for(t.variable);
      variables[t.variable.id()].uses++;
    }
  }

  // Forgets variables that no constraint mentions any more; their symbols have no weight left
  // in the tableau.
  void release_variables(const Expression& e) {
    for (const Term& t : e.terms()) {
      auto it = variables.find(t.variable.id());
      if (it == variables.end()) continue;
      if (--it->second.uses > 0) continue;
      Symbol s = it->second.symbol;
      if (rows.count(s.id)) continue;  // still basic: keep it rather than lose an equation
      for (auto& [id, br] : rows)
        br.row.remove(s);
      objective.remove(s);
      variables.erase(it);
    }
  }

  Row* row_of(Symbol s) {
    auto it = rows.find(s.id);
    return it == rows.end() ? nullptr : &it->second.row;
  }

  Row create_row(const Expression& expression, double constant, Relation relation,
                 Strength strength, Tag& tag) {
    Row row(constant);
    for (const Term& t : expression.terms()) {
      if (near_zero(t.coefficient)) continue;
      Symbol s = symbol_for(t.variable);
      if (Row* basic = row_of(s))
        row.insert(*basic, t.coefficient);
      else
        row.insert(s, t.coefficient);
    }
    switch (relation) {
      case Relation::LessOrEqual:
      case Relation::GreaterOrEqual: {
        double coefficient = relation == Relation::LessOrEqual ? 1.0 : -1.0;
        Symbol slack = make_symbol(SymbolType::Slack);
        tag.marker = slack;
        tag.marker_coefficient = coefficient;
        row.insert(slack, coefficient);
        if (!strength.is_required()) {
          Symbol error = make_symbol(SymbolType::Error);
          tag.other = error;
          tag.other_coefficient = -coefficient;
          row.insert(error, -coefficient);
          objective.insert(error, strength.weight());
        }
        break;
      }
      case Relation::Equal: {
        if (strength.is_required()) {
          Symbol dummy = make_symbol(SymbolType::Dummy);
          tag.marker = dummy;
          tag.marker_coefficient = 1.0;
          row.insert(dummy, 1.0);
        } else {
          Symbol plus = make_symbol(SymbolType::Error);
          Symbol minus = make_symbol(SymbolType::Error);
          tag.marker = plus;
          tag.marker_coefficient = -1.0;
          tag.other = minus;
          tag.other_coefficient = 1.0;
          row.insert(plus, -1.0);
          row.insert(minus, 1.0);
          objective.insert(plus, strength.weight());
          objective.insert(minus, strength.weight());
        }
        break;
      }
    }
    if (row.constant < 0.0) row.reverse_sign();
    return row;
  }

  static Symbol choose_subject(const Row& row, const Tag& tag) {
    for (const Cell& c : row.cells)
      if (c.symbol.type == SymbolType::External) return c.symbol;
    if (tag.marker.restricted() && row.coefficient_for(tag.marker) < 0.0) return tag.marker;
    if (tag.other.restricted() && row.coefficient_for(tag.other) < 0.0) return tag.other;
    return Symbol{};
  }

  void substitute(Symbol s, const Row& row) {
    for (auto& [id, br] : rows) {
      if (br.row.substitute(s, row) && br.basic.type != SymbolType::External &&
          br.row.constant < 0.0)
        infeasible.push_back(br.basic);
    }
    objective.substitute(s, row);
    if (artificial) artificial->substitute(s, row);
  }

  void pivot(Symbol leaving, Symbol entering) {
    auto node = rows.extract(leaving.id);
    Row row = std::move(node.mapped().row);
    row.solve_for(leaving, entering);
    substitute(entering, row);
    rows.emplace(entering.id, BasicRow{entering, std::move(row)});
  }

  // Primal simplex on the given objective row.
  bool optimize(const Row& goal) {
    for (;;) {
      Symbol entering;
      for (const Cell& c : goal.cells) {
        if (c.symbol.type != SymbolType::Dummy && c.symbol.type != SymbolType::External &&
            c.coefficient < -kEpsilon) {
          entering = c.symbol;
          break;
        }
      }
      if (!entering.valid()) return true;
      double best = std::numeric_limits<double>::max();
      Symbol leaving;
      for (auto& [id, br] : rows) {
        if (br.basic.type == SymbolType::External) continue;
        double c = br.row.coefficient_for(entering);
        if (c < 0.0) {
          double ratio = -br.row.constant / c;
          if (ratio < best) {
            best = ratio;
            leaving = br.basic;
          }
        }
      }
      if (!leaving.valid()) return false;  // unbounded: cannot happen with positive weights
      pivot(leaving, entering);
    }
  }

  // Dual simplex: brings the rows that went negative back to feasibility.
  bool dual_optimize() {
    while (!infeasible.empty()) {
      Symbol leaving = infeasible.back();
      infeasible.pop_back();
      Row* row = row_of(leaving);
      if (!row || row->constant >= 0.0) continue;
      double best = std::numeric_limits<double>::max();
      Symbol entering;
      for (const Cell& c : row->cells) {
        if (c.coefficient > 0.0 && c.symbol.type != SymbolType::Dummy &&
            c.symbol.type != SymbolType::External) {
          double ratio = objective.coefficient_for(c.symbol) / c.coefficient;
          if (ratio < best) {
            best = ratio;
            entering = c.symbol;
          }
        }
      }
      if (!entering.valid()) {
        infeasible.clear();
        return false;
      }
      pivot(leaving, entering);
    }
    return true;
  }

  // The row to pivot on to make `marker` basic while keeping the tableau feasible.
  //
  // A row whose basic symbol is a dummy records that a required equality was implied by others
  // (`dummy = combination of other dummies`, constant 0). When the marker takes part in such a
  // row, that row must be the one pivoted on: the implied equality then takes over the role of
  // the equation that leaves. Pivoting on any other row would leave the dummy's row as a free
  // definition, and the implied equality would silently stop holding.
  Symbol leaving_row_for_marker(Symbol marker) {
    double r1 = std::numeric_limits<double>::max();
    double r2 = std::numeric_limits<double>::max();
    Symbol first, second, third;
    for (auto& [id, br] : rows) {
      double c = br.row.coefficient_for(marker);
      if (c == 0.0) continue;
      if (br.basic.type == SymbolType::Dummy) return br.basic;
      if (br.basic.type == SymbolType::External) {
        third = br.basic;
      } else if (c < 0.0) {
        double r = -br.row.constant / c;
        if (r < r1) {
          r1 = r;
          first = br.basic;
        }
      } else {
        double r = br.row.constant / c;
        if (r < r2) {
          r2 = r;
          second = br.basic;
        }
      }
    }
    if (first.valid()) return first;
    if (second.valid()) return second;
    return third;
  }

  // Makes `marker` basic (if it occurs at all) and drops its row: the equation it marks leaves
  // the tableau.
  void eliminate(Symbol marker) {
    if (!marker.valid()) return;
    if (rows.erase(marker.id)) return;
    Symbol leaving = leaving_row_for_marker(marker);
    if (!leaving.valid()) return;  // the equation was redundant and is already gone
    auto node = rows.extract(leaving.id);
    Row row = std::move(node.mapped().row);
    row.solve_for(leaving, marker);
    substitute(marker, row);
  }

  void strip(Symbol s) {
    if (!s.valid()) return;
    for (auto& [id, br] : rows)
      br.row.remove(s);
    objective.remove(s);
  }

  // Places a row that has no usable subject by minimising an artificial variable equal to it.
  // On failure the tableau is put back to what it was before the row was offered.
  bool add_with_artificial_variable(const Row& row, const Tag& tag) {
    Symbol art = make_symbol(SymbolType::Slack);
    rows.emplace(art.id, BasicRow{art, row});
    artificial = std::make_unique<Row>(row);
    optimize(*artificial);
    bool success = near_zero(artificial->constant);
    artificial.reset();

    if (!success) {
      // Take the new equation out again: `art` stands for it, so eliminating `art` leaves the
      // tableau with the constraints it had before; the new constraint's own symbols go too.
      eliminate(art);
      for (Symbol s : {tag.marker, tag.other}) {
        if (s.valid()) rows.erase(s.id);
        strip(s);
      }
      strip(art);
      infeasible.clear();
      return false;
    }

    if (Row* basic = row_of(art)) {
      Row r = std::move(*basic);
      rows.erase(art.id);
      if (!r.cells.empty()) {
        Symbol entering;
        for (const Cell& c : r.cells) {
          if (c.symbol.restricted()) {
            entering = c.symbol;
            break;
          }
        }
        // A row of dummies only: the constraint is implied by those present and needs no row.
        if (entering.valid()) {
          r.solve_for(art, entering);
          substitute(entering, r);
          rows.emplace(entering.id, BasicRow{entering, std::move(r)});
        }
      }
    }
    strip(art);
    return true;
  }

  static std::string label_of(const Constraint& c) { return c.description(); }

  AddResult add(const Constraint& constraint, double constant) {
    Tag tag;
    Row row = create_row(constraint.expression(), constant, constraint.relation(),
                         constraint.strength(), tag);
    Symbol subject = choose_subject(row, tag);
    if (!subject.valid() && row.all_dummies()) {
      if (!near_zero(row.constant)) return drop(constraint, constant);
      subject = tag.marker;
    }
    if (!subject.valid()) {
      if (!add_with_artificial_variable(row, tag)) {
        optimize(objective);
        return drop(constraint, constant);
      }
    } else {
      row.solve_for(subject);
      substitute(subject, row);
      rows.emplace(subject.id, BasicRow{subject, std::move(row)});
    }
    retain_variables(constraint.expression());
    constraints.emplace(constraint.identity(), ConstraintInfo{constraint, tag, constant});
    optimize(objective);
    return AddResult::Added;
  }

  // Logs and forgets a required constraint that cannot be placed; variables that only it
  // introduced are forgotten with it.
  AddResult drop(const Constraint& constraint, double constant) {
    retain_variables(constraint.expression());
    release_variables(constraint.expression());
    std::string label = label_of(constraint);
    if (constant != constraint.expression().constant()) {
      std::ostringstream os;
      os << label << " (its constant moved to " << constant << ')';
      label = os.str();
    }
    foundation::Log::nslog(
        "Unable to simultaneously satisfy constraints: dropping the required constraint " + label +
        ", which conflicts with those already in force.");
    return AddResult::Unsatisfiable;
  }

  void remove(const ConstraintInfo& info) {
    // Take the optional constraint's errors out of the objective.
    if (!info.constraint.strength().is_required()) {
      double w = info.constraint.strength().weight();
      for (Symbol s : {info.tag.marker, info.tag.other}) {
        if (s.type != SymbolType::Error) continue;
        if (Row* r = row_of(s))
          objective.insert(*r, -w);
        else
          objective.insert(s, -w);
      }
    }
    eliminate(info.tag.marker);
    optimize(objective);
    release_variables(info.constraint.expression());
  }

  // Moves the constant of a placed constraint's expression by `delta` in the rows, without
  // restoring feasibility. The marker occurs in no other equation, so replacing it by
  // `marker + delta / m0` turns the old equation into the new one: a basic marker's row moves
  // by `-delta / m0`, every other row by its coefficient of the marker times `delta / m0`.
  void shift_rows(const Tag& tag, double delta) {
    auto mark = [this](const BasicRow& br) {
      if (br.basic.type != SymbolType::External && br.row.constant < 0.0)
        infeasible.push_back(br.basic);
    };
    if (auto it = rows.find(tag.marker.id); it != rows.end()) {
      it->second.row.constant -= delta / tag.marker_coefficient;
      mark(it->second);
    } else if (auto ot = tag.other.valid() ? rows.find(tag.other.id) : rows.end();
               ot != rows.end()) {
      ot->second.row.constant -= delta / tag.other_coefficient;
      mark(ot->second);
    } else {
      for (auto& [id, br] : rows) {
        double c = br.row.coefficient_for(tag.marker);
        if (c == 0.0) continue;
        br.row.constant += c * delta / tag.marker_coefficient;
        mark(br);
      }
    }
  }

  // A row whose basic symbol is a dummy stands for an implied equality: its constant must stay 0.
  bool implied_equalities_hold() const {
    for (const auto& [id, br] : rows)
      if (br.basic.type == SymbolType::Dummy && !near_zero(br.row.constant)) return false;
    return true;
  }

  void collect_infeasible() {
    infeasible.clear();
    for (const auto& [id, br] : rows)
      if (br.basic.type != SymbolType::External && br.row.constant < 0.0)
        infeasible.push_back(br.basic);
  }

  // Moves a placed constraint's constant and re-solves. A required constraint whose new
  // constant conflicts with the others is put back as it was and answered false.
  bool move_constant(ConstraintInfo& info, double constant) {
    double delta = constant - info.constant;
    bool required = info.constraint.strength().is_required();
    if (required && info.tag.marker.type == SymbolType::Dummy && rows.count(info.tag.marker.id))
      return false;  // an implied equality: only taking it out and back in can tell
    shift_rows(info.tag, delta);
    bool ok = (!required || implied_equalities_hold()) && dual_optimize();
    if (ok) {
      info.constant = constant;
      return true;
    }
    shift_rows(info.tag, -delta);
    collect_infeasible();
    dual_optimize();
    return false;
  }
};

// ---- Solver -----------------------------------------------------------------------------------

Solver::Solver() : impl_(std::make_unique<Impl>()) {}
Solver::~Solver() = default;

Solver::AddResult Solver::add_constraint(const Constraint& constraint) {
  if (impl_->constraints.count(constraint.identity())) return AddResult::AlreadyPresent;
  return impl_->add(constraint, constraint.expression().constant());
}

bool Solver::remove_constraint(const Constraint& constraint) {
  auto it = impl_->constraints.find(constraint.identity());
  if (it == impl_->constraints.end()) return false;
  ConstraintInfo info = std::move(it->second);
  impl_->constraints.erase(it);
  impl_->remove(info);
  return true;
}

bool Solver::has_constraint(const Constraint& constraint) const {
  return impl_->constraints.count(constraint.identity()) > 0;
}

bool Solver::update_constant(const Constraint& constraint, double constant) {
  if (!std::isfinite(constant))
    throw std::invalid_argument("a constraint's constant must be a finite number");
  auto it = impl_->constraints.find(constraint.identity());
  if (it == impl_->constraints.end()) return false;
  if (constant == it->second.constant) return true;
  if (impl_->move_constant(it->second, constant)) return true;
  // The constraint no longer fits: take it out and offer it again with the new constant, which
  // drops it with a log line when it conflicts.
  ConstraintInfo info = std::move(it->second);
  impl_->constraints.erase(it);
  impl_->remove(info);
  return impl_->add(constraint, constant) == AddResult::Added;
}

double Solver::current_constant(const Constraint& constraint) const {
  auto it = impl_->constraints.find(constraint.identity());
  return it == impl_->constraints.end() ? constraint.expression().constant() : it->second.constant;
}

void Solver::add_edit_variable(const Variable& variable, Strength strength) {
  if (strength.is_required())
    throw std::invalid_argument("an edit variable cannot have the required strength");
  if (impl_->edits.count(variable.id()))
    throw std::invalid_argument("the variable is already an edit variable");
  double start = variable.value();
  Constraint c(Expression(variable), Relation::Equal, Expression(start), strength,
               "edit " + variable.name());
  add_constraint(c);
  impl_->edits.emplace(variable.id(), EditInfo{c, start});
}

bool Solver::remove_edit_variable(const Variable& variable) {
  auto it = impl_->edits.find(variable.id());
  if (it == impl_->edits.end()) return false;
  Constraint c = it->second.constraint;
  impl_->edits.erase(it);
  remove_constraint(c);
  return true;
}

bool Solver::has_edit_variable(const Variable& variable) const {
  return impl_->edits.count(variable.id()) > 0;
}

void Solver::suggest_value(const Variable& variable, double value) {
  auto it = impl_->edits.find(variable.id());
  if (it == impl_->edits.end()) throw std::invalid_argument("the variable is not an edit variable");
  if (!std::isfinite(value)) throw std::invalid_argument("a suggested value must be finite");
  it->second.suggestion = value;
  // The edit constraint is `variable - suggestion == 0`.
  update_constant(it->second.constraint, -value);
}

void Solver::update_variables() {
  for (auto& [id, info] : impl_->variables) {
    Row* row = impl_->row_of(info.symbol);
    info.variable.set_value(row ? row->constant : 0.0);
  }
}

double Solver::value_of(const Variable& variable) const {
  auto it = impl_->variables.find(variable.id());
  if (it == impl_->variables.end()) return 0.0;
  Row* row = impl_->row_of(it->second.symbol);
  return row ? row->constant : 0.0;
}

void Solver::reset() {
  impl_ = std::make_unique<Impl>();
}

std::string Solver::dump() const {
  auto name = [](Symbol s) {
    static const char* kinds = "?vsed";
    return std::string(1, kinds[static_cast<int>(s.type)]) + std::to_string(s.id);
  };
  auto row_text = [&](const Row& r) {
    std::ostringstream os;
    os << r.constant;
    for (const Cell& c : r.cells)
      os << " + " << c.coefficient << '*' << name(c.symbol);
    return os.str();
  };
  std::ostringstream os;
  std::vector<const BasicRow*> sorted;
  for (const auto& [id, br] : impl_->rows)
    sorted.push_back(&br);
  std::sort(sorted.begin(), sorted.end(),
            [](const BasicRow* a, const BasicRow* b) { return a->basic.id < b->basic.id; });
  for (const BasicRow* br : sorted)
    os << name(br->basic) << " = " << row_text(br->row) << '\n';
  os << "objective = " << row_text(impl_->objective) << '\n';
  for (const auto& [id, info] : impl_->variables)
    os << info.variable.name() << " -> " << name(info.symbol) << '\n';
  return os.str();
}

size_t Solver::constraint_count() const {
  return impl_->constraints.size();
}

size_t Solver::row_count() const {
  return impl_->rows.size();
}

}  // namespace platform::appkit::cassowary
