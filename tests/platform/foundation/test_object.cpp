/*
 * Checks the class registry and the sending of operations by name. Classes are created or reopened
 * by name, operations are looked up through superclasses, and a name that is not found goes to the
 * method-missing handler or raises NoMethodError. Classes outlive the test that defines them, so
 * each test uses its own names, apart from TestWidget, which Widget shares with the tests that
 * send to it.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Object.h"

namespace pf = platform::foundation;
using pf::Value;

namespace {
class Widget : public pf::Object {
 public:
  // Defining an existing name returns the same class, so each call yields the one the tests add
  // operations to.
  pf::ClassInfo& object_class() const override { return pf::ClassRegistry::define("TestWidget"); }
  int count = 0;
};
}  // namespace

TEST(ClassRegistry, DefineReopensInsteadOfRedefining) {
  auto& a = pf::ClassRegistry::define("TestReopen");
  // The superclass given when reopening is ignored: it stays the root class and does not become
  // "Other".
  auto& b = pf::ClassRegistry::define("TestReopen", &pf::ClassRegistry::define("Other"));
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.superclass(), &pf::ClassRegistry::object_class());
  EXPECT_EQ(pf::ClassRegistry::find("TestReopen"), &a);
  EXPECT_EQ(pf::ClassRegistry::find("NoSuchClass"), nullptr);
}

TEST(ClassInfo, InstanceOperationsAreFoundThroughSuperclasses) {
  auto& base = pf::ClassRegistry::define("TestBase");
  auto& derived = pf::ClassRegistry::define("TestDerived", &base);
  base.define_method("greet", [](pf::Object&, const pf::Args& args, const pf::Block&) {
    return Value("hello " + args.at(0).as_string());
  });
  EXPECT_TRUE(derived.has_instance_method("greet"));
  EXPECT_TRUE(derived.is_subclass_of(base));
  EXPECT_FALSE(base.is_subclass_of(derived));
}

TEST(ClassInfo, AliasKeepsTheBodyItHadWhenAliased) {
  auto& cls = pf::ClassRegistry::define("TestWidget");
  cls.define_method("bump", [](pf::Object& self, const pf::Args&, const pf::Block&) {
    // The cast holds only for a Widget receiver.
    return Value(++static_cast<Widget&>(self).count);
  });
  // The alias binds to the body, not to the name. After the redefinition "bump_old" still counts
  // from 0 to 1, while "bump" returns "new".
  ASSERT_TRUE(cls.alias_method("bump_old", "bump"));
  cls.define_method("bump",
                    [](pf::Object&, const pf::Args&, const pf::Block&) { return Value("new"); });
  Widget w;
  EXPECT_EQ(w.send("bump_old"), Value(1));
  EXPECT_EQ(w.send("bump"), Value("new"));
  EXPECT_FALSE(cls.alias_method("x", "no_such_operation"));
}

TEST(Object, UnknownNamesRaiseNoMethodErrorUnlessForwarded) {
  Widget w;
  // Caught by hand because the exception's name and text are checked, not just its type.
  try {
    w.send("no_such_operation");
    FAIL() << "expected NoMethodError";
  } catch (const pf::NoMethodError& e) {
    EXPECT_EQ(e.name(), "no_such_operation");
    EXPECT_NE(std::string(e.what()).find("TestWidget"), std::string::npos);
  }
  auto& cls = pf::ClassRegistry::define("TestForwarding");
  cls.set_method_missing([](pf::Object&, std::string_view name, const pf::Args&, const pf::Block&) {
    return Value("forwarded " + std::string(name));
  });
  class Forwarder : public pf::Object {
    pf::ClassInfo& object_class() const override {
      return pf::ClassRegistry::define("TestForwarding");
    }
  } f;
  EXPECT_EQ(f.send("anything"), Value("forwarded anything"));
}

TEST(ClassInfo, ClassLevelOperationsAreSeparateFromInstanceOnes) {
  auto& cls = pf::ClassRegistry::define("TestLevels");
  cls.define_singleton_method("make",
                              [](pf::ClassInfo& c, const pf::Args&, const pf::Block& block) {
                                // The block receives the class name and its result becomes the
                                // operation's result; without a block the operation returns nil.
                                return block ? block({Value(c.name())}) : Value();
                              });
  EXPECT_TRUE(cls.responds_to("make"));
  EXPECT_FALSE(cls.has_instance_method("make"));
  EXPECT_EQ(cls.send("make", {}, [](const pf::Args& a) { return a.at(0); }), Value("TestLevels"));
  EXPECT_THROW(cls.send("nothing"), pf::NoMethodError);
}
