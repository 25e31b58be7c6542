// Neighbour and nearest lookups, forgetting and removing elements, and the walks over view and
// layer trees they stand on.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "libs/diruzirev/ConstraintsTarget.h"
#include "libs/diruzirev/Layout.h"
#include "libs/diruzirev/Meta.h"
#include "libs/diruzirev/TreeWalk.h"
#include "platform/appkit/Layer.h"
#include "tests/libs/diruzirev/ScriptLayout.h"

namespace test_tree_lookup_tests {
namespace {

using namespace DiruziRev;
using diruzirev_test::as;
using diruzirev_test::ScriptLayout;
using diruzirev_test::sym;
namespace ak = platform::appkit;
using V = pf::Value;

V value(const std::shared_ptr<pf::Object>& o) {
  return V(o);
}

// Siblings A, B, C, D under the root; B and D are named :x, A and B also :y. A lone view with a
// child named :z stands outside the tree, and a second :z inside it. A child layout is :kid.
struct Siblings {
  std::shared_ptr<ScriptLayout> layout = ScriptLayout::make();
  std::shared_ptr<ScriptLayout> kid = ScriptLayout::make();
  // These are filled while the script runs, so they are nil until the constructor has called
  // view(). inner_z is a child of d, which puts it one level below the siblings.
  V a, b, c, d, lone, lone_child, inner_z;
  // Both scripts are set before view() builds the tree, and the script of the outer layout
  // captures this to store the elements it makes.
  Siblings() {
    kid->script = [](ScriptLayout& l) { l.root(sym("kid_root")); };
    layout->script = [this](ScriptLayout& l) {
      l.root(sym("root"), {}, [&] {
        a = l.add(ak::View::klass(), sym("a"));
        b = l.add(ak::View::klass(), sym("x"));
        c = l.add(ak::View::klass(), sym("c"));
        d = l.add(ak::View::klass(), sym("x"),
                  [&] { inner_z = l.add(ak::View::klass(), sym("z")); });
        l.add(V(std::static_pointer_cast<pf::Object>(kid)), sym("kid"));
      });
      // The second names are given once the siblings exist, so :y lists a and then b, while each
      // keeps its first name as well.
      l.name_element(a, sym("y"));
      l.name_element(b, sym("y"));
    };
    layout->view();
    auto lone_view = ak::View::make();
    auto child = ak::View::make();
    lone_view->add_subview(child);
    lone = value(lone_view);
    lone_child = value(child);
    // This is named after the build, so the table lists :z for inner_z and for lone_child, and
    // only the place in the tree can decide which of them a search finds.
    layout->name_element(lone_child, sym("z"));
  }
};

// next and prev look along the order A, B, C, D from the start and never return the start, whereas
// nearest tests the start first. From C, both elements called :y lie before it, A and B, and prev
// has to give B. An unknown id, or a start id that names nothing, gives nil.
TEST(Neighbours, TheSiblingTable) {
  Siblings s;
  auto& l = *s.layout;
  EXPECT_EQ(l.next(sym("x"), s.a), s.b);
  EXPECT_EQ(l.next(sym("x"), s.b), s.d) << "the start itself is skipped";
  EXPECT_TRUE(l.next(sym("x"), s.d).is_nil());
  EXPECT_EQ(l.prev(sym("x"), s.d), s.b);
  EXPECT_EQ(l.prev(sym("x"), s.c), s.b);
  EXPECT_TRUE(l.prev(sym("x"), s.b).is_nil());
  EXPECT_EQ(l.prev(sym("y"), s.c), s.b) << "the closest, not the first";
  EXPECT_EQ(l.nearest(sym("x"), s.b), s.b) << "the start listed under the id";
  EXPECT_EQ(l.next(sym("x"), sym("a")), s.b) << "a start given by id";
  EXPECT_TRUE(l.next(sym("x"), sym("nothing")).is_nil());
  EXPECT_TRUE(l.nearest(sym("nothing"), s.a).is_nil());
}

// The lone view has no superview and so no siblings for next and prev to step through. nearest
// still goes down into its subviews, which is why it finds the child where the other two give nil.
TEST(Neighbours, AStartWithoutAContainerSearchesOnlyItsSubtree) {
  Siblings s;
  auto& l = *s.layout;
  EXPECT_TRUE(l.next(sym("z"), s.lone).is_nil());
  EXPECT_TRUE(l.prev(sym("z"), s.lone).is_nil());
  EXPECT_EQ(l.nearest(sym("z"), s.lone), s.lone_child);
  // From inside the tree the other :z is reached through the siblings.
  EXPECT_EQ(l.nearest(sym("z"), s.c), s.inner_z);
}

TEST(Neighbours, CurrentTargetsHelpersAndChildLayouts) {
  Siblings s;
  auto& l = *s.layout;
  // The target is an object wrapping view a, not a view itself. A call without a start must unwrap
  // it to find the siblings of a.
  auto target = std::make_shared<ConstraintsTarget>(s.a.object_as<ak::View>());
  l.context(V(std::static_pointer_cast<pf::Object>(target)),
            [&] { EXPECT_EQ(l.next(sym("x")), s.b) << "from the constraints target's view"; });
  l.context(s.c, [&] {
    // With c as the target, the delegate is a helper layout rather than the parent layout. Its
    // lookups start at c when no start is given, yet they use the names the parent's table holds.
    auto* helper = dynamic_cast<TreeLayout*>(l.layout_delegate().get());
    ASSERT_NE(helper, nullptr);
    EXPECT_FALSE(helper->is_parent_layout());
    EXPECT_EQ(helper->next(sym("x")), s.d);
    EXPECT_EQ(helper->prev(sym("x")), s.b);
    // c is not called :x, so its siblings are tried from the front of the container: a, then b,
    // which matches before d is reached.
    EXPECT_EQ(helper->nearest(sym("x")), s.b) << "siblings in the container's order";
    EXPECT_EQ(helper->next(sym("x"), s.a), s.b);
    // Through send, the start travels in a trailing dictionary under "from"; the selector form
    // "prev:from:" further down takes it as a plain second argument instead.
    EXPECT_EQ(helper->send("next", {sym("x"), V(pf::Dictionary{{"from", s.a}})}), s.b);
  });
  // The child layout was added under the root and is listed as :kid, but these searches compare
  // views of the tree, and the layout object is not one of them.
  EXPECT_TRUE(l.next(sym("kid"), s.a).is_nil()) << "a child layout is never a sibling";
  EXPECT_TRUE(l.prev(sym("kid"), s.c).is_nil());
  EXPECT_TRUE(l.nearest(sym("kid"), s.a).is_nil());
  EXPECT_EQ(l.send("prev:from:", {sym("x"), s.d}), s.b);
}

// ---- Walking ----

// root { p { s { s1 }, t { t1 } }, q { q1 } }, for views or layers.
template <class Node>
struct Tree {
  std::map<std::string, std::shared_ptr<Node>> n;
  // The order of the attach calls fixes the order of siblings, s before t and p before q, and the
  // expected walks below depend on it.
  Tree() {
    for (const char* name : {"root", "p", "s", "s1", "t", "t1", "q", "q1"})
      n[name] = Node::make();
    attach("root", "p");
    attach("p", "s");
    attach("s", "s1");
    attach("p", "t");
    attach("t", "t1");
    attach("root", "q");
    attach("q", "q1");
  }
  // The branch is chosen at compile time, so for a given Node only the matching add call is
  // instantiated.
  void attach(const char* up, const char* down) {
    if constexpr (std::is_same_v<Node, ak::Layer>)
      n[up]->add_sublayer(n[down]);
    else
      n[up]->add_subview(n[down]);
  }
  V operator[](const char* name) { return V(std::static_pointer_cast<pf::Object>(n[name])); }
  // An element that is not one of the eight nodes shows as "?", so a walk that strays out of the
  // tree is visible in the list of offered names.
  std::string name_of(const V& v) {
    for (auto& [name, node] : n)
      if (v == V(std::static_pointer_cast<pf::Object>(node))) return name;
    return "?";
  }
  // The names the search offers until it accepts one of `matches` (or ends).
  std::pair<std::string, std::vector<std::string>> search(const char* start,
                                                          std::set<std::string> matches) {
    // Each element is recorded before it is judged, so the accepted one is the last entry, and an
    // element offered twice would appear twice.
    std::vector<std::string> offered;
    V found = nearest((*this)[start], [&](const V& e) {
      offered.push_back(name_of(e));
      return matches.count(name_of(e)) > 0;
    });
    // An empty name stands for a search that accepted nothing; no node has that name, so it cannot
    // be confused with a match.
    return {found.is_nil() ? "" : name_of(found), offered};
  }
};

TEST(TreeWalk, NearestOrderOverViews) {
  Tree<ak::View> t;
  // An empty set accepts nothing, which forces the walk to its end and exposes the full order.
  auto [none, offered] = t.search("s", {});
  // From s the walk takes s and its child s1, the sibling t with t1, then climbs to p. p's subtree
  // is already done, so it goes on to p's sibling q with q1 and ends at root. Each node appears
  // once.
  EXPECT_EQ(offered, (std::vector<std::string>{"s", "s1", "t", "t1", "p", "q", "q1", "root"}));
  EXPECT_EQ(t.search("s", {"s1", "t1"}).first, "s1") << "own subtree first";
  EXPECT_EQ(t.search("s", {"t1", "p"}).first, "t1") << "a sibling's subtree before the parent";
  EXPECT_EQ(t.search("s", {"p", "q1"}).first, "p");
  EXPECT_EQ(t.search("s", {"q1"}).first, "q1") << "then the parent's siblings";
  EXPECT_EQ(t.search("s", {"s"}).second, (std::vector<std::string>{"s"}));
  // Detaching p makes it a top element. With no parent to climb to and no siblings, the walk must
  // stop after t1 and not reach q or root.
  t.n["p"]->remove_from_superview();
  EXPECT_EQ(t.search("p", {}).second, (std::vector<std::string>{"p", "s", "s1", "t", "t1"}))
      << "a first call on a top element stays inside its subtree";
  // A nil start must return before the predicate is called; the throwing predicate turns a single
  // call into a failure.
  EXPECT_TRUE(nearest(V(), [](const V&) -> bool { throw std::logic_error("asked"); }).is_nil());
}

TEST(TreeWalk, LayerTreesAlike) {
  Tree<ak::Layer> t;
  auto [none, offered] = t.search("s", {});
  EXPECT_EQ(offered, (std::vector<std::string>{"s", "s1", "t", "t1", "p", "q", "q1", "root"}));
  EXPECT_EQ(t.search("s", {"t1", "q"}).first, "t1");
  // siblings includes the element it is asked about, so a walk built on it has to skip the start
  // or it would be offered a second time.
  EXPECT_EQ(siblings(t["s"]), (pf::Array{t["s"], t["t"]})) << "the layer itself included";
  EXPECT_TRUE(children(t["s1"]).empty());
  EXPECT_TRUE(parent(t["root"]).is_nil());
  // Siblings are the children of the parent, so an element without a parent has an empty list and
  // does not even list itself.
  EXPECT_TRUE(siblings(t["root"]).empty());
  t.n["p"]->remove_from_superlayer();
  EXPECT_EQ(t.search("p", {}).second, (std::vector<std::string>{"p", "s", "s1", "t", "t1"}));
}

// ---- Forgetting and removing ----

struct Named {
  std::shared_ptr<ScriptLayout> layout = ScriptLayout::make();
  std::shared_ptr<ScriptLayout> kid = ScriptLayout::make();
  V one, two, three, unnamed, deep, kid_root;
  // The constructor sets the scripts but builds nothing, so tests can see what triggers the first
  // build. The script captures this and fills the members when it runs; the fixture must therefore
  // stay in place, and one, two and the others are nil until then.
  Named() {
    kid->script = [](ScriptLayout& l) { l.root(sym("kid_root")); };
    layout->script = [this](ScriptLayout& l) {
      l.root(sym("root"), {}, [&] {
        one = l.add(ak::View::klass(), sym("a"), [&] {
          l.add(ak::View::klass(), sym("inside"));
          unnamed = l.add(ak::View::klass());
          // Making the unnamed view the target puts deep beneath it, which gives a named view
          // whose parent has no id.
          l.context(unnamed, [&] { deep = l.add(ak::View::klass(), sym("deep")); });
        });
        two = l.add(ak::View::klass(), sym("pair"));
        three = l.add(ak::View::klass(), sym("pair"));
        l.add(V(std::static_pointer_cast<pf::Object>(kid)), sym("kid"));
      });
      l.name_element(one, sym("b"));
    };
  }
  // Returns null for a view that is in no superview, which is how the tests recognise a removed
  // view.
  ak::View* superview_of(const V& v) { return v.object_as<ak::View>()->superview(); }
};

TEST(Forgetting, OneViewUnderTwoIds) {
  Named n;
  // No view() call comes before this one. forget itself must bring about the build, since
  // otherwise nothing would be listed under :a.
  auto former = n.layout->forget(sym("a"));
  EXPECT_EQ(*former, (pf::Array{n.one}));
  EXPECT_TRUE(n.layout->get(sym("a")).is_nil());
  EXPECT_EQ(n.layout->get(sym("b")), n.one);
  EXPECT_NE(n.superview_of(n.one), nullptr) << "forgetting leaves the tree alone";

  // A fresh fixture is needed because :a is already gone from the first one. Unlike forget, remove
  // also takes the view out of its superview, although the view has another id.
  Named m;
  m.layout->remove(sym("a"));
  EXPECT_EQ(m.superview_of(m.one), nullptr);
  EXPECT_EQ(m.layout->get(sym("b")), m.one) << "still listed under the other id";
  // The id kept on the view itself is :b, and removing the entry for :a does not clear it.
  EXPECT_EQ(diruzi_rev_id(*m.one.as_object()), sym("b"));
}

TEST(Forgetting, RemoveOfTwoViewsAndListsKeptBefore) {
  Named n;
  n.layout->view();
  // The list is taken before the removal so that its identity can be compared afterwards. remove
  // drops the list from the table without emptying it, so a holder still sees both views.
  auto kept = n.layout->all(sym("pair"));
  auto removed = n.layout->remove(sym("pair"));
  EXPECT_EQ(*removed, (pf::Array{n.two, n.three})) << "in naming order";
  EXPECT_EQ(removed.get(), kept.get()) << "the very list the table held";
  EXPECT_EQ(n.superview_of(n.two), nullptr);
  EXPECT_EQ(n.superview_of(n.three), nullptr);
  EXPECT_TRUE(n.layout->get(sym("pair")).is_nil());
  EXPECT_TRUE(n.layout->all(sym("pair"))->empty());
  n.layout->name_element(n.two, sym("pair"));
  EXPECT_EQ(kept->size(), 2u) << "naming again starts a new list";
  EXPECT_NE(n.layout->all(sym("pair")).get(), kept.get());
}

TEST(Forgetting, ForgetViewTakesEveryOccurrence) {
  Named n;
  n.layout->view();
  // two is now listed twice, as two, three, two. Forgetting it once must leave just three; taking
  // out only the first match would leave three, two.
  n.layout->name_element(n.two, sym("pair"));
  EXPECT_EQ(n.layout->forget_view(sym("pair"), n.two), n.two);
  EXPECT_EQ(*n.layout->all(sym("pair")), (pf::Array{n.three}));
  // one exists but is not listed under :pair, so the answer is nil and the list stays as it is.
  EXPECT_TRUE(n.layout->forget_view(sym("pair"), n.one).is_nil());
  // Forgetting the last entry leaves an empty list that all returns again on the next call, while
  // get answers nil as it does for an unknown id.
  EXPECT_EQ(n.layout->forget_view(sym("pair"), n.three), n.three);
  auto empty = n.layout->all(sym("pair"));
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(empty.get(), n.layout->all(sym("pair")).get()) << "the table's own empty list";
  EXPECT_TRUE(n.layout->get(sym("pair")).is_nil());
}

// Below one stand the named view inside and an unnamed view that holds deep. The walk forgets
// inside by its own id but does not pass through the unnamed view, so deep stays listed.
TEST(Forgetting, ForgetTreeStopsBelowASubviewWithoutId) {
  Named n;
  n.layout->view();
  EXPECT_EQ(n.layout->forget_tree(sym("a"), n.one), n.one);
  EXPECT_TRUE(n.layout->get(sym("a")).is_nil());
  EXPECT_TRUE(n.layout->get(sym("inside")).is_nil()) << "a named subview goes with it";
  EXPECT_EQ(n.layout->get(sym("deep")), n.deep) << "below a subview without id nothing goes";
  EXPECT_EQ(n.layout->get(sym("b")), n.one) << "only the id given";
}

TEST(Forgetting, UnbuiltLayoutsChildLayoutsAndHelpers) {
  Named n;
  // The counter shows that the constructor ran no script. The remove that follows needs the names
  // the script gives, so it has to run the script once, and only then is n.one set.
  EXPECT_EQ(n.layout->layout_runs, 0);
  n.layout->remove(sym("a"));
  EXPECT_EQ(n.layout->layout_runs, 1) << "removing builds the tree first";
  EXPECT_EQ(n.superview_of(n.one), nullptr);

  // Adding the child layout put its root view into the outer tree. Keeping that view here lets the
  // test check later that it has left.
  auto kid_root = n.kid->view();
  ASSERT_NE(n.superview_of(kid_root), nullptr);
  auto removed = n.layout->remove(sym("kid"));
  // The returned list holds the layout object that was named :kid, not its root view, although it
  // is the root view that is taken out of the tree.
  EXPECT_EQ(*removed, (pf::Array{V(std::static_pointer_cast<pf::Object>(n.kid))}));
  EXPECT_EQ(n.superview_of(kid_root), nullptr) << "the child layout's root view leaves";
  EXPECT_EQ(n.kid->get(sym("kid_root")), kid_root) << "its own table is untouched";

  n.layout->context(n.two, [&] {
    auto* helper = dynamic_cast<TreeLayout*>(n.layout->layout_delegate().get());
    ASSERT_NE(helper, nullptr);
    // The helper removes through the parent's table: three leaves both its superview and the :pair
    // list, and two stays. A second removal of three finds no entry and answers nil.
    EXPECT_EQ(helper->remove_view(sym("pair"), n.three), n.three);
  });
  EXPECT_EQ(n.superview_of(n.three), nullptr);
  EXPECT_EQ(*n.layout->all(sym("pair")), (pf::Array{n.two}));
  EXPECT_TRUE(n.layout->remove_view(sym("pair"), n.three).is_nil());
}

}  // namespace
}  // namespace test_tree_lookup_tests
