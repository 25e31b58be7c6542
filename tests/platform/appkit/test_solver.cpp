/*
 * Exercises a linear constraint solver by adding, removing, editing and changing constraints, and
 * checks the values it settles on. Constraints compare two expressions over variables and are
 * either required or weighted. A solution is read with value_of directly from the solver, or from
 * the variables themselves once update_variables has run. A required constraint that cannot hold
 * beside the others is dropped with a log line, and the solver has to remain usable afterwards.
 * The last test mixes these operations at random and compares the solver with its own list of
 * constraints after each step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/appkit/cassowary/Solver.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit::cassowary;
using radodora::testing::LogCapture;

// Absolute tolerance for the small hand-made systems; the random test allows 1e-5.
constexpr double kTol = 1e-6;

// The constraint holds a minus b against zero, so its constant collects on one side: eq(b, a + 10)
// has the constant -10. That is the number update_constant replaces. Required unless a strength is
// passed.
Constraint eq(const Expression& a, const Expression& b, Strength s = Strength::required()) {
  return Constraint(a, Relation::Equal, b, s);
}
// Satisfied while a minus b is at least 0; for le below it is at most 0. The checks on expression
// values further down rely on these signs.
Constraint ge(const Expression& a, const Expression& b, Strength s = Strength::required()) {
  return Constraint(a, Relation::GreaterOrEqual, b, s);
}
Constraint le(const Expression& a, const Expression& b, Strength s = Strength::required()) {
  return Constraint(a, Relation::LessOrEqual, b, s);
}

TEST(CassowarySolver, ChainOfViewsWithSpacing) {
  // Three boxes in a 300-wide container: 10 margins, 8 spacing, the last one stretches.
  Solver solver;
  Variable left("left"), width("width");
  Variable x1("x1"), w1("w1"), x2("x2"), w2("w2"), x3("x3"), w3("w3");
  for (const Constraint& c :
       {eq(left, 0), eq(width, 300), eq(x1, left + 10), eq(w1, 50), eq(x2, x1 + w1 + 8), eq(w2, 60),
        eq(x3, x2 + w2 + 8), eq(x3 + w3, left + width - 10)})
    ASSERT_EQ(solver.add_constraint(c), Solver::AddResult::Added);
  // value() on a variable shows the solution once this has run. Expected: x2 = 10 + 50 + 8 = 68,
  // x3 = 68 + 60 + 8 = 136, and the last box ends at 290, which leaves it 154.
  solver.update_variables();
  EXPECT_NEAR(x1.value(), 10, kTol);
  EXPECT_NEAR(x2.value(), 68, kTol);
  EXPECT_NEAR(x3.value(), 136, kTol);
  EXPECT_NEAR(w3.value(), 154, kTol);
}

TEST(CassowarySolver, CentringAndWeightedPreferences) {
  Solver solver;
  Variable px("px"), pw("pw"), cx("cx"), cw("cw");
  solver.add_constraint(eq(px, 0));
  solver.add_constraint(eq(pw, 300));
  solver.add_constraint(eq(cw, 100));
  // Equal centres: cx + 50 = 0 + 150, so cx is 100.
  solver.add_constraint(eq(cx + 0.5 * Expression(cw), px + 0.5 * Expression(pw)));
  solver.update_variables();
  EXPECT_NEAR(cx.value(), 100, kTol);

  // Two optional wishes for one variable: the heavier one wins.
  Variable v("v");
  solver.add_constraint(eq(v, 20, Strength::weight(1)));
  solver.add_constraint(eq(v, 40, Strength::weight(1000)));
  EXPECT_NEAR(solver.value_of(v), 40, kTol);
}

TEST(CassowarySolver, RequiredConstraintBeatsOptionalOne) {
  Solver solver;
  Variable x("x");
  // Even a weight of a million gives way to a required constraint; required is not just a larger
  // weight.
  Constraint wish = eq(x, 50, Strength::weight(1e6));
  solver.add_constraint(wish);
  EXPECT_NEAR(solver.value_of(x), 50, kTol);
  Constraint bound = le(x, 10);
  solver.add_constraint(bound);
  EXPECT_NEAR(solver.value_of(x), 10, kTol);
  // Taking the required bound away lets the wish through again.
  EXPECT_TRUE(solver.remove_constraint(bound));
  EXPECT_NEAR(solver.value_of(x), 50, kTol);
  // A second removal finds nothing and reports false.
  EXPECT_FALSE(solver.remove_constraint(bound));
}

TEST(CassowarySolver, UnsatisfiableRequiredConstraintIsDroppedWithALogLine) {
  // make receives the variables of the current pass, so each case builds its constraints on new
  // ones.
  struct Case {
    const char* name;
    std::function<std::vector<Constraint>(Variable&, Variable&)> make;
  };
  // The conflicting constraint is the last one of each list.
  const Case cases[] = {
      {"two equalities",
       [](Variable& x, Variable&) {
         return std::vector{eq(x, 10), eq(x, 20)};
       }},
      {"crossed bounds",
       [](Variable& x, Variable&) {
         return std::vector{ge(x, 10), le(x, 5)};
       }},
      {"through a second variable",
       [](Variable& x, Variable& y) {
         // y = x + 5 with x at least 0 makes y at least 5, so y at most 2 cannot hold. The
         // weighted y = 0 cannot be met either, yet it is accepted, since optional constraints may
         // be missed.
         return std::vector{eq(y, x + 5), ge(x, 0), eq(y, 0, Strength::weight(1)), le(y, 2)};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Solver solver;
    Variable x("x"), y("y");
    auto list = c.make(x, y);
    for (size_t i = 0; i + 1 < list.size(); ++i)
      ASSERT_EQ(solver.add_constraint(list[i]), Solver::AddResult::Added);
    // Starts after the compatible constraints are in, so the line found comes from the conflicting
    // one.
    LogCapture log;
    EXPECT_EQ(solver.add_constraint(list.back()), Solver::AddResult::Unsatisfiable);
    EXPECT_TRUE(log.contains("Unable to simultaneously satisfy constraints"));
    EXPECT_FALSE(solver.has_constraint(list.back()));
    EXPECT_EQ(solver.constraint_count(), list.size() - 1);
    // The constraints already in force still hold, and the solver keeps working.
    solver.update_variables();
    for (size_t i = 0; i + 1 < list.size(); ++i) {
      const Constraint& k = list[i];
      // An optional constraint may rightly be off: in the third case y is at least 5 though 0 is
      // wished for.
      if (!k.strength().is_required()) continue;
      double v = k.expression().value();
      if (k.relation() == Relation::Equal) {
        EXPECT_NEAR(v, 0, kTol);
      } else if (k.relation() == Relation::GreaterOrEqual) {
        EXPECT_GE(v, -kTol);
      } else {
        EXPECT_LE(v, kTol);
      }
    }
    Variable z("z");
    EXPECT_EQ(solver.add_constraint(eq(z, x + 1)), Solver::AddResult::Added);
    EXPECT_NEAR(solver.value_of(z), solver.value_of(x) + 1, kTol);
    EXPECT_TRUE(solver.remove_constraint(list.front()));
  }
}

TEST(CassowarySolver, EditVariableMovesAndTheSystemResolves) {
  Solver solver;
  Variable x("x"), w("w");
  solver.add_constraint(ge(x, 0));
  solver.add_constraint(le(x, 80));
  solver.add_constraint(eq(x + w, 100));
  // The edit strength is below required, so a suggestion gives way to the bounds: 120 is held at
  // 80, and w becomes 100 - 80 = 20.
  solver.add_edit_variable(x, Strength::weight(1e6));
  EXPECT_TRUE(solver.has_edit_variable(x));

  solver.suggest_value(x, 30);
  solver.update_variables();
  EXPECT_NEAR(x.value(), 30, kTol);
  EXPECT_NEAR(w.value(), 70, kTol);

  solver.suggest_value(x, 120);  // beyond the required bound: held at 80
  solver.update_variables();
  EXPECT_NEAR(x.value(), 80, kTol);
  EXPECT_NEAR(w.value(), 20, kTol);

  solver.suggest_value(x, 5);
  EXPECT_NEAR(solver.value_of(w), 95, kTol);

  // Three refusals: x is already an edit variable, an edit variable may not be required, and w
  // takes no suggestion because it was not registered.
  EXPECT_THROW(solver.add_edit_variable(x, Strength::weight(1)), std::invalid_argument);
  EXPECT_THROW(solver.add_edit_variable(w, Strength::required()), std::invalid_argument);
  EXPECT_THROW(solver.suggest_value(w, 1), std::invalid_argument);
  EXPECT_TRUE(solver.remove_edit_variable(x));
  EXPECT_FALSE(solver.has_edit_variable(x));
}

TEST(CassowarySolver, ConstantUpdates) {
  Solver solver;
  Variable a("a"), b("b");
  Constraint gap = eq(b, a + 10);  // required: b - a - 10 == 0
  Constraint soft = eq(a, 5, Strength::weight(10));
  solver.add_constraint(ge(a, 0));
  solver.add_constraint(gap);
  solver.add_constraint(soft);
  EXPECT_NEAR(solver.value_of(b), 15, kTol);

  // The stored constant is replaced, not added to. With a at 40 the gap of 10 carries b to 50.
  EXPECT_TRUE(solver.update_constant(soft, -40));  // a - 40 == 0
  EXPECT_NEAR(solver.value_of(a), 40, kTol);
  EXPECT_NEAR(solver.value_of(b), 50, kTol);

  EXPECT_TRUE(solver.update_constant(gap, -25));  // b - a - 25 == 0
  EXPECT_NEAR(solver.value_of(b), 65, kTol);
  EXPECT_DOUBLE_EQ(solver.current_constant(gap), -25);

  // A required constant that now conflicts is dropped with a log line.
  Constraint cap = le(b, 100);
  solver.add_constraint(cap);
  // Lifts a from 40 to 50 and b with it to 75, still below the cap, so the system is solvable
  // until the gap grows.
  Constraint floor = ge(a, 50);
  solver.add_constraint(floor);
  LogCapture log;
  EXPECT_FALSE(solver.update_constant(gap, -60));  // b = a + 60 >= 110 breaks the cap
  EXPECT_TRUE(log.contains("Unable to simultaneously satisfy constraints"));
  // A failed update removes the constraint altogether; it does not fall back to its former
  // constant of -25.
  EXPECT_FALSE(solver.has_constraint(gap));
  EXPECT_LE(solver.value_of(b), 100 + kTol);

  // Constants that are not finite are refused by an exception, here on update and below when the
  // constraint is built.
  EXPECT_THROW(solver.update_constant(soft, NAN), std::invalid_argument);
  EXPECT_THROW(Constraint(Expression(a), Relation::Equal, Expression(INFINITY)),
               std::invalid_argument);
}

// Random sequences of adds, removals and constant changes. In the first pass every required
// constraint holds for a hidden assignment, so nothing may be dropped; in the second, required
// constants are random, so conflicts happen and must be dropped without disturbing the rest.
// After every step each required constraint still in the solver must hold.
TEST(CassowarySolver, RandomSequencesKeepRequiredConstraintsSatisfied) {
  for (bool conflicting : {false, true}) {
    SCOPED_TRACE(conflicting ? "with conflicts" : "feasible");
    // Fixed seeds, so a failing round and step can be reproduced with the same standard library.
    std::mt19937 rng(conflicting ? 777 : 12345);
    std::uniform_real_distribution<double> value(-100, 100);
    std::uniform_int_distribution<int> coin(0, 99);
    int dropped = 0;
    for (int round = 0; round < 200; ++round) {
      Solver solver;
      std::vector<Variable> vars;
      std::vector<double> truth;
      for (int i = 0; i < 12; ++i) {
        vars.emplace_back("v" + std::to_string(i));
        // Whole numbers keep the sums at the hidden assignment exact.
        truth.push_back(std::round(value(rng)));
      }
      // The value of the constraint's expression at the hidden assignment. The index is read back
      // from the variable's name, v7 giving 7, so the names made above must keep that form.
      auto at_truth = [&](const Constraint& c) {
        double v = c.expression().constant();
        for (const Term& t : c.expression().terms())
          v += t.coefficient * truth[static_cast<size_t>(std::stoi(t.variable.name().substr(1)))];
        return v;
      };
      // Mirrors what the solver should hold; each add, removal and drop has to be repeated here or
      // the count check fails.
      std::vector<Constraint> present;
      auto pick = [&] { return static_cast<size_t>(coin(rng)) % vars.size(); };
      for (int step = 0; step < 80; ++step) {
        // 90 to 99 changes a constant, 0 to 14 removes, the rest adds. With nothing present each
        // roll adds.
        int roll = coin(rng);
        if (roll >= 90 && !present.empty()) {
          size_t k = static_cast<size_t>(coin(rng)) % present.size();
          Constraint c = present[k];
          double constant;
          if (c.strength().is_required() && !conflicting) {
            double margin = c.relation() == Relation::Equal ? 0 : 2;
            if (c.relation() == Relation::GreaterOrEqual) margin = -margin;
            // Cancels the expression's value at the hidden assignment and leaves minus the margin:
            // 0 for an equality, -2 for at most, 2 for at least. The changed constraint therefore
            // still holds there.
            constant = c.expression().constant() - at_truth(c) - margin;
          } else {
            constant = value(rng);
          }
          if (!solver.update_constant(c, constant)) {
            ASSERT_TRUE(conflicting);
            ++dropped;
            present.erase(present.begin() + static_cast<long>(k));
          }
        } else if (roll < 15 && !present.empty()) {
          size_t k = static_cast<size_t>(coin(rng)) % present.size();
          ASSERT_TRUE(solver.remove_constraint(present[k]));
          present.erase(present.begin() + static_cast<long>(k));
        } else {
          size_t i = pick(), j = pick();
          // ci is 1 to 3 and cj is -1, 0 or 1. i and j may be the same, so 1 and -1 can cancel and
          // leave no variable at all.
          double ci = 1 + coin(rng) % 3, cj = coin(rng) % 3 - 1.0;
          Expression lhs = Expression(vars[i]) * ci + Expression(vars[j]) * cj;
          double truth_value = ci * truth[i] + cj * truth[j];
          Relation rel = roll < 50 ? Relation::Equal
                                   : (roll < 75 ? Relation::LessOrEqual : Relation::GreaterOrEqual);
          double margin = rel == Relation::Equal ? 0 : (rel == Relation::LessOrEqual ? 3 : -3);
          bool required = coin(rng) < 60;
          // Optional constraints get a random right side in both passes, since missing them is
          // allowed.
          double rhs = required && !conflicting ? truth_value + margin : value(rng);
          Constraint c(lhs, rel, Expression(rhs),
                       required ? Strength::required() : Strength::weight(1 + coin(rng)));
          auto result = solver.add_constraint(c);
          if (result == Solver::AddResult::Unsatisfiable) {
            ASSERT_TRUE(conflicting && required);
            ASSERT_FALSE(solver.has_constraint(c));
            ++dropped;
          } else {
            ASSERT_EQ(result, Solver::AddResult::Added);
            present.push_back(c);
          }
        }
        ASSERT_EQ(solver.constraint_count(), present.size());
        solver.update_variables();
        for (const Constraint& c : present) {
          if (!c.strength().is_required()) continue;
          double v = c.expression().value();
          // The expression keeps the constant it was built with, so the difference to the solver's
          // current one is added. Built with -10 and now -25, variable terms of 25 give 15 - 15 =
          // 0.
          double constant = solver.current_constant(c) - c.expression().constant();
          v += constant;
          switch (c.relation()) {
            case Relation::Equal:
              ASSERT_NEAR(v, 0, 1e-5) << "round " << round << " step " << step;
              break;
            case Relation::LessOrEqual:
              ASSERT_LE(v, 1e-5) << "round " << round << " step " << step;
              break;
            case Relation::GreaterOrEqual:
              ASSERT_GE(v, -1e-5) << "round " << round << " step " << step;
              break;
          }
        }
      }
    }
    if (conflicting) {
      // Makes sure that the second pass really met conflicts.
      EXPECT_GT(dropped, 0);
    }
  }
}

}  // namespace
