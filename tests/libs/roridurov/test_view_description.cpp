// Descriptions of views (head, parent, inner details, style names), layers, and layout
// constraints (item names, formulas, priorities as the platform stores them).
#include <gtest/gtest.h>

#include "libs/roridurov/cocoa/Description.h"
#include "libs/roridurov/osx/ui/ViewDescription.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using RoridUrov::identity_text;

// Leaves the parenthesis open on purpose: the callers append the frame and any inner details
// before closing it.
std::string id(const void* p) {
  return "(#" + identity_text(p);
}

TEST(ViewDescription, PiecesParentAndOptions) {
  auto parent = ak::View::make(ak::Rect(0, 0, 300, 200));
  auto view = ak::View::make(ak::Rect(20, 10, 80, 24));
  parent->add_subview(view);
  // Head without its closing parenthesis, since inner details go between the frame and that
  // parenthesis.
  const std::string head = "NSView" + id(view.get()) + ", [[20.0, 10.0], [80.0, 24.0]]";
  const std::string child_of = ", child of NSView" + id(parent.get()) + ")";
  EXPECT_EQ(RoridUrov::to_s(*view), head + ")" + child_of);

  struct Case {
    pf::Dictionary options;
    std::string expected;
  };
  pf::Dictionary inner;
  inner.set("tag", pf::Value(int64_t(3)));
  inner.set("title", pf::Value("Save"));
  // Only false and nil suppress the parent part; 0 and "no" count as true. An inner dictionary
  // prints its text values quoted, whereas an inner text is inserted as it stands. Empty inner
  // details still add their separator, giving ", )", while false adds nothing.
  const Case cases[] = {
      {{{"superview", pf::Value(false)}}, head + ")"},
      {{{"superview", pf::Value()}}, head + ")"},
      {{{"superview", pf::Value(int64_t(0))}}, head + ")" + child_of},
      {{{"superview", pf::Value("no")}}, head + ")" + child_of},
      {{{"inner", pf::Value(inner)}, {"superview", pf::Value(false)}},
       head + ", tag: 3, title: \"Save\")"},
      {{{"inner", pf::Value(pf::Dictionary{})}}, head + ", )" + child_of},
      {{{"inner", pf::Value("")}}, head + ", )" + child_of},
      {{{"inner", pf::Value("as \"is\"")}}, head + ", as \"is\")" + child_of},
      {{{"inner", pf::Value(false)}}, head + ")" + child_of},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoridUrov::roridurov_to_s(*view, c.options), c.expected)
        << pf::Value(c.options).inspect();
  // Inner details must be a dictionary, a text or false; a number is refused instead of being
  // printed.
  EXPECT_THROW(RoridUrov::roridurov_to_s(*view, {{"inner", pf::Value(int64_t(1))}}),
               std::invalid_argument);

  // Outside a tree there is no parent part; an empty frame reads 0.0 four times; large and tiny
  // numbers take the exponent form.
  auto loose = ak::View::make(ak::Rect(0, 0.00001, 1e14, 0));
  // Even in exponent form the mantissa keeps a decimal: 0.00001 reads 1.0e-05 and 1e14 reads
  // 1.0e+14.
  EXPECT_EQ(RoridUrov::to_s(*loose),
            "NSView" + id(loose.get()) + ", [[0.0, 1.0e-05], [1.0e+14, 0.0]])");
  // Having a subview adds nothing; the description looks upwards only.
  EXPECT_EQ(RoridUrov::to_s(*parent),
            "NSView" + id(parent.get()) + ", [[0.0, 0.0], [300.0, 200.0]])");

  // By name, and as the inspect text of a view held in a value.
  EXPECT_EQ(
      view->send("roridurov_to_s:", {pf::Value(pf::Dictionary{{"superview", pf::Value(false)}})})
          .as_string(),
      head + ")");
  EXPECT_EQ(view->send("to_s").as_string(), RoridUrov::to_s(*view));
  // Called by name, the method needs a dictionary, and nil does not pass for an empty one.
  EXPECT_THROW(view->send("roridurov_to_s:", {pf::Value()}), std::invalid_argument);
  // The cast to the base object type lets the view be held in a value; nested in an array, it
  // still prints its full description.
  EXPECT_EQ(RoridUrov::inspect_text(
                pf::Value(pf::Array{pf::Value(std::static_pointer_cast<pf::Object>(view))})),
            "[" + RoridUrov::to_s(*view) + "]");
}

