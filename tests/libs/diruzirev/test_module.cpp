// The library module, per-object metadata, the helper registry and the parent proxy.
#include <gtest/gtest.h>

#include "libs/diruzirev/ConstraintsTarget.h"
#include "libs/diruzirev/Meta.h"
#include "libs/diruzirev/Parent.h"
#include "libs/diruzirev/TableHelpers.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/OutlineView.h"
#include "tests/libs/diruzirev/ScriptLayout.h"
#include "tests/support/Support.h"

namespace {

using namespace DiruziRev;
using diruzirev_test::sym;
namespace ak = platform::appkit;

// Exercises the parts beneath a layout one by one: turning option names into platform names,
// tables attached to objects, choosing a helper class for a target class, and reading an enclosing
// element's geometry. Helper lookup starts at the target's class, climbs its superclasses to a
// registered helper, and remembers the answer per layout class. Classes and registrations live in
// tables shared by the whole process, so the registry tests use widget and helper classes of their
// own to leave the library's entries alone.
TEST(NameConversions, Table) {
  struct Case {
    const char* name;
    const char* method_name;
    const char* camel;
  };
  // The method form keeps the first segment and capitalises the later ones, while the camel form
  // capitalises each segment and lowers the rest of it, so fooBar_baz gives FoobarBaz. Empty
  // segments vanish, as in a__b, but a leading underscore makes the first one empty, so `title`
  // counts as a later segment and becomes Title.
  const Case cases[] = {
      {"background_color", "backgroundColor", "BackgroundColor"},
      {"text_color", "textColor", "TextColor"},
      {"max_width", "maxWidth", "MaxWidth"},
      {"frame", "frame", "Frame"},
      {"_title", "Title", "Title"},
      {"a__b", "aB", "AB"},
      {"frame_", "frame", "Frame"},
      {"open_URL", "openUrl", "OpenUrl"},  // a later segment in capitals loses them
      {"fooBar_baz", "fooBarBaz", "FoobarBaz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform_method_name(c.name), c.method_name);
    EXPECT_EQ(camel_case(c.name), c.camel);
  }
  // The first letter goes up, `set` goes in front, and a colon is added unless the name already
  // ends in one. Other characters stay, so `font=` keeps its equals sign before the colon.
  const std::pair<const char*, const char*> setters[] = {
      {"frame", "setFrame:"},  {"backgroundColor", "setBackgroundColor:"},
      {"title:", "setTitle:"}, {"x", "setX:"},
      {"font=", "setFont=:"},
  };
  for (const auto& [name, expected] : setters)
    EXPECT_EQ(setter(name), expected) << name;

  // Comparing addresses shows that each call answers the same class object, which matters because
  // class checks go by identity.
  EXPECT_EQ(&appearance_class(), &appearance_class());
  EXPECT_FALSE(ak::View::make()->is_kind_of(appearance_class()));
  EXPECT_EQ(&base_view_class(), &ak::View::klass());
  EXPECT_TRUE(std::make_shared<pf::ColorObject>(pf::Color())->is_kind_of(color_class()));
  EXPECT_FALSE(ak::View::make()->is_kind_of(color_class()));
  EXPECT_EQ(no_intrinsic_metric(), ak::kNoIntrinsicMetric);
  EXPECT_STREQ(VERSION, "1.1.1");
}

TEST(Metadata, IdsAndTables) {
  auto a = ak::View::make();
  auto b = ak::View::make();
  EXPECT_TRUE(diruzi_rev_id(*a).is_nil());
  EXPECT_TRUE(diruzi_rev_meta(*a).empty());  // asking made no id list
  set_diruzi_rev_id(*a, sym("header"));
  set_diruzi_rev_id(*a, sym("title"));
  // Naming an object twice with the same id is not filtered: the list gets a second `title`. The
  // object's id is the latest entry, while the older ones stay in the list.
  set_diruzi_rev_id(*a, sym("title"));
  EXPECT_EQ(diruzi_rev_meta(*a).get(sym("diruzi_rev_ids")),
            pf::Value(pf::Array{sym("header"), sym("title"), sym("title")}));
  EXPECT_EQ(diruzi_rev_id(*a), sym("title"));
  set_diruzi_rev_id(*b, sym("header"));
  EXPECT_EQ(diruzi_rev_meta(*b).get(sym("diruzi_rev_ids")), pf::Value(pf::Array{sym("header")}));
  // The table is handed out by reference and stays the same one for the object, so changes made
  // through that reference are kept.
  EXPECT_EQ(&diruzi_rev_meta(*a), &diruzi_rev_meta(*a));
  // A symbol and a text that read alike are different keys.
  MetaTable& meta = diruzi_rev_meta(*b);
  meta.set(pf::Value("delegate"), 1);
  EXPECT_TRUE(meta.get(sym("delegate")).is_nil());
  meta.set(sym("delegate"), 2);
  EXPECT_EQ(meta.get(pf::Value("delegate")), pf::Value(1));
  EXPECT_EQ(meta.get(sym("delegate")), pf::Value(2));
}

// A widget class of the tests' own, with helper classes that register for it.
pf::ClassInfo& test_widget_class() {
  // The static makes the definition run once, however many tests ask for the class.
  static pf::ClassInfo& c = pf::ClassRegistry::define("Test::Widget", &ak::View::klass());
  return c;
}

class HelperA : public BaseLayout {
 public:
  static pf::ClassInfo& klass() {
    return layout_class<HelperA>("Test::HelperA", BaseLayout::klass());
  }
  // A lookup's result is judged by object_class(), so each helper must answer its own class here;
  // otherwise it would pass for its base class.
  pf::ClassInfo& object_class() const override { return klass(); }
};
class HelperB : public BaseLayout {
 public:
  static pf::ClassInfo& klass() {
    return layout_class<HelperB>("Test::HelperB", BaseLayout::klass());
  }
  pf::ClassInfo& object_class() const override { return klass(); }
};
// Has no registration of its own, to show that a helper class inherits the target of its
// superclass.
class ViewHelpersKind : public NSViewHelpers {
 public:
  static pf::ClassInfo& klass() {
    return layout_class<ViewHelpersKind>("Test::ViewHelpersKind", NSViewHelpers::klass());
  }
  pf::ClassInfo& object_class() const override { return klass(); }
};

TEST(HelperRegistry, TargetsAndLookups) {
  EXPECT_EQ(BaseLayout::targets(BaseLayout::klass()), nullptr);
  EXPECT_EQ(BaseLayout::targets(TreeLayout::klass()), nullptr);
  EXPECT_EQ(BaseLayout::targets(Layout::klass()), nullptr);
  EXPECT_EQ(BaseLayout::targets(NSViewHelpers::klass()), &ak::View::klass());
  // Nothing is registered for this class, so the reading form climbs to NSViewHelpers and answers
  // its target.
  EXPECT_EQ(BaseLayout::targets(ViewHelpersKind::klass()), &ak::View::klass());

  struct Case {
    pf::ClassInfo* looked_up;
    pf::ClassInfo* helper;
  };
  // A class without a helper of its own takes the one found nearest up its superclasses, which is
  // how Button ends up with the helper for plain views. ConstraintsTarget shows that a target need
  // not be a view.
  const Case cases[] = {
      {&ak::View::klass(), &NSViewHelpers::klass()},
      {&ak::Button::klass(), &NSViewHelpers::klass()},
      {&ak::OutlineView::klass(), &NSTableViewHelpers::klass()},
      {&ak::TableColumn::klass(), &NSTableColumnHelpers::klass()},
      {&ConstraintsTarget::klass(), &ConstraintsHelpers::klass()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.looked_up->name());
    auto one = BaseLayout::layout_for(Layout::klass(), *c.looked_up);
    auto two = BaseLayout::layout_for(Layout::klass(), *c.looked_up);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(&one->object_class(), c.helper);
    EXPECT_NE(one, two);  // a new helper object every time
  }
  // The memo remembers the class the answer was found at as well.
  const auto& memo = BaseLayout::memo(Layout::klass());
  EXPECT_EQ(memo.at(&ak::Button::klass()), &NSViewHelpers::klass());
  EXPECT_EQ(memo.at(&ak::View::klass()), &NSViewHelpers::klass());
  // A class nothing serves: no helper, and the memo holds none.
  pf::ClassInfo& plain = pf::ClassRegistry::define("Test::PlainModel");
  EXPECT_EQ(BaseLayout::layout_for(Layout::klass(), plain), nullptr);
  // The miss is stored as a null entry. `at` would throw if the class were absent, so this also
  // proves that the entry exists.
  EXPECT_EQ(memo.at(&plain), nullptr);
}

TEST(HelperRegistry, ALaterRegistrationWinsWithAWarning) {
  radodora::testing::LogCapture log;
  BaseLayout::targets(HelperA::klass(), &test_widget_class());
  BaseLayout::targets(HelperA::klass(), &test_widget_class());  // the same pair: silent
  EXPECT_EQ(log.count("WARNING!"), 0u);
  // This lookup also fills the memo with HelperA. The memoize check further down depends on it
  // having run before HelperB is registered.
  EXPECT_EQ(&BaseLayout::layout_for(Layout::klass(), test_widget_class())->object_class(),
            &HelperA::klass());
  BaseLayout::targets(HelperB::klass(), &test_widget_class());
  EXPECT_TRUE(log.contains(
      "WARNING!  The class \u201cTest::Widget\u201d was registered with the layout class "
      "\u201cTest::HelperA\u201d"));
  // The registration table already names HelperB, while the memo of Layout goes on answering
  // HelperA. A new registration therefore does not reach classes that were looked up before it.
  EXPECT_EQ(BaseLayout::target_klasses().at(&test_widget_class()), &HelperB::klass());
  // A memo entry that holds a helper class keeps its first answer.
  EXPECT_EQ(BaseLayout::memoize(Layout::klass(), test_widget_class()), &HelperA::klass());
  BaseLayout::targets(HelperB::klass(), nullptr);  // the reading form registers nothing
  EXPECT_EQ(BaseLayout::targets(HelperB::klass()), &test_widget_class());
}

TEST(ParentProxy, GeometryOfTheEnclosingElement) {
  auto view = ak::View::make(ak::Rect(10, 20, 100, 50));
  Parent p{pf::Value(view)};
  EXPECT_EQ(p.x(), pf::Value(10.0));
  EXPECT_EQ(p.y(), pf::Value(20.0));
  EXPECT_EQ(p.width(), pf::Value(100.0));
  EXPECT_EQ(p.height(), pf::Value(50.0));
  // Half the width, 100 / 2, measured inside the element. The frame's x of 10 is not added, so the
  // answer is 50 and not 60.
  EXPECT_EQ(p.center_x(), pf::Value(50.0));
  EXPECT_EQ(p.center_y(), pf::Value(25.0));
  EXPECT_EQ(ak::point_from(p.center()), (ak::Point{50, 25}));  // from its own origin
  EXPECT_EQ(ak::rect_from(p.frame()), ak::Rect(10, 20, 100, 50));
  EXPECT_EQ(ak::size_from(p.size()), (ak::Size{100, 50}));

  // The proxy keeps no copy of the frame, so the change shows at once. A width of 7 gives 3.5,
  // which needs floating-point division, and a height of 0 gives 0.0 instead of nil.
  view->set_frame(ak::Rect(0, 0, 7, 0));  // read afresh; zero is present
  EXPECT_EQ(p.center_x(), pf::Value(3.5));
  EXPECT_EQ(p.center_y(), pf::Value(0.0));
  EXPECT_TRUE(p.center_x().is_float());

  // No element, or one without a frame: every accessor answers nil.
  auto target = std::make_shared<ConstraintsTarget>(view);
  // Three ways to have no frame: no element, an object that is not a view, and a plain number.
  // None of them may throw, because the outermost context also has a proxy without an element.
  for (const Parent& empty :
       {Parent(pf::Value()), Parent(pf::Value(target)), Parent(pf::Value(3))}) {
    EXPECT_TRUE(empty.frame().is_nil());
    EXPECT_TRUE(empty.width().is_nil());
    EXPECT_TRUE(empty.center_x().is_nil());
    EXPECT_TRUE(empty.center().is_nil());
  }
  // By name, as frame calculators read it.
  auto proxy = std::make_shared<Parent>(pf::Value(view));
  // Still the view resized above, hence 7 and not the original 100.
  EXPECT_EQ(proxy->send("width"), pf::Value(7.0));
}

}  // namespace
