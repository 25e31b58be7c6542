// Context pushes, deferred blocks, tree building, the view layout, lookup by id.
#include <gtest/gtest.h>

#include "libs/diruzirev/Meta.h"
#include "libs/diruzirev/Parent.h"
#include "platform/appkit/Controls.h"
#include "tests/libs/diruzirev/ScriptLayout.h"
#include "tests/support/Support.h"

namespace {

using namespace DiruziRev;
using diruzirev_test::as;
using diruzirev_test::ScriptLayout;
using diruzirev_test::sym;
namespace ak = platform::appkit;
using radodora::testing::LogCapture;

// Builds layouts from a `script` function that each test assigns, then checks the contexts,
// queues, view trees and id tables that result. A test usually sets the script first and calls
// view(), which runs it on first use and answers the root; after a successful build, later calls
// do not run it again. Contexts form a stack of target and parent proxy. Blocks given to
// `deferred` wait for the end of the outermost context or, during a build, for the end of the
// whole script. Errors must leave both the stack and the build state ready for further use, so
// several tests go on working with a layout that has just failed.
pf::Value view_value(const std::shared_ptr<ak::View>& v) {
  return pf::Value(std::static_pointer_cast<pf::Object>(v));
}

// Answers the children in the order the view holds them, back to front, so one comparison checks
// both membership and stacking. The pointers own nothing and hold good while something else keeps
// the children alive.
std::vector<ak::View*> subviews(const pf::Value& v) {
  std::vector<ak::View*> out;
  for (const auto& s : as<ak::View>(v)->subviews())
    out.push_back(s.get());
  return out;
}

// ---- Context ----------------------------------------------------------------------------------

TEST(Context, NestedPushesAndWhatTheyRestore) {
  auto layout = ScriptLayout::make();
  auto outer = view_value(ak::View::make(ak::Rect(0, 0, 300, 200)));
  auto inner = view_value(ak::View::make());
  EXPECT_EQ(layout->context(outer), outer);  // no body: nothing pushed
  // The symbol comes back as given although no element has that id: without a body, `context` does
  // not look it up.
  EXPECT_EQ(layout->context(sym("header")), sym("header"));
  EXPECT_FALSE(layout->has_context());

  layout->context(outer, [&] {
    EXPECT_EQ(layout->target(), outer);
    // At the outermost level the parent is a proxy around nil, not a null pointer, so code inside
    // a context can ask it for geometry without a null check.
    EXPECT_TRUE(layout->parent()->element().is_nil());
    auto outer_parent = layout->parent();
    layout->context(inner, [&] {
      EXPECT_EQ(layout->target(), inner);
      EXPECT_EQ(layout->parent()->element(), outer);
      // The proxy reads the frame of the enclosing element: `outer` is 300 by 200, so code that
      // works on `inner` sees a width of 300.
      EXPECT_EQ(layout->parent()->width(), pf::Value(300.0));
    });
    EXPECT_EQ(layout->target(), outer);
    // Leaving the inner context puts back the very same proxy object, since comparing shared
    // pointers compares addresses.
    EXPECT_EQ(layout->parent(), outer_parent);
  });
  EXPECT_FALSE(layout->has_context());
  // With the stack empty the pointer itself is null, unlike the nil-element proxy of an outermost
  // context.
  EXPECT_EQ(layout->parent(), nullptr);
}

TEST(Context, HelperObjectsAreCachedWithTheElement) {
  auto layout = ScriptLayout::make();
  auto other = ScriptLayout::make();
  auto element = view_value(ak::View::make());
  std::shared_ptr<BaseLayout> first;
  // The helper is held past the end of the context so that the checks below can ask it about the
  // layout it served.
  layout->context(element, [&] { first = layout->layout_delegate(); });
  ASSERT_TRUE(first);
  EXPECT_EQ(&first->object_class(), &NSViewHelpers::klass());
  // The helper is stored in the element's own metadata under `delegate`. That is where a second
  // layout finds it, so the cache belongs to the element and not to the layout.
  EXPECT_EQ(diruzi_rev_meta(element).get(sym("delegate")),
            pf::Value(std::static_pointer_cast<pf::Object>(first)));
  EXPECT_EQ(first->parent_layout(), layout);
  other->context(element, [&] {
    EXPECT_EQ(other->layout_delegate(), first);  // the same helper, re-pointed
    EXPECT_EQ(first->parent_layout(), other);
    // A helper answers what the layout it serves answers.
    EXPECT_EQ(first->target(), element);
    // `first` pushed nothing itself; the answer comes from the stack of `other`, whose context is
    // open here.
    EXPECT_TRUE(first->has_context());
    EXPECT_FALSE(first->is_parent_layout());
  });
  // This tells the two roles apart: a helper answers false, while a layout answers true and names
  // itself as its parent layout.
  EXPECT_TRUE(layout->is_parent_layout());
  EXPECT_EQ(layout->parent_layout(), layout);
  // A helper whose layout is gone says so.
  other.reset();
  // The helper does not keep its layout alive. It was last pointed at `other`, so losing that one
  // makes it throw, even though `layout` still exists.
  EXPECT_THROW(first->target(), std::runtime_error);
}

TEST(Context, AFailingBlockLeavesTheStackAsItWas) {
  auto layout = ScriptLayout::make();
  auto a = view_value(ak::View::make());
  auto b = view_value(ak::View::make());
  std::vector<std::string> ran;
  layout->context(a, [&] {
    auto saved_parent = layout->parent();
    auto saved_helper = layout->layout_delegate();
    // The exception travels out through `context`, which has to drop the entry for `b` and put
    // back the target, parent and helper of `a` on its way.
    EXPECT_THROW(layout->context(b,
                                 [&] {
                                   // Queued before the throw, so it shows that unwinding a context
                                   // does not discard blocks already recorded in it.
                                   layout->deferred([&] { ran.push_back("queued in b"); });
                                   throw std::runtime_error("style failed");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(layout->target(), a);
    EXPECT_EQ(layout->parent(), saved_parent);
    EXPECT_EQ(layout->layout_delegate(), saved_helper);
    // The inner context has ended, but the one for `a` is still open, so the queue must not have
    // run yet.
    EXPECT_TRUE(ran.empty());
  });
  // The outermost context still runs what was queued, once it ends.
  EXPECT_EQ(ran, std::vector<std::string>{"queued in b"});
  EXPECT_FALSE(layout->has_context());
}

// ---- Deferred blocks --------------------------------------------------------------------------

TEST(Deferred, QueuedDuringTheBuildRunAfterLayoutInOrder) {
  auto layout = ScriptLayout::make();
  std::vector<std::pair<std::string, pf::Value>> ran;
  bool layout_returned = false;
  layout->script = [&](ScriptLayout& l) {
    l.root(sym("root"), {}, [&] {
      l.add(ak::View::klass(), sym("a"), [&] {
        // The target is noted when the block is queued and set again when it runs. Without that,
        // `l.target()` could not answer `a` after the build's contexts have closed.
        l.deferred([&] { ran.push_back({"a", l.target()}); });
        l.add(ak::View::klass(), sym("b"), [&] {
          l.deferred([&] {
            ran.push_back({"b", l.target()});
            // Queued during a run: runs in the next pass of the same run.
            l.deferred([&] { ran.push_back({"b again", l.target()}); });
          });
        });
        // An id names an element added later; it is looked up when the block runs.
        l.deferred(sym("c"), [&] { ran.push_back({"c", l.target()}); });
      });
      l.add(ak::View::klass(), sym("c"));
    });
    // The root's block has ended and still nothing ran: during a build the queue waits for the
    // script to return, not just for the outermost context to close.
    EXPECT_TRUE(ran.empty());
    layout_returned = true;
  };
  pf::Value root = layout->view();
  ASSERT_TRUE(layout_returned);
  // The first pass runs a, b and c in the order they were queued. "b again" is queued while b
  // runs, so it goes into the second pass and comes after c, not directly after b.
  ASSERT_EQ(ran.size(), 4u);
  EXPECT_EQ(ran[0], std::make_pair(std::string("a"), layout->get(sym("a"))));
  EXPECT_EQ(ran[1], std::make_pair(std::string("b"), layout->get(sym("b"))));
  EXPECT_EQ(ran[2], std::make_pair(std::string("c"), layout->get(sym("c"))));
  // The block was queued from inside b's deferred block, where the target was b, so it inherits
  // that target.
  EXPECT_EQ(ran[3], std::make_pair(std::string("b again"), layout->get(sym("b"))));
  EXPECT_FALSE(layout->has_deferred_blocks());
  EXPECT_FALSE(layout->has_context());
  EXPECT_EQ(root, layout->view());
}

TEST(Deferred, RecordingRules) {
  auto layout = ScriptLayout::make();
  // Outside any build and context: refused, block or not.
  EXPECT_THROW(layout->deferred([] {}), InvalidDeferredError);
  try {
    // The context is checked before the body. An empty body outside a context therefore gives
    // InvalidDeferredError, while the same call inside one gives std::invalid_argument, as below.
    layout->deferred(Body());
  } catch (const InvalidDeferredError& e) {
    EXPECT_STREQ(e.what(), "deferred must be run inside of a context");
  }
  auto element = view_value(ak::View::make());
  layout->context(element, [&] {
    EXPECT_THROW(layout->deferred(Body()), std::invalid_argument);
    // Sent to a helper object, the block is queued on the layout with the layout's target.
    auto helper = layout->layout_delegate();
    EXPECT_EQ(&helper->deferred([] {}), helper.get());  // answers the receiver
    EXPECT_FALSE(helper->has_deferred_blocks());
    // One entry, not two: the empty body refused above left nothing in the queue.
    ASSERT_EQ(layout->deferred_blocks().size(), 1u);
    EXPECT_EQ(layout->deferred_blocks()[0].element, element);
  });
  // No build is running, so the end of the outermost context was enough to empty the queue.
  EXPECT_FALSE(layout->has_deferred_blocks());

  // Before `root` in `layout`, the root is made on the spot.
  auto early = ScriptLayout::make();
  pf::Value recorded;
  early->script = [&](ScriptLayout& l) {
    l.deferred([&] { recorded = l.target(); });
    // A deferred block needs a target, so the call above made the default root and left it as the
    // current context for the rest of the script.
    EXPECT_TRUE(l.current_context().truthy());
  };
  // `recorded` is filled while view() runs. EXPECT_EQ takes its arguments by reference, so the
  // value is read after the build and not before it.
  EXPECT_EQ(early->view(), recorded);

  // Nothing queued: the run leaves no queue behind.
  layout->run_deferred(pf::Value());
  EXPECT_FALSE(layout->has_deferred_blocks());
}

TEST(Deferred, ABlockThatKeepsQueuingItselfIsStopped) {
  auto layout = ScriptLayout::make();
  int runs = 0;
  // The function refers to itself by reference, so it has to stay in scope for the whole build.
  // Each run queues one block for the next pass, which keeps the queue from ever running dry.
  std::function<void()> again = [&] {
    ++runs;
    layout->deferred(again);
  };
  layout->script = [&](ScriptLayout& l) { l.deferred(again); };
  try {
    layout->view();
    FAIL() << "the build should have stopped";
  } catch (const InvalidDeferredError& e) {
    EXPECT_NE(std::string(e.what()).find(layout->description()), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("100 passes"), std::string::npos);
  }
  // Each pass holds a single block, so the number of runs equals the number of passes. The chain
  // is cut off when the limit named in the message, 100, is used up.
  EXPECT_EQ(runs, BaseLayout::kMaxDeferredPasses);
  // The block queued by the last pass is dropped along with the error. If it stayed, the next
  // context would pick it up and start the chain again.
  EXPECT_FALSE(layout->has_deferred_blocks());
  // The layout is usable afterwards: a new context runs its own deferred blocks.
  bool ran = false;
  layout->context(view_value(ak::View::make()), [&] { layout->deferred([&] { ran = true; }); });
  EXPECT_TRUE(ran);
}

// ---- Tree building ----------------------------------------------------------------------------

TEST(TreeBuilding, DefaultRootsAndRootRules) {
  // `add` without `root`: the default root, a plain view with a zero frame, holds the element.
  auto adds = ScriptLayout::make();
  adds->script = [](ScriptLayout& l) { l.add(ak::TextField::klass(), sym("label")); };
  pf::Value root = adds->view();
  ASSERT_TRUE(as<ak::View>(root));
  // Comparing class addresses demands exactly the plain view class; a subclass would pass the cast
  // above but not this.
  EXPECT_EQ(&as<ak::View>(root)->object_class(), &ak::View::klass());
  EXPECT_EQ(as<ak::View>(root)->frame(), ak::Rect());
  EXPECT_EQ(subviews(root), std::vector<ak::View*>{as<ak::View>(adds->get(sym("label"))).get()});
  EXPECT_TRUE(diruzi_rev_id(*root.as_object()).is_nil());
  EXPECT_EQ(adds->layout_runs, 1);
  adds->view();
  EXPECT_EQ(adds->layout_runs, 1);  // built once

  // A layout that does nothing still gets its default root.
  auto empty = ScriptLayout::make();
  EXPECT_TRUE(as<ak::View>(empty->view()));
  EXPECT_TRUE(empty->is_built());
  EXPECT_EQ(empty->is_build(), empty->is_built());

  // Each script breaks one rule, and the exact message, not the exception type, tells which rule
  // stopped it.
  struct Case {
    const char* name;
    std::function<void(ScriptLayout&)> script;
    const char* message;
  };
  const Case refused[] = {
      {"a second root",
       [](ScriptLayout& l) {
         l.root(sym("one"));
         l.root(sym("two"));
       },
       "Already created the root view"},
      {"add after the root's block",
       [](ScriptLayout& l) {
         l.root(sym("one"), {}, [] {});
         // The end of the root's block closed its context, so `add` has no target. It does not
         // fall back to a default root either, because a root already exists.
         l.add(ak::View::klass(), sym("late"));
       },
       "No top level view specified (missing outer 'create' method?)"},
      {"root with a block inside a context",
       [](ScriptLayout& l) {
         // A root with a block opens a context of its own and has to start from an empty stack;
         // here `l.context` has already pushed an entry.
         l.context(pf::Value(ak::View::make()), [&] { l.root(sym("r"), {}, [] {}); });
       },
       "Already in a context"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    auto l = ScriptLayout::make();
    l->script = c.script;
    try {
      l->view();
      ADD_FAILURE() << "expected a failure";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }

  // Outside `layout`, `root` is refused and `create` works.
  auto outside = ScriptLayout::make();
  outside->view();
  // The error depends on the state of the layout. One that is already built reports the conflict
  // with its existing root; the unbuilt one below reports that `root` belongs inside `layout`.
  EXPECT_THROW(outside->root(sym("late")), ContextConflictError);
  auto fresh = ScriptLayout::make();
  try {
    fresh->root(sym("r"));
    ADD_FAILURE();
  } catch (const InvalidRootError& e) {
    EXPECT_STREQ(e.what(),
                 "You should only create a 'root' view from inside the 'layout' method (use "
                 "'create' elsewhere)");
  }
  bool styled = false;
  fresh->style("made", [&](ScriptLayout& l) { styled = as<ak::Button>(l.target()) != nullptr; });
  // `create` names and styles the view but attaches it to nothing, so placing it in a tree is left
  // to the caller.
  pf::Value made = fresh->create(ak::Button::klass(), sym("made"));
  EXPECT_TRUE(styled);
  EXPECT_EQ(as<ak::View>(made)->superview(), nullptr);
}

TEST(TreeBuilding, PresetRoots) {
  auto preset = ak::View::make(ak::Rect(0, 0, 50, 50));
  auto layout = ScriptLayout::make(pf::Dictionary{{"root", pf::Value(preset)}});
  // Given just an id, `root` adopts the preset view instead of making a new one, and files it
  // under `main`.
  layout->script = [](ScriptLayout& l) { l.root(sym("main")); };
  EXPECT_EQ(layout->build(), layout);
  EXPECT_EQ(as<ak::View>(layout->view()), preset);
  EXPECT_EQ(layout->get(sym("main")), view_value(preset));

  // Once built, the layout no longer keeps a preset root alive (nothing else names it here).
  auto kept = ak::View::make();
  auto plain = ScriptLayout::make(pf::Dictionary{{"root", pf::Value(kept)}});
  EXPECT_EQ(as<ak::View>(plain->view()), kept);
  std::weak_ptr<ak::View> weak = kept;
  kept.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(plain->view().is_nil());  // gone, and not built again
  // Having been built is remembered apart from the root itself, so a root that has gone away does
  // not trigger another run of the script.
  EXPECT_EQ(plain->layout_runs, 1);

  auto other = ak::View::make();
  auto conflicting = ScriptLayout::make(pf::Dictionary{{"root", pf::Value(ak::View::make())}});
  // A preset root and a different element passed to `root` cannot both be the top level, so the
  // build throws instead of choosing one of them.
  conflicting->script = [&](ScriptLayout& l) { l.root(view_value(other), sym("main")); };
  EXPECT_THROW(conflicting->view(), ContextConflictError);
}

TEST(TreeBuilding, NamingStylingAndChildLayouts) {
  auto child = ScriptLayout::make();
  child->script = [](ScriptLayout& l) { l.root(sym("inner")); };
  auto layout = ScriptLayout::make();
  std::vector<std::string> styles;
  ak::View* root_seen_by_style = nullptr;
  layout->style("root", [&](ScriptLayout&) { styles.push_back("root"); });
  layout->style("item", [&](ScriptLayout& l) {
    styles.push_back("item");
    root_seen_by_style = as<ak::View>(l.target())->superview();  // already in the tree
  });
  // The empty name is the style for elements added without an id; it does not apply to named ones.
  layout->style("", [&](ScriptLayout&) { styles.push_back("no id"); });
  layout->script = [&](ScriptLayout& l) {
    l.root(sym("root"), {}, [&] {
      l.add(ak::View::klass(), sym("item"));
      l.add(ak::TextField::klass(), sym("item"));
      l.add(ak::View::klass());
      pf::Value child_view =
          l.add(pf::Value(std::static_pointer_cast<pf::Object>(child)), sym("sidebar"));
      // Adding a child layout answers the child's root view, not the layout object that was passed
      // in.
      EXPECT_EQ(child_view, child->view());
    });
  };
  pf::Value root = layout->view();
  // The root is styled before its block runs, so it comes first. `item` appears twice because two
  // elements share that id, then comes the unnamed view. `sidebar` has no style and adds no entry.
  EXPECT_EQ(styles, (std::vector<std::string>{"root", "item", "item", "no id"}));
  EXPECT_EQ(root_seen_by_style, as<ak::View>(root).get());
  EXPECT_EQ(layout->all(sym("item"))->size(), 2u);
  EXPECT_EQ(as<ak::TextField>(layout->last(sym("item"))) != nullptr, true);
  // Four children: the two items, the unnamed view and the root view of the child layout.
  EXPECT_EQ(subviews(root).size(), 4u);
  // A child layout is listed as itself; its own ids stay inside it.
  EXPECT_EQ(layout->get(sym("sidebar")), pf::Value(std::static_pointer_cast<pf::Object>(child)));
  // `get` and `get_view` differ for a child layout: the first answers the layout object, the
  // second its root view, which is the one to use for geometry or nesting.
  EXPECT_EQ(layout->get_view(sym("sidebar")), child->view());
  EXPECT_EQ(layout->child_layouts().back(), child);
  EXPECT_TRUE(layout->get(sym("inner")).is_nil());
  EXPECT_EQ(child->get(sym("inner")), child->view());
  // A helper object serving the layout answers its view and its lookups.
  layout->context(root, [&] {
    // This cast is unchecked. It relies on the helper chosen for a plain view being a TreeLayout.
    auto helper = std::static_pointer_cast<TreeLayout>(layout->layout_delegate());
    EXPECT_EQ(helper->view(), root);
    EXPECT_EQ(helper->get(sym("item")), layout->get(sym("item")));
  });
}

TEST(TreeBuilding, AFailedBuildCanBeRetried) {
  auto layout = ScriptLayout::make();
  bool fail = true;
  layout->script = [&](ScriptLayout& l) {
    if (fail) throw std::runtime_error("not yet");
    l.root(ak::View::klass(), sym("box"));
  };
  EXPECT_THROW(layout->view(), std::runtime_error);
  // The build flags are down again: `root` is refused outside `layout`, and contexts run their
  // deferred blocks when they end.
  EXPECT_THROW(layout->root(sym("box")), InvalidRootError);
  // If the layout still counted as building, this context would leave its queue for the end of the
  // build and `ran` would stay false.
  bool ran = false;
  layout->context(view_value(ak::View::make()), [&] { layout->deferred([&] { ran = true; }); });
  EXPECT_TRUE(ran);
  fail = false;
  // The failed attempt did not mark the layout as built, so this call runs the script again from
  // the start.
  EXPECT_TRUE(as<ak::View>(layout->view()));
  EXPECT_EQ(layout->get(sym("box")), layout->view());
}

TEST(TreeBuilding, ChildOptions) {
  // The options come from a function because `a` and `b` do not exist until the script has added
  // them.
  struct Case {
    const char* name;
    std::function<pf::Dictionary(const pf::Value& a, const pf::Value& b)> options;
    std::vector<int> order;  // expected subviews: indexes into {a, b, new}
  };
  // New views go on top unless an option moves them. Behind b gives a, new, b, written {0, 2, 1};
  // in front of a gives the same order. With both options, behind a gives {2, 0, 1}, whereas in
  // front of b would have given {0, 1, 2}.
  const Case cases[] = {
      {"front by default", [](auto&, auto&) { return pf::Dictionary{}; }, {0, 1, 2}},
      {"behind",
       [](auto&, const pf::Value& b) {
         return pf::Dictionary{{"behind", b}};
       },
       {0, 2, 1}},
      {"in front of",
       [](const pf::Value& a, auto&) {
         return pf::Dictionary{{"in_front_of", a}};
       },
       {0, 2, 1}},
      {"behind wins",
       [](const pf::Value& a, const pf::Value& b) {
         return pf::Dictionary{{"in_front_of", b}, {"behind", a}};
       },
       {2, 0, 1}},
      {"a nil option is absent",
       [](auto&, auto&) {
         return pf::Dictionary{{"behind", pf::Value()}};
       },
       {0, 1, 2}},
      {"z_index is refused",
       [](auto&, auto&) {
         return pf::Dictionary{{"z_index", 1}};
       },
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto layout = ScriptLayout::make();
    bool styled = false;
    layout->style("new", [&](ScriptLayout&) { styled = true; });
    pf::Value a, b, added;
    layout->script = [&](ScriptLayout& l) {
      l.root(sym("root"), {}, [&] {
        a = l.add(ak::View::klass(), sym("a"));
        b = l.add(ak::View::klass(), sym("b"));
        added = l.add(ak::View::klass(), sym("new"), c.options(a, b));
      });
    };
    // The capture has to exist before view(), since the warning is logged during the build.
    LogCapture log;
    pf::Value root = layout->view();
    std::vector<ak::View*> expected;
    // The numbers in `order` are positions in this array, so 2 means the new view.
    const pf::Value* all[] = {&a, &b, &added};
    for (int i : c.order)
      expected.push_back(as<ak::View>(*all[i]).get());
    EXPECT_EQ(subviews(root), expected);
    // Refusing z_index leaves out the insertion alone: the view is still made, styled and filed
    // under its id, and `add` still answers it.
    EXPECT_TRUE(styled);
    EXPECT_EQ(layout->get(sym("new")), added);
    // Only the refused case expects two children, so its length also marks the case that must log
    // the warning.
    EXPECT_EQ(
        log.contains("Warning! :z_index option not supported in OS X when adding a child view"),
        c.order.size() == 2);
  }
  // remove_child takes the child out of whatever holds it, and does nothing without one.
  auto helper = std::make_shared<NSViewHelpers>();
  auto parent = ak::View::make();
  auto kid = ak::View::make();
  parent->add_subview(kid);
  helper->remove_child(view_value(kid));
  EXPECT_EQ(kid->superview(), nullptr);
  EXPECT_NO_THROW(helper->remove_child(view_value(kid)));
}

// ---- Lookup -----------------------------------------------------------------------------------

TEST(Lookup, ByIdTable) {
  auto layout = ScriptLayout::make();
  pf::Value first, second;
  layout->script = [&](ScriptLayout& l) {
    l.root(sym("root"), {}, [&] {
      first = l.add(ak::View::klass(), sym("row"));
      second = l.add(ak::View::klass(), sym("row"));
    });
  };
  layout->view();
  struct Case {
    const char* what;
    pf::Value got, expected;
  };
  // Two elements share the id, so position 1 and position -1 both mean the second. Positions 2 and
  // -3 lie one step past either end and give nil instead of throwing. The initialisers run the
  // lookups at once, so the table has to follow the build.
  const Case cases[] = {
      {"get", layout->get(sym("row")), first},
      {"first", layout->first(sym("row")), first},
      {"last", layout->last(sym("row")), second},
      {"nth 1", layout->nth(sym("row"), 1), second},
      {"nth -1", layout->nth(sym("row"), -1), second},
      {"nth 2", layout->nth(sym("row"), 2), pf::Value()},
      {"nth -3", layout->nth(sym("row"), -3), pf::Value()},
      {"get unknown", layout->get(sym("nope")), pf::Value()},
      {"last unknown", layout->last(sym("nope")), pf::Value()},
      {"get_view unknown", layout->get_view(sym("nope")), pf::Value()},
      {"a text id is not a symbol id", layout->get(pf::Value("row")), pf::Value()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.expected) << c.what;
  // `all` answers the table's own list: later namings show in it; an unknown id gets a new one.
  auto rows = layout->all(sym("row"));
  auto none = layout->all(sym("later"));
  EXPECT_TRUE(none->empty());
  layout->name_element(pf::Value(ak::View::make()), sym("row"));
  layout->name_element(pf::Value(ak::View::make()), sym("later"));
  EXPECT_EQ(rows->size(), 3u);
  // The list handed out for an unknown id is detached from the table. Naming an element `later`
  // afterwards starts a list of its own and leaves this one empty.
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(layout->all(sym("row")), rows);
  EXPECT_EQ(layout->all_views(sym("row")).size(), 3u);
  EXPECT_EQ(layout->nth_view(sym("row"), 0), first);
}

TEST(Lookup, DeclaredViewReaders) {
  pf::ClassInfo& cls = pf::ClassRegistry::define("Test::ReaderLayout", &Layout::klass());
  // Declares a reader `title`, which looks up the element with that id, and a writer `title=`.
  TreeLayout::declare_views(cls, {"title"});
  // `send` finds the declared readers through object_class(), so the override has to answer the
  // registered class. It looks it up by name because a local class cannot use the local variable
  // `cls`.
  struct ReaderLayout : ScriptLayout {
    pf::ClassInfo& object_class() const override {
      return *pf::ClassRegistry::find("Test::ReaderLayout");
    }
  };
  auto layout = std::make_shared<ReaderLayout>();
  layout->script = [](ScriptLayout& l) {
    l.root(sym("root"), {}, [&] { l.add(ak::TextField::klass(), sym("title")); });
  };
  // Inside `layout`, before the root exists, asking would start a second build: refused.
  auto early = std::make_shared<ReaderLayout>();
  early->script = [](ScriptLayout& l) { l.send("title"); };
  EXPECT_THROW(early->view(), InvalidRootError);

  pf::Value title = layout->send("title");  // builds on first use
  ASSERT_TRUE(as<ak::TextField>(title));
  EXPECT_EQ(layout->layout_runs, 1);
  EXPECT_EQ(layout->send("title"), title);
  // The writer replaces what the reader answers with any value, even a number, and from then on
  // the element in the tree is no longer consulted.
  layout->send("title=", {pf::Value(7)});
  EXPECT_EQ(layout->send("title"), pf::Value(7));
}

}  // namespace