// A view class that answers "stylename" with what a test put there.
class Styled : public ak::View {
 public:
  // The function-local static registers the class once, on first use, and later calls return the
  // same entry. Naming the view class as parent lets inherited messages such as to_s reach these
  // views.
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& cls = [&]() -> pf::ClassInfo& {
      auto& c = pf::ClassRegistry::define("StyledTestView", &ak::View::klass());
      c.define_property("stylename");
      return c;
    }();
    return cls;
  }
  // Descriptions take the class name from here, which is why the heads below read StyledTestView
  // and not NSView.
  pf::ClassInfo& object_class() const override { return klass(); }
  // The style name is set by message, through the setter that the property definition provides, so
  // the description finds it the same way as on any class with that property.
  static std::shared_ptr<Styled> make(pf::Value name, const ak::Rect& frame = {}) {
    auto v = std::make_shared<Styled>();
    v->set_frame(frame);
    v->send("stylename=", {std::move(name)});
    return v;
  }
};

TEST(ViewDescription, StyleNamesFollowTheParentPart) {
  auto parent = ak::View::make();
  auto symbol = Styled::make(pf::Value::symbol("title"));
  parent->add_subview(symbol);
  // The style name comes last, after the parent part, and in inspect form: a symbol with its
  // colon, a text in quotes.
  EXPECT_EQ(RoridUrov::to_s(*symbol), "StyledTestView" + id(symbol.get()) +
                                          ", [[0.0, 0.0], [0.0, 0.0]]), child of NSView" +
                                          id(parent.get()) + ") stylename: :title");
  auto text = Styled::make(pf::Value("Title"));
  EXPECT_TRUE(RoridUrov::to_s(*text).ends_with(") stylename: \"Title\""));
  auto none = Styled::make(pf::Value());
  // A nil style name counts as none, so the text ends with the frame.
  EXPECT_TRUE(RoridUrov::to_s(*none).ends_with("]])"));
}

TEST(ViewDescription, LayersHaveTheHeadOnly) {
  auto super = ak::Layer::make();
  auto layer = ak::Layer::make(ak::Rect(1.5, 2, 10, 20));
  super->add_sublayer(layer);
  const std::string head = "CALayer" + id(layer.get()) + ", [[1.5, 2.0], [10.0, 20.0]]";
  EXPECT_EQ(RoridUrov::to_s(*layer), head + ")");
  // Even an explicit request for the parent has no effect on a layer, though this one sits inside
  // another; inner details are honoured as for views.
  EXPECT_EQ(RoridUrov::roridurov_to_s(
                *layer, {{"superview", pf::Value(true)}, {"inner", pf::Value("x: 1")}}),
            head + ", x: 1)");
  EXPECT_EQ(layer->send("to_s").as_string(), head + ")");
}

// Two sibling views under one parent give the constraints every relation the naming depends on: an
// item with itself, with its superview, and with an unrelated view.
class ConstraintDescription : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = ak::View::make(ak::Rect(0, 0, 400, 300));
    first = ak::View::make(ak::Rect(10, 10, 100, 20));
    second = ak::View::make(ak::Rect(10, 40, 100, 20));
    parent->add_subview(first);
    parent->add_subview(second);
  }
  std::shared_ptr<ak::LayoutConstraint> make(const std::shared_ptr<ak::View>& a,
                                             ak::LayoutAttribute at, ak::LayoutRelation rel,
                                             const std::shared_ptr<ak::View>& b,
                                             ak::LayoutAttribute at2, double m, double c) {
    return ak::LayoutConstraint::make(a, at, rel, b, at2, m, c);
  }
  // Assembles the full text around the parts a case supplies. Only the identity is taken from the
  // constraint, so names, priority and formula remain independent expectations.
  std::string expected(const ak::LayoutConstraint& c, const std::string& first_name,
                       const std::string& second_name, const std::string& priority,
                       const std::string& formula) {
    return "#<NSLayoutConstraint:#" + identity_text(&c) + " firstItem=" + first_name +
           " secondItem=" + second_name + " priority=" + priority + " formula=\"" + formula + "\">";
  }
  std::shared_ptr<ak::View> parent, first, second;
};

