// Forwarding of layout calls: name forms, the order in which helper and target are asked, and the
// forwarding methods of fixed names.
#include <gtest/gtest.h>

#include "libs/diruzirev/Meta.h"
#include "platform/appkit/Bindings.h"
#include "tests/libs/diruzirev/ScriptLayout.h"
#include "tests/support/Support.h"

namespace {

using namespace DiruziRev;
using diruzirev_test::as;
using diruzirev_test::ScriptLayout;
using diruzirev_test::sym;
namespace ak = platform::appkit;

TEST(NameForms, SelectorAndPlainVersions) {
  const pf::Value v(5), o(sym("vertical"));
  const pf::Value named(pf::Dictionary{{"for_orientation", o}});
  struct Case {
    const char* name;
    pf::Args args;
    std::optional<std::string> selector;
    pf::Args selector_args;
    std::string plain;
    pf::Args plain_args;
  };
  const Case cases[] = {
      {"compression_priority", {v}, std::nullopt, {}, "compression_priority", {v}},
      {"compression_priority",
       {v, pf::Value(pf::Dictionary{})},
       std::nullopt,
       {},
       "compression_priority",
       {v, pf::Value(pf::Dictionary{})}},
      {"compression_priority",
       {v, named},
       "compression_priority:for_orientation:",
       {v, o},
       "compression_priority",
       {v, named}},
      {"compression_priority:for_orientation:",
       {v, o},
       "compression_priority:for_orientation:",
       {v, o},
       "compression_priority",
       {v, named}},
      {"compression_priority:for_orientation:",
       {v, named},
       "compression_priority:for_orientation:",
       {v, o},
       "compression_priority",
       {v, named}},
      {"a:b:c:",
       {v},
       "a:b:c:",
       {v},
       "a",
       {v, pf::Value(pf::Dictionary{{"b", pf::Value()}, {"c", pf::Value()}})}},
      {"a:b:", {v, 1, 2}, "a:b:", {v, 1, 2}, "a", {v, pf::Value(pf::Dictionary{{"b", 1}})}},
      {"setTitle:", {v}, std::nullopt, {}, "setTitle", {v}},
      {"frame", {}, std::nullopt, {}, "frame", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NameForm s = BaseLayout::selector_version(c.name, c.args);
    EXPECT_EQ(s.name, c.selector);
    if (c.selector) {
      EXPECT_EQ(s.args, c.selector_args);
    }
    NameForm p = BaseLayout::plain_version(c.name, c.args);
    EXPECT_EQ(p.name, c.plain);
    EXPECT_EQ(p.args, c.plain_args);
  }
}

// A view class of the tests' own with a helper class: the helper answers `shout` (one part and
// two parts) and `sparkle`; the gadget answers `blink` and `sparkle`.
class Gadget : public ak::View {
 public:
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& c = []() -> pf::ClassInfo& {
      pf::ClassInfo& c = pf::ClassRegistry::define("Test::Gadget", &ak::View::klass());
      c.define_singleton_method("new", [](pf::ClassInfo&, const pf::Args&, const pf::Block&) {
        return pf::Value(std::static_pointer_cast<pf::Object>(std::make_shared<Gadget>()));
      });
      ak::bind::method<Gadget>(c, "blink", 0, [](Gadget& g, const pf::Args&) {
        g.flags_seen.push_back(
            diruzi_rev_meta(g).get(pf::Value("diruzi_rev_is_calling_blink")).truthy());
        if (g.fail) throw std::runtime_error("blink failed");
        return pf::Value("blinked");
      });
      ak::bind::method<Gadget>(c, "sparkle", 0,
                               [](Gadget&, const pf::Args&) { return pf::Value("gadget"); });
      return c;
    }();
    return c;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
  std::vector<bool> flags_seen;
  bool fail = false;
};

class GadgetHelpers : public NSViewHelpers {
 public:
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& c = []() -> pf::ClassInfo& {
      pf::ClassInfo& c = layout_class<GadgetHelpers>("Test::GadgetHelpers", NSViewHelpers::klass());
      BaseLayout::targets(c, &Gadget::klass());
      c.define_method("shout", [](pf::Object&, const pf::Args&, const pf::Block&) {
        return pf::Value("plain shout");
      });
      c.define_method("shout:loudly:", [](pf::Object&, const pf::Args& a, const pf::Block&) {
        return pf::Value("loud shout of " + inspect(a[0]));
      });
      c.define_method("sparkle", [](pf::Object&, const pf::Args&, const pf::Block&) {
        return pf::Value("helper");
      });
      return c;
    }();
    return c;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
};

struct Fixture {
  std::shared_ptr<ScriptLayout> layout = ScriptLayout::make();
  std::shared_ptr<ak::View> root = ak::View::make(ak::Rect(0, 0, 100, 100));
  std::shared_ptr<Gadget> gadget = std::make_shared<Gadget>();
  Fixture() {
    GadgetHelpers::klass();
    root->add_subview(gadget);
  }
  void in_context(const std::function<void(ScriptLayout&)>& body) {
    layout->context(pf::Value(std::static_pointer_cast<pf::Object>(gadget)),
                    [&] { body(*layout); });
  }
};

TEST(Forwarding, HelperFirstThenTheTargetUnderItsNameForms) {
  Fixture f;
  f.in_context([&](ScriptLayout& l) {
    // The helper answers first; a trailing keyed table prefers its multi-part method.
    EXPECT_EQ(l.send("shout", {1, pf::Value(pf::Dictionary{{"loudly", true}})}),
              pf::Value("loud shout of 1"));
    EXPECT_EQ(l.send("shout", {1}), pf::Value("plain shout"));
    EXPECT_EQ(l.send("sparkle"), pf::Value("helper"));  // never reaches the gadget
    // Without arguments a property is read; with them the setter is preferred.
    EXPECT_EQ(l.send("alphaValue"), pf::Value(1.0));
    l.send("hidden", {true});
    EXPECT_TRUE(f.gadget->is_hidden());
    l.send("hidden=", {false});  // an assignment, through the platform's renaming
    EXPECT_FALSE(f.gadget->is_hidden());
    l.send("setHidden", {true});  // a one-argument message without its colon
    EXPECT_TRUE(f.gadget->is_hidden());
    l.send("tool_tip", {"tip"});  // retried in camel case
    EXPECT_EQ(f.gadget->tool_tip(), "tip");
    auto colour = pf::Color::rgba(0, 0, 1, 1);
    l.send("background_color", {pf::Value(std::make_shared<pf::ColorObject>(colour))});
    EXPECT_EQ(f.gadget->background_color(), colour);
    EXPECT_EQ(ak::rect_from(l.send("bounds")), f.gadget->bounds());
    // The view helpers' frame words answer first, and they have no reading form.
    EXPECT_THROW(l.send("frame"), std::invalid_argument);
    EXPECT_EQ(ak::rect_from(l.send("frame", {pf::Value(pf::Array{1, 2, 3, 4})})),
              ak::Rect(1, 2, 3, 4));
    try {
      l.send("no_such_thing", {1});
      ADD_FAILURE();
    } catch (const pf::NoMethodError& e) {
      EXPECT_EQ(e.name(), "setNoSuchThing:");
    }
  });
}

TEST(Forwarding, CallsWithABlockPushTheAnswer) {
  Fixture f;
  f.in_context([&](ScriptLayout& l) {
    pf::Value inside;
    pf::Value pushed = l.send("superview", {}, [&](const pf::Args&) {
      inside = l.target();
      return pf::Value();
    });
    EXPECT_EQ(inside, pf::Value(std::static_pointer_cast<pf::Object>(f.root)));
    EXPECT_EQ(pushed, inside);
    EXPECT_EQ(as<Gadget>(l.target()), f.gadget);
    try {
      l.send("zap", {}, [](const pf::Args&) { return pf::Value(); });
      ADD_FAILURE();
    } catch (const ApplyError& e) {
      EXPECT_STREQ(e.what(), "Cannot apply \"zap\" to instance of Test::Gadget");
    }
    try {
      l.apply("");
      ADD_FAILURE();
    } catch (const ApplyError& e) {
      EXPECT_STREQ(e.what(), "Cannot apply \"\" to instance of Test::Gadget");
    }
  });
  // With no target to be had, a missing method is reported in the layout's own words.
  try {
    f.layout->send("zap");
    ADD_FAILURE();
  } catch (const pf::NoMethodError& e) {
    EXPECT_EQ(e.name(), "zap");
    EXPECT_EQ(std::string(e.what()), "undefined method `zap' for " + f.layout->description() + ":" +
                                         f.layout->object_class().name());
  }
}

TEST(Forwarding, FixedNamesReachTheTargetOnceAndTheirFlagsComeDown) {
  Fixture f;
  const pf::Value flag("diruzi_rev_is_calling_blink");
  f.in_context([&](ScriptLayout& l) {
    // The layout's forwarding method offers the call to the helper, whose own forwarding method
    // finds the flag raised and goes straight to the gadget.
    EXPECT_EQ(l.send("blink"), pf::Value("blinked"));
    EXPECT_EQ(l.send("blink"), pf::Value("blinked"));
    EXPECT_EQ(f.gadget->flags_seen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(diruzi_rev_meta(*f.gadget).get(flag).truthy());
    // A failing call leaves the flag down too, so the next call consults the helper again.
    f.gadget->fail = true;
    EXPECT_THROW(l.send("blink"), std::runtime_error);
    EXPECT_FALSE(diruzi_rev_meta(*f.gadget).get(flag).truthy());
    f.gadget->fail = false;
    EXPECT_EQ(l.send("blink"), pf::Value("blinked"));
    EXPECT_EQ(f.gadget->flags_seen.size(), 4u);
  });
  // Outside any context the forwarding method fails as `target` does.
  EXPECT_THROW(f.layout->send("blink"), NoContextError);
}

}  // namespace
