// Constraint records: vocabulary, relation and modifier words, resolution and activation, point
// and size records.
#include <gtest/gtest.h>

#include "libs/diruzirev/Constraint.h"
#include "libs/roridurov/cocoa/Description.h"
#include "tests/libs/diruzirev/ScriptLayout.h"
#include "tests/support/Support.h"

namespace {

using namespace DiruziRev;
using diruzirev_test::as;
using diruzirev_test::ScriptLayout;
using diruzirev_test::sym;
namespace ak = platform::appkit;
using V = pf::Value;

// Items convert to values one by one and keep their kind, so list({0, 1}) holds integers and
// list({0.5, 1}) a float and an integer.
V list(std::initializer_list<V> items) {
  return V(pf::Array(items));
}
V table(std::initializer_list<pf::Dictionary::Entry> entries) {
  return V(pf::Dictionary(entries));
}

// Only an exception of type E is turned into its text. Any other type passes through and fails the
// test, so callers check type and message together.
template <class E>
std::string message_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  // This text matches no expected message, so a call that raises nothing shows up as a mismatch.
  return "(nothing raised)";
}

TEST(Vocabulary, LookupTables) {
  struct Case {
    const char* name;
    std::function<V()> run;
    V expected;
  };
  // Attributes and priorities accept a name from their table or an integer, which passes through
  // unchecked, as 99 does. Orientation hands back a name it doesn't know instead of refusing it.
  // In the reverse direction an unknown attribute number gives :none, but an unknown relationship
  // number gives nil.
  const Case answers[] = {
      {"attribute center_y", [] { return V(Constraint::attribute_lookup(sym("center_y"))); },
       V(10)},
      {"attribute 99", [] { return V(Constraint::attribute_lookup(V(99))); }, V(99)},
      {"priority required", [] { return V(Constraint::priority_lookup(sym("required"))); },
       V(1000)},
      {"priority 999", [] { return V(Constraint::priority_lookup(V(999))); }, V(999)},
      {"relationship lte", [] { return V(Constraint::relationship_lookup(sym("lte"))); }, V(-1)},
      {"orientation vertical", [] { return Constraint::orientation_lookup(sym("vertical")); },
       V(1)},
      {"orientation 1", [] { return Constraint::orientation_lookup(V(1)); }, V(1)},
      {"orientation other", [] { return Constraint::orientation_lookup(sym("diagonal")); },
       sym("diagonal")},
      {"axis other", [] { return Constraint::axis_lookup(sym("x")); }, sym("x")},
      {"reverse 7", [] { return Constraint::attribute_reverse(7); }, sym("width")},
      {"reverse 0", [] { return Constraint::attribute_reverse(0); }, sym("none")},
      {"reverse 42", [] { return Constraint::attribute_reverse(42); }, sym("none")},
      {"relationship reverse 1", [] { return Constraint::relationship_reverse(1); }, sym("gte")},
      {"relationship reverse 2", [] { return Constraint::relationship_reverse(2); }, V()},
  };
  for (const Case& c : answers)
    EXPECT_EQ(c.run(), c.expected) << c.name;

  // The kind of the value matters: 7 names the width as an integer, yet 7.0 is refused, and so is
  // the string "width" where the symbol would do. Messages show the value in its inspected form,
  // with the colon, quotes or nil.
  const std::pair<std::function<void()>, std::string> refused[] = {
      {[] { Constraint::attribute_lookup(V(7.0)); }, "Unsupported attribute 7.0"},
      {[] { Constraint::attribute_lookup(sym("middle")); }, "Unsupported attribute :middle"},
      {[] { Constraint::attribute_lookup(V("width")); }, "Unsupported attribute \"width\""},
      {[] { Constraint::priority_lookup(sym("urgent")); }, "Unsupported priority :urgent"},
      {[] { Constraint::relationship_lookup(V()); }, "Unsupported relationship nil"},
  };
  // The lookups raise different types, so the loop catches their common base and compares the
  // text; the types are checked separately below.
  for (const auto& [run, message] : refused) {
    try {
      run();
      ADD_FAILURE() << message;
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  EXPECT_THROW(Constraint::attribute_lookup(V(7.0)), InvalidAttributeError);
  EXPECT_THROW(Constraint::priority_lookup(V(2.5)), InvalidPriorityError);
  EXPECT_THROW(Constraint::relationship_lookup(V(true)), InvalidRelationshipError);
  EXPECT_THROW(Constraint::axis_lookup(sym("horizontal")), std::runtime_error);

  // Numbers, lists and tables count as constants. A string is a calculation instead, and a symbol
  // such as :superview is not one, which leaves it free to name an element.
  for (const V& v : {V(2.5), list({1, 2}), table({})})
    EXPECT_TRUE(Constraint::is_constant(v)) << v.inspect();
  EXPECT_FALSE(Constraint::is_constant(V("50%")));
  EXPECT_TRUE(Constraint::is_calculate(V("50%")));
  EXPECT_FALSE(Constraint::is_calculate(sym("superview")));
}

TEST(Records, Construction) {
  auto view = V(ak::View::make());
  auto w = Constraint::make(view, sym("width"), V());
  EXPECT_EQ(w->attribute(), sym("width"));
  // The second attribute starts as a copy of the first, so relating a width to another element
  // means its width unless a word says otherwise.
  EXPECT_EQ(w->attribute2(), sym("width"));
  EXPECT_TRUE(w->relative_to().is_nil());
  EXPECT_TRUE(w->relationship().is_nil());
  EXPECT_EQ(w->multiplier(), V(1));
  // An integer 1 keeps later whole-number arithmetic in integers; a float here would change the
  // kind of the results.
  EXPECT_TRUE(w->multiplier().is_integer());
  EXPECT_EQ(w->constant(), V(0));
  EXPECT_TRUE(w->priority().is_nil());
  EXPECT_TRUE(w->identifier().is_nil());
  EXPECT_FALSE(w->compare_flag());
  EXPECT_EQ(w->active(), V(true));
  // A record made from a relationship alone has no attribute, and words that need one fail on it
  // later.
  auto e = Constraint::make_with_relationship(view, sym("equal"));
  EXPECT_TRUE(e->attribute().is_nil());
  EXPECT_TRUE(e->attribute2().is_nil());
  EXPECT_EQ(e->relationship(), sym("equal"));
}

// A record's fields after a sequence of words.
struct Fields {
  // Constant and multiplier are compared by value and by kind, so V(0) and V(0.0) are not
  // interchangeable in the expected rows.
  V relationship, constant, multiplier, relative_to, attribute2;
};

TEST(Records, RelationAndModifierWords) {
  auto view = V(ak::View::make());
  // The relationship is nil by default, so a row shows whether a word set it.
  auto rec = [&](const char* attribute, V relationship = V()) {
    return Constraint::make(view, sym(attribute), relationship);
  };
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Constraint>()> make;
    Fields expected;
  };
  const Case cases[] = {
      {"width equals 100",
       [&] {
         // A size can stand alone, so a plain constant leaves the second item nil.
         auto c = rec("width");
         c->equals(100);
         return c;
       },
       {sym("equal"), V(100), V(1), V(), sym("width")}},
      {"left equals 10 ties to the superview",
       [&] {
         // A position needs something to be measured from, so a plain constant fills in the
         // superview when no second item is named.
         auto c = rec("left");
         c->equals(10);
         return c;
       },
       {sym("equal"), V(10), V(1), sym("superview"), sym("left")}},
      {"a second item already named stays",
       [&] {
         // The second item must be named before equals, which fills in the superview only where it
         // finds nil.
         auto c = rec("left");
         c->set_relative_to(sym("header"));
         c->equals(10);
         return c;
       },
       {sym("equal"), V(10), V(1), sym("header"), sym("left")}},
      {"top equals another element's bottom",
       [&] {
         // Naming an element changes the second item and its attribute; the constant stays 0 and
         // the multiplier 1.
         auto c = rec("top");
         c->equals(sym("header"), sym("bottom"));
         return c;
       },
       {sym("equal"), V(0), V(1), sym("header"), sym("bottom")}},
      {"a second attribute with a constant is ignored",
       [&] {
         // With a constant there is no named element for :right to belong to, so the second
         // attribute stays :left.
         auto c = rec("left");
         c->equals(10, sym("right"));
         return c;
       },
       {sym("equal"), V(10), V(1), sym("superview"), sym("left")}},
      {"equals keeps a relationship given before",
       [&] {
         // Equals fills in the relationship only when it is nil, so :gte survives.
         auto c = rec("width", sym("gte"));
         c->equals(100);
         return c;
       },
       {sym("gte"), V(100), V(1), V(), sym("width")}},
      {"lte replaces it",
       [&] {
         // Unlike equals, lte overwrites whatever relationship the record had.
         auto c = rec("width", sym("gte"));
         c->lte(100);
         return c;
       },
       {sym("lte"), V(100), V(1), V(), sym("width")}},
      {"a percentage",
       [&] {
         // The percentage becomes the multiplier, 50 / 100 = 0.5, and the constant becomes a float
         // zero.
         auto c = rec("width");
         c->equals("50%");
         return c;
       },
       {sym("equal"), V(0.0), V(0.5), V(), sym("width")}},
      {"a percentage on a position",
       [&] {
         auto c = rec("left");
         c->equals("50%");
         return c;
       },
       {sym("equal"), V(0.0), V(0.5), sym("superview"), sym("left")}},
      {"a string without a percent sign",
       [&] {
         // Without the percent sign the number goes to the constant as 20.0, and the multiplier
         // drops to 0, which cancels any second item.
         auto c = rec("width");
         c->equals("20");
         return c;
       },
       {sym("equal"), V(20.0), V(0), V(), sym("width")}},
      {"equals nil removes the second item",
       [&] {
         // Nil is a real argument here: it clears the second item and still sets the relationship,
         // while the constant keeps its 0.
         auto c = rec("left");
         c->set_relative_to(sym("header"));
         c->equals(V());
         return c;
       },
       {sym("equal"), V(0), V(1), V(), sym("left")}},
      {"of after a percentage",
       [&] {
         // Of sets the second item and nothing else, so the 0.5 from the percentage is kept.
         auto c = rec("width");
         c->equals("50%").of(sym("superview"));
         return c;
       },
       {sym("equal"), V(0.0), V(0.5), sym("superview"), sym("width")}},
      {"of leaves the relationship alone",
       [&] {
         auto c = rec("width");
         c->of(sym("header"));
         return c;
       },
       {V(), V(0), V(1), sym("header"), sym("width")}},
      {"plus after a relation adds",
       [&] {
         // The relationship is already set, so the amount is added as given: 0 + 10 = 10.
         auto c = rec("top");
         c->equals(sym("superview")).plus(10);
         return c;
       },
       {sym("equal"), V(10), V(1), sym("superview"), sym("top")}},
      {"plus before any relation subtracts",
       [&] {
         // While the relationship is nil the sign is turned around: 0 - 10 = -10. The new constant
         // also ties a position such as top to the superview.
         auto c = rec("top");
         c->plus(10);
         return c;
       },
       {V(), V(-10), V(1), sym("superview"), sym("top")}},
      {"minus after a relation subtracts",
       [&] {
         // After a relation minus takes away as written: 30 - 5 = 25.
         auto c = rec("width");
         c->equals(30).minus(5);
         return c;
       },
       {sym("equal"), V(25), V(1), V(), sym("width")}},
      {"minus before a relation adds",
       [&] {
         // The same turned sign makes minus add before a relation: 0 + 5 = 5. A width gets no
         // second item from this.
         auto c = rec("width");
         c->minus(5);
         return c;
       },
       {V(), V(5), V(1), V(), sym("width")}},
      {"times then divided_by",
       [&] {
         // 1 * 2 = 2, then 2 / 4 = 0.5. Dividing must leave the integers here, or the result would
         // be 0.
         auto c = rec("width");
         c->equals(sym("header")).times(2).divided_by(4);
         return c;
       },
       {sym("equal"), V(0), V(0.5), sym("header"), sym("width")}},
      {"a constant keeps a named second item",
       [&] {
         // The second item is already :header, so setting a constant afterwards does not replace
         // it with the superview.
         auto c = rec("left");
         c->equals(sym("header"));
         c->set_constant(3);
         return c;
       },
       {sym("equal"), V(3), V(1), sym("header"), sym("left")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = c.make();
    EXPECT_EQ(r->relationship(), c.expected.relationship);
    EXPECT_EQ(r->constant(), c.expected.constant);
    // Equality alone might let an integer pass for a float, so the kinds are compared too.
    EXPECT_EQ(r->constant().kind(), c.expected.constant.kind());
    EXPECT_EQ(r->multiplier(), c.expected.multiplier);
    EXPECT_EQ(r->multiplier().kind(), c.expected.multiplier.kind());
    EXPECT_EQ(r->relative_to(), c.expected.relative_to);
    EXPECT_EQ(r->attribute2(), c.expected.attribute2);
  }
}

TEST(Records, ComparisonPriorityIdentifierAndRefusals) {
  auto view = V(ak::View::make());
  auto w = Constraint::make(view, sym("width"), V());
  // Called without a value, is only raises the flag and returns the record; the comparison that
  // follows supplies relationship and constant.
  EXPECT_EQ(&w->is(), w.get());
  EXPECT_TRUE(w->compare_flag());
  EXPECT_TRUE(w->relationship().is_nil());
  // The raised flag turns the comparison into a relation word: it stores equal and 5, lowers the
  // flag and returns the record.
  EXPECT_EQ(w->compare_equal(5), V(std::static_pointer_cast<pf::Object>(w)));
  EXPECT_EQ(w->relationship(), sym("equal"));
  EXPECT_EQ(w->constant(), V(5));
  EXPECT_FALSE(w->compare_flag());
  EXPECT_EQ(w->compare_equal(5), V(false));  // an identity test now
  // With the flag lowered, an equality test still has a meaning, but an ordering between records
  // has none and is refused.
  EXPECT_THROW(w->compare_at_least(5), pf::NoMethodError);
  // With a value, is stores it and leaves the flag raised, so a comparison may still follow and
  // replace it, as the next one does with 9.
  w->is(7);
  EXPECT_EQ(w->constant(), V(7));
  EXPECT_TRUE(w->compare_flag());
  w->compare_at_least(9);
  EXPECT_EQ(w->relationship(), sym("gte"));
  auto f = Constraint::make(view, sym("width"), V());
  // False counts as no value: the flag goes up, but no relationship is set.
  f->is(V(false));
  EXPECT_TRUE(f->compare_flag());
  EXPECT_TRUE(f->relationship().is_nil());
  // By name, as layout code reaches it.
  auto g = Constraint::make(view, sym("left"), V());
  // Sent by name, the pair takes the same path as the direct calls, including the superview filled
  // in for a position with a constant.
  g->send("is");
  g->send(">=", {20});
  EXPECT_EQ(g->relationship(), sym("gte"));
  EXPECT_EQ(g->relative_to(), sym("superview"));

  EXPECT_TRUE(w->priority().is_nil());
  // With an argument priority sets and returns the record for chaining; without one it reads the
  // field.
  EXPECT_EQ(&w->priority(sym("low")), w.get());
  EXPECT_EQ(w->priority(), sym("low"));
  EXPECT_EQ(w->send("priority"), sym("low"));
  w->identified_by(V("grow"));
  EXPECT_EQ(w->identifier(), V("grow"));
  EXPECT_EQ(w->send("identifier"), V("grow"));

  // A zero divisor is refused before it can reach a platform constraint.
  EXPECT_THROW(w->divided_by(0), std::invalid_argument);
  EXPECT_THROW(w->divided_by(0.0), std::invalid_argument);
  // Both refusals came before the division, so the multiplier is still the integer 1.
  EXPECT_EQ(w->multiplier(), V(1));
  // A record without an attribute cannot take a constant; the value stays stored.
  auto bare = Constraint::make_with_relationship(view, sym("equal"));
  EXPECT_THROW(bare->set_constant(4), InvalidAttributeError);
  // The value is written before the attribute is looked up, so the exception does not undo it.
  EXPECT_EQ(bare->constant(), V(4));
  EXPECT_THROW(w->plus(V("many")), pf::ValueTypeError);
  // The 9 from the comparison above is still there: a value that can't be added leaves the
  // constant as it was.
  EXPECT_EQ(w->constant(), V(9));
}

// A built tree for resolving records: root > box > inner, root > sibling; a second root apart.
struct Tree {
  std::shared_ptr<ScriptLayout> layout = ScriptLayout::make();
  std::shared_ptr<ak::View> root, box, inner, sibling, stranger, other_root;
  // The constructor builds the tree at once, so a test can resolve records without any further
  // setup.
  Tree() {
    layout->script = [](ScriptLayout& l) {
      l.root(ak::View::klass(), sym("root"), [&] {
        l.add(ak::View::klass(), sym("box"), [&] { l.add(ak::View::klass(), sym("inner")); });
        l.add(ak::View::klass(), sym("sibling"));
      });
    };
    // Asking for the view runs the script and registers the names, so the lookups by name have to
    // come after it.
    root = as<ak::View>(layout->view());
    box = as<ak::View>(layout->get(sym("box")));
    inner = as<ak::View>(layout->get(sym("inner")));
    sibling = as<ak::View>(layout->get(sym("sibling")));
    // The stranger belongs to a tree the layout knows nothing about. Its parent is kept as a
    // member because the expected error text names it.
    stranger = ak::View::make();
    other_root = ak::View::make();
    other_root->add_subview(stranger);
  }
  std::shared_ptr<Constraint> rec(const std::shared_ptr<ak::View>& v, const char* attribute) {
    return Constraint::make(V(v), sym(attribute), V());
  }
};

TEST(Resolution, ItemsAndTheViewThatHoldsTheConstraint) {
  Tree t;
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Constraint>()> make;
    // The views expected as first item, second item and holder; a null second item means the
    // constraint stands alone.
    std::shared_ptr<ak::View> first;
    std::shared_ptr<ak::View> second;
    std::shared_ptr<ak::View> holder;
  };
  const Case cases[] = {
      {"a fixed width",
       [&] {
         // With no second item the view itself holds the constraint.
         auto c = t.rec(t.box, "width");
         c->equals(50);
         return c;
       },
       t.box, nullptr, t.box},
      {"to the superview",
       [&] {
         auto c = t.rec(t.box, "left");
         c->equals(10);
         return c;
       },
       t.box, t.root, t.root},
      {"between siblings",
       [&] {
         // Neither sibling contains the other, so the holder is their nearest shared ancestor, the
         // root.
         auto c = t.rec(t.box, "left");
         c->equals(sym("sibling"), sym("right"));
         return c;
       },
       t.box, t.sibling, t.root},
      {"to a view inside",
       [&] {
         // A view counts among its own ancestors, so box holds a constraint that reaches into it
         // and the search does not go up to root.
         auto c = t.rec(t.box, "top");
         c->equals(sym("inner"));
         return c;
       },
       t.box, t.inner, t.box},
      {"self",
       [&] {
         // The name :self resolves to the element passed to resolve_all, so both items are box and
         // box is the holder.
         auto c = t.rec(t.box, "width");
         c->equals(sym("self"), sym("height"));
         return c;
       },
       t.box, t.box, t.box},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = c.make();
    // The holder is worked out from resolved items, so an unresolved record has none to give.
    EXPECT_EQ(r->common_ancestor(), nullptr);  // nothing before resolution
    const PlatformConstraints& made = r->resolve_all(*t.layout, t.box);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->first_item(), c.first);
    EXPECT_EQ(made[0]->second_item(), c.second);
    EXPECT_EQ(r->common_ancestor(), c.holder);
    r->activate();
    r->activate();  // a second activation installs nothing more
    // The constraint is looked for by identity, so a second installation would raise the count to
    // 2.
    EXPECT_EQ(std::count(c.holder->constraints().begin(), c.holder->constraints().end(), made[0]),
              1);
    // Another view is passed on purpose. A resolved record ignores it and returns the very same
    // list.
    EXPECT_EQ(&r->resolve_all(*t.layout, t.inner), &made);  // resolved once
  }
  // Views in two trees: each is named by its one-line description (class, identity, frame as
  // stored, parent).
  t.box->set_frame(ak::Rect(20, 10, 80, 24));
  // The values cover how numbers are printed: a fraction, a whole number shown with .0 and a large
  // one shown with an exponent.
  t.stranger->set_frame(ak::Rect(0.5, 0, 1e14, 3));
  auto far = t.rec(t.box, "left");
  far->equals(V(t.stranger));
  // Resolving works across separate trees; the missing ancestor is noticed only when the holder is
  // asked for.
  far->resolve_all(*t.layout, t.box);
  // Identities differ from run to run, so the expected text is put together from the live views.
  const auto id = [](const std::shared_ptr<ak::View>& v) {
    return RoridUrov::identity_text(v.get());
  };
  EXPECT_EQ(message_of<NoCommonAncestorError>([&] { far->common_ancestor(); }),
            "No common ancestors between NSView(#" + id(t.box) +
                ", [[20.0, 10.0], [80.0, 24.0]]), child of NSView(#" + id(t.root) +
                ") and NSView(#" + id(t.stranger) +
                ", [[0.5, 0.0], [1.0e+14, 3.0]]), child of NSView(#" + id(t.other_root) + ")");
  // Unknown names fail at resolution and leave the record unresolved.
  auto unnamed = t.rec(t.box, "left");
  // Of names the second item but gives no relationship, so the record is still incomplete.
  unnamed->of(sym("sibling"));
  EXPECT_EQ(message_of<InvalidRelationshipError>([&] { unnamed->resolve_all(*t.layout, t.box); }),
            "Unsupported relationship nil");
  EXPECT_FALSE(unnamed->resolved());
  // A location equal to a constant is the platform's to refuse.
  auto lone = t.rec(t.box, "left");
  // The string gives constant 20.0 and multiplier 0, so the edge would be tied to a bare number.
  // The exception comes before anything is stored, and the record stays unresolved.
  lone->equals("20");  // multiplier 0
  EXPECT_THROW(lone->resolve_all(*t.layout, t.box), std::invalid_argument);
  EXPECT_FALSE(lone->resolved());
}

TEST(Resolution, LaterChangesAndActivation) {
  Tree t;
  auto r = t.rec(t.box, "left");
  r->equals(10).priority(sym("high")).identifier(V("edge"));
  // This is a reference to the record's own list, so the checks below see later changes without
  // resolving again.
  const auto& made = r->resolve_all(*t.layout, t.box);
  EXPECT_EQ(made[0]->priority(), 750);
  EXPECT_EQ(made[0]->identifier(), "edge");
  // After resolution a new constant is passed on to the platform constraint, first as 20 and then,
  // with plus, as 25.
  r->set_constant(20);
  EXPECT_EQ(made[0]->constant(), 20);
  r->plus(5);
  EXPECT_EQ(made[0]->constant(), 25);
  // Multiplier and priority are different: once resolved, changes to them stay in the record, and
  // the platform constraint keeps 1 and 750.
  r->times(3);
  r->priority(sym("low"));
  EXPECT_EQ(made[0]->multiplier(), 1);
  EXPECT_EQ(made[0]->priority(), 750);

  // Before resolution the flag is only recorded; after, activation moves the platform constraint.
  auto quiet = t.rec(t.box, "width");
  quiet->equals(40).deactivate();
  EXPECT_EQ(quiet->active(), V(false));
  quiet->resolve_all(*t.layout, t.box);
  // Resolving creates the platform constraint but does not install it on a view.
  EXPECT_TRUE(t.box->constraints().empty());
  r->activate();
  // The constraint ties box to its superview, so it is installed on root and not on box.
  EXPECT_EQ(t.root->constraints().size(), 1u);
  r->deactivate();
  EXPECT_TRUE(t.root->constraints().empty());
  // On an unresolved record deactivate sets the field to false, as with quiet above; on a resolved
  // one it removes the platform constraint and leaves the field alone.
  EXPECT_EQ(r->active(), V(true));  // the field keeps its value once resolved

  // A priority of zero and an empty identifier count; nil and false do not.
  auto zero = t.rec(t.box, "width");
  // Only nil and false mean that nothing was given, so 0 is passed on as a real priority.
  zero->equals(1).priority(V(0)).identifier(V(""));
  EXPECT_EQ(zero->resolve_all(*t.layout, t.box)[0]->priority(), 0);
  auto none = t.rec(t.box, "width");
  none->equals(1).priority(V(false));
  // False falls back to 1000, the value of :required.
  EXPECT_EQ(none->resolve_all(*t.layout, t.box)[0]->priority(), 1000);
  // A priority outside the table fails at resolution and nothing is kept.
  auto odd = t.rec(t.box, "width");
  // The word accepts any symbol; the table is consulted only during resolution, so that is where
  // the error appears.
  odd->equals(1).priority(sym("urgent"));
  EXPECT_THROW(odd->resolve_all(*t.layout, t.box), InvalidPriorityError);
  EXPECT_FALSE(odd->resolved());
}

TEST(PointRecords, ValuesPairsAndResolution) {
  Tree t;
  auto view = V(t.box);
  // The relationship is passed explicitly as nil, which differs from leaving it out: a record made
  // without one starts as equal.
  auto point = [&](V relationship = V()) {
    return PointConstraint::make(view, list({sym("center_x"), sym("center_y")}), relationship);
  };
  auto fresh = PointConstraint::make(view);
  EXPECT_EQ(fresh->constant(), list({0, 0}));
  EXPECT_EQ(fresh->multiplier(), list({1, 1}));
  EXPECT_EQ(fresh->relationship(), sym("equal"));

  struct Case {
    const char* name;
    std::function<void(Constraint&)> words;
    V constant, multiplier, relative_to;
  };
  // Setting a constant ties a point to the superview unless a second item is named; the other
  // words here leave the second item nil. A single number applies to both coordinates.
  const Case cases[] = {
      {"constant 5", [](Constraint& c) { c.set_constant(5); }, list({5, 5}), list({1, 1}),
       sym("superview")},
      {"constant list",
       [](Constraint& c) {
         // The first two entries are x and y; anything after them is dropped.
         c.set_constant(list({3, 4, 9}));
       },
       list({3, 4}), list({1, 1}), sym("superview")},
      {"constant y only",
       [](Constraint& c) {
         // A coordinate missing from the table counts as 0.
         c.set_constant(table({{"y", 4}}));
       },
       list({0, 4}), list({1, 1}), sym("superview")},
      {"constant right means nothing",
       [](Constraint& c) {
         // Directions such as right are understood by plus and minus, not by a constant. The pair
         // stays at zero, yet the superview is still filled in.
         c.set_constant(table({{"right", 3}}));
       },
       list({0, 0}), list({1, 1}), sym("superview")},
      {"a named second item stays",
       [](Constraint& c) {
         c.set_relative_to(sym("header"));
         c.set_constant(1);
       },
       list({1, 1}), list({1, 1}), sym("header")},
      {"multiplier x only",
       [](Constraint& c) {
         c.set_multiplier(table({{"x", 2}}));
       },
       list({0, 0}), list({2, 1}), V()},
      {"plus x wins over right",
       [](Constraint& c) {
         // One key is chosen per coordinate, and they are not summed: x gives 1, not 1 + 3 = 4.
         c.plus(table({{"x", 1}, {"right", 3}}));
       },
       list({1, 0}), list({1, 1}), V()},
      {"plus right wins over left",
       [](Constraint& c) {
         c.plus(table({{"right", 3}, {"left", 2}}));
       },
       list({3, 0}), list({1, 1}), V()},
      {"plus left subtracts",
       [](Constraint& c) {
         // Left is the negative direction of x: 0 - 2 = -2.
         c.plus(table({{"left", 2}}));
       },
       list({-2, 0}), list({1, 1}), V()},
      {"plus up adds, down subtracts",
       [](Constraint& c) {
         // Up is positive and down negative on y: 0 + 2 = 2, then 2 - 5 = -3.
         c.plus(table({{"up", 2}})).plus(table({{"down", 5}}));
       },
       list({0, -3}), list({1, 1}), V()},
      {"minus left and down add",
       [](Constraint& c) {
         // Minus turns each direction around, so left gives 0 + 2 = 2 on x and down gives 0 + 2 =
         // 2 on y.
         c.minus(table({{"left", 2}})).minus(table({{"down", 2}}));
       },
       list({2, 2}), list({1, 1}), V()},
      {"plus never negates", [](Constraint& c) { c.plus(10); }, list({10, 10}), list({1, 1}), V()},
      {"times x only",
       [](Constraint& c) {
         // For a multiplier a missing coordinate means unchanged: y stays 1.
         c.times(table({{"x", 2}}));
       },
       list({0, 0}), list({2, 1}), V()},
      {"divided_by", [](Constraint& c) { c.divided_by(2); }, list({0, 0}), list({0.5, 0.5}), V()},
      {"divided_by a pair",
       [](Constraint& c) {
         // Each coordinate has its own divisor: 1 / 2 = 0.5 and 1 / 4 = 0.25.
         c.divided_by(list({2, 4}));
       },
       list({0, 0}), list({0.5, 0.25}), V()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = point(V());
    c.words(*r);
    EXPECT_EQ(r->constant(), c.constant);
    EXPECT_EQ(r->multiplier(), c.multiplier);
    EXPECT_EQ(r->relative_to(), c.relative_to);
    // None of these words sets a relationship, and unlike on a single record, plus does not depend
    // on one.
    EXPECT_TRUE(r->relationship().is_nil());
  }
  // Refused: a short list and zero divisors, before anything changes.
  auto r = point();
  EXPECT_THROW(r->set_constant(list({1})), std::invalid_argument);
  // The divisor for x is valid, so both must be checked before either is applied, or the
  // multiplier would end up half changed.
  EXPECT_THROW(r->divided_by(table({{"x", 2}, {"y", 0}})), std::invalid_argument);
  EXPECT_EQ(r->multiplier(), list({1, 1}));

  // Resolution: two platform constraints, each relating an attribute to the same attribute.
  auto centre = point(sym("equal"));
  // One word on the pair covers both platform constraints: each gets the same priority and
  // identifier.
  centre->equals(sym("superview")).priority(sym("high")).identifier(V("middle"));
  const auto& made = centre->resolve_all(*t.layout, t.box);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->first_attribute(), ak::LayoutAttribute::CenterX);
  EXPECT_EQ(made[0]->second_attribute(), ak::LayoutAttribute::CenterX);
  EXPECT_EQ(made[1]->first_attribute(), ak::LayoutAttribute::CenterY);
  EXPECT_EQ(made[1]->second_item(), t.root);
  for (const auto& p : made) {
    EXPECT_EQ(p->priority(), 750);
    EXPECT_EQ(p->identifier(), "middle");
  }
  // As with single records, the second call ignores the other view and returns the list already
  // made.
  EXPECT_EQ(&centre->resolve_all(*t.layout, t.inner), &made);
  // Each half of the pair goes to its own platform constraint: 5 to the first, 0 to the second.
  centre->plus(list({5, 0}));
  EXPECT_EQ(made[0]->constant(), 5);
  EXPECT_EQ(made[1]->constant(), 0);
  centre->times(2);
  // The changed multiplier stays in the record, so the platform constraint still has 1.
  EXPECT_EQ(made[0]->multiplier(), 1);
  centre->activate();
  // Both constraints tie box to its superview, so activation installs the two of them on root.
  EXPECT_EQ(t.root->constraints().size(), 2u);
  centre->deactivate();
  EXPECT_TRUE(t.root->constraints().empty());
  // A word with no value, relationship or verb cannot resolve, and nothing is kept.
  auto unfinished = point(V());
  EXPECT_EQ(
      message_of<InvalidRelationshipError>([&] { unfinished->resolve_all(*t.layout, t.box); }),
      "Unsupported relationship nil");
  EXPECT_FALSE(unfinished->resolved());
  // Pairs are the record's own.
  auto other = point();
  // If new records shared one default pair, this plus would show up in the next record as {1, 1}.
  other->plus(1);
  EXPECT_EQ(point()->constant(), list({0, 0}));
}

TEST(SizeRecords, ValuesPairsAndResolution) {
  Tree t;
  auto view = V(t.box);
  // Leaving the attribute out and naming :size must give the same record, with the two attributes
  // already spelled out.
  for (const auto& fresh : {SizeConstraint::make(view), SizeConstraint::make(view, sym("size"))}) {
    EXPECT_EQ(fresh->attribute(), list({sym("width"), sym("height")}));
    EXPECT_EQ(fresh->attribute2(), list({sym("width"), sym("height")}));
    EXPECT_EQ(fresh->relationship(), sym("equal"));
    EXPECT_EQ(fresh->constant(), list({0, 0}));
    EXPECT_EQ(fresh->multiplier(), list({1, 1}));
    EXPECT_TRUE(fresh->relative_to().is_nil());
  }
  // A nil attribute also falls back to width and height, as the check after the refused assignment
  // shows.
  auto s = SizeConstraint::make(view, V(), V());
  try {
    // The attribute pair of a size is fixed, so the setter answers as if it did not exist, naming
    // the record in its message.
    s->send("attribute=", {sym("left")});
    ADD_FAILURE();
  } catch (const pf::NoMethodError& e) {
    EXPECT_EQ(e.name(), "attribute=");
    EXPECT_EQ(std::string(e.what()), "undefined method `attribute=' for " + s->description() +
                                         ":DiruziRev::SizeConstraint");
  }
  EXPECT_EQ(s->attribute(), list({sym("width"), sym("height")}));
  // The second attribute is refused only after the first argument has been taken in, so the second
  // item and the relationship are already set when the exception arrives.
  EXPECT_THROW(s->equals(sym("superview"), sym("width")), pf::NoMethodError);
  EXPECT_EQ(s->relative_to(), sym("superview"));
  EXPECT_EQ(s->relationship(), sym("equal"));

  struct Case {
    const char* name;
    std::function<void(Constraint&)> words;
    V constant, multiplier;
  };
  const Case cases[] = {
      {"constant 10", [](Constraint& c) { c.set_constant(10); }, list({10, 10}), list({1, 1})},
      {"constant list",
       [](Constraint& c) {
         // As with points, entries after the first two are dropped.
         c.set_constant(list({100, 50, 7}));
       },
       list({100, 50}), list({1, 1})},
      {"constant w",
       [](Constraint& c) {
         c.set_constant(table({{"w", 5}}));
       },
       list({5, 0}), list({1, 1})},
      {"the short key wins",
       [](Constraint& c) {
         // For the width both keys are present and w gives 7; the height has only its long key and
         // takes 3.
         c.set_constant(table({{"width", 5}, {"w", 7}, {"height", 3}}));
       },
       list({7, 3}), list({1, 1})},
      {"an unknown key",
       [](Constraint& c) {
         // Point keys mean nothing to a size, and both halves stay at 0.
         c.set_constant(table({{"x", 1}}));
       },
       list({0, 0}), list({1, 1})},
      {"multiplier h",
       [](Constraint& c) {
         c.set_multiplier(table({{"h", 2}}));
       },
       list({0, 0}), list({1, 2})},
      {"plus, minus, plus height",
       [](Constraint& c) {
         // The width goes 0 + 10 - 5 = 5 and the height 0 + 20 - 5 + 4 = 19; the last table has no
         // width, so only the height changes.
         c.plus(list({10, 20})).minus(5).plus(table({{"height", 4}}));
       },
       list({5, 19}), list({1, 1})},
      {"plus never negates", [](Constraint& c) { c.plus(10); }, list({10, 10}), list({1, 1})},
      {"times then divided_by", [](Constraint& c) { c.times(2).divided_by(4); }, list({0, 0}),
       list({0.5, 0.5})},
      {"divided_by w",
       [](Constraint& c) {
         // The missing height keeps its integer 1, while the width becomes 1 / 2 = 0.5.
         c.divided_by(table({{"w", 2}}));
       },
       list({0, 0}), list({0.5, 1})},
      {"no known key changes nothing",
       [](Constraint& c) {
         // An unknown key is ignored without an error, so a misspelt one has no effect.
         c.plus(table({{"q", 1}}));
       },
       list({0, 0}), list({1, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = SizeConstraint::make(view, sym("size"), V());
    c.words(*r);
    EXPECT_EQ(r->constant(), c.constant);
    EXPECT_EQ(r->multiplier(), c.multiplier);
    EXPECT_TRUE(r->relationship().is_nil());
  }
  auto times_kind = SizeConstraint::make(view);
  times_kind->times(2);
  // Multiplying integers stays in integers; only a division brings in floats.
  EXPECT_TRUE(times_kind->multiplier().at(0).is_integer());
  // A list given as constant is copied: later arithmetic leaves the caller's list alone.
  V given = list({1, 2});
  auto copy = SizeConstraint::make(view);
  copy->set_constant(given);
  // The copy now holds {2, 3}. Working on the caller's list directly would have changed given as
  // well.
  copy->plus(1);
  EXPECT_EQ(given, list({1, 2}));
  EXPECT_THROW(copy->divided_by(table({{"h", 0}})), std::invalid_argument);

  auto sized = SizeConstraint::make(view, sym("size"), V());
  EXPECT_EQ(message_of<InvalidRelationshipError>([&] { sized->resolve_all(*t.layout, t.box); }),
            "Unsupported relationship nil");
  sized->equals(sym("superview")).priority(sym("high")).identifier(V("box-size"));
  const auto& made = sized->resolve_all(*t.layout, t.box);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->first_attribute(), ak::LayoutAttribute::Width);
  // Each platform constraint relates a dimension to the same one of the second item: width to
  // width, height to height.
  EXPECT_EQ(made[0]->second_attribute(), ak::LayoutAttribute::Width);
  EXPECT_EQ(made[1]->first_attribute(), ak::LayoutAttribute::Height);
  EXPECT_EQ(made[1]->second_item(), t.root);
  EXPECT_EQ(made[1]->priority(), 750);
  EXPECT_EQ(made[1]->identifier(), "box-size");
  EXPECT_EQ(&sized->resolve_all(*t.layout, t.box), &made);
  // A single number reaches both platform constraints, since plus applies it to each half.
  sized->plus(5);
  EXPECT_EQ(made[0]->constant(), 5);
  EXPECT_EQ(made[1]->constant(), 5);
  sized->times(2);
  EXPECT_EQ(made[0]->multiplier(), 1);
  // Calling update_constraint on a resolved record gives a list; on a fresh one, as in the last
  // check of this test, it gives nil.
  EXPECT_EQ(sized->update_constraint(), list({0, 1}));

  auto absolute = SizeConstraint::make(view);
  absolute->set_constant(list({30, 40}));
  // With the second item cleared after the constant is set, the record becomes a fixed size of 30
  // by 40 that refers to no other view.
  absolute->set_relative_to(V());
  const auto& fixed = absolute->resolve_all(*t.layout, t.box);
  EXPECT_EQ(fixed[0]->second_item(), nullptr);
  EXPECT_EQ(fixed[1]->constant(), 40);
  EXPECT_TRUE(SizeConstraint::make(view)->update_constraint().is_nil());
}

}  // namespace