TEST_F(ConstraintDescription, FormulasNamesAndPriorities) {
  using A = ak::LayoutAttribute;
  using R = ak::LayoutRelation;
  // Taken after SetUp has built the tree, because a view's description includes its parent;
  // captured earlier, these texts would lack that part.
  const std::string v1 = RoridUrov::to_s(*first), v2 = RoridUrov::to_s(*second);
  const std::string p = RoridUrov::to_s(*parent);
  struct Case {
    std::shared_ptr<ak::LayoutConstraint> c;
    std::string first_name, second_name, formula;
  };
  // An item is named by its relation to the other one where there is one: :superview on either
  // side, :self for a second item equal to the first. A multiplier of 1 and a constant of 0 are
  // left out, so a lone width with constant 0 or -0.0 ends in a blank after the sign. A negative
  // constant keeps the plus, as in "+ -20.0".
  const Case cases[] = {
      {make(first, A::Width, R::Equal, nullptr, A::NotAnAttribute, 1, 100), v1, "nil",
       "first.width == 100.0"},
      {make(first, A::Width, R::Equal, nullptr, A::NotAnAttribute, 1, 0), v1, "nil",
       "first.width == "},
      {make(first, A::Width, R::Equal, nullptr, A::NotAnAttribute, 1, -0.0), v1, "nil",
       "first.width == "},
      {make(first, A::Left, R::Equal, parent, A::Left, 1, 20), v1, ":superview",
       "first.left == second.left + 20.0"},
      {make(parent, A::Left, R::Equal, first, A::Left, 1, -20), ":superview", v1,
       "first.left == second.left + -20.0"},
      {make(first, A::Width, R::Equal, first, A::Height, 2, 0), v1, ":self",
       "first.width == 2.0 \u00d7 first.height"},
      {make(first, A::Width, R::Equal, second, A::Width, 0.5, 10), v1, v2,
       "first.width == 0.5 \u00d7 second.width + 10.0"},
      {make(first, A::Height, R::GreaterThanOrEqual, nullptr, A::NotAnAttribute, 1, 44), v1, "nil",
       "first.height >= 44.0"},
      {make(first, A::CenterY, R::LessThanOrEqual, second, A::CenterY, 1, 0), v1, v2,
       "first.center_y <= second.center_y"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoridUrov::to_s(*c.c),
              expected(*c.c, c.first_name, c.second_name, "1000.0", c.formula));
  (void)p;

  const auto c = make(first, A::Width, R::Equal, nullptr, A::NotAnAttribute, 1, 100);
  // Priorities are stored in single precision, whose nearest value to 999.9 is about 999.9000244;
  // printing 15 significant digits makes the difference visible. A priority such as 750 is exact
  // and reads 750.0.
  c->set_priority(999.9);
  EXPECT_EQ(RoridUrov::to_s(*c),
            expected(*c, v1, "nil", "999.900024414062", "first.width == 100.0"));
  c->set_priority(750);
  EXPECT_EQ(c->send("to_s").as_string(), expected(*c, v1, "nil", "750.0", "first.width == 100.0"));
  // The missing attribute has a name of its own, although formulas leave out the whole second side
  // in that case.
  EXPECT_EQ(RoridUrov::attribute_symbol(ak::LayoutAttribute::NotAnAttribute), "none");
  EXPECT_EQ(RoridUrov::attribute_symbol(ak::LayoutAttribute::Baseline), "baseline");
  EXPECT_EQ(RoridUrov::relationship_symbol(ak::LayoutRelation::GreaterThanOrEqual), "gte");
}

TEST_F(ConstraintDescription, StyleNamesYieldToSelfAndSuperview) {
  using A = ak::LayoutAttribute;
  using R = ak::LayoutRelation;
  // Both views carry a style name, so each expected :self or :superview below shows the relation
  // taking precedence over it.
  auto box = Styled::make(pf::Value::symbol("box"));
  auto label = Styled::make(pf::Value::symbol("label"));
  box->add_subview(label);
  // The label has no special relation to name it by and prints its style name in place of the full
  // description. The box has a style name too, but as the label's parent it reads :superview.
  const auto inside = make(label, A::Top, R::Equal, box, A::Top, 1, 8);
  EXPECT_EQ(RoridUrov::to_s(*inside),
            expected(*inside, ":label", ":superview", "1000.0", "first.top == second.top + 8.0"));
  // With the items swapped the rule holds in the first position as well: the box is still
  // :superview, and the label keeps its style name.
  const auto outside = make(box, A::Top, R::Equal, label, A::Top, 1, 0);
  EXPECT_EQ(RoridUrov::to_s(*outside),
            expected(*outside, ":superview", ":label", "1000.0", "first.top == second.top"));
  // Only the second mention becomes :self; the first still needs a name that tells which view is
  // meant. In the formula both sides then say first.
  const auto own = make(label, A::Width, R::Equal, label, A::Height, 1, 0);
  EXPECT_EQ(RoridUrov::to_s(*own),
            expected(*own, ":label", ":self", "1000.0", "first.width == first.height"));
}

}  // namespace
