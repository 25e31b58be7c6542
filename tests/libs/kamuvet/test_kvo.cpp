/*
 * Exercises key-value observing with a small class whose objects can be both observer and target.
 * A test registers closures with observe or observe_now, changes a property through set, and then
 * reads which closures ran, in what order and with which arguments. Plain and immediate
 * observations sit in two separate registries of the observer, while the target keeps its own
 * count of registrations, so the teardown tests look at both ends. Some tests drive a registry
 * directly, with no observer around it.
 */
#include <gtest/gtest.h>

#include "libs/kamuvet/core/KVO.h"
#include "libs/kamuvet/core/Kamuvet.h"
#include "tests/libs/kamuvet/CallLog.h"

namespace pf = platform::foundation;
namespace R = Kamuvet::Reactor;
using Kamuvet::KVO;
using pf::Value;
using Calls = kamuvet_testing::CallLog;
using kamuvet_testing::Names;

namespace {

// An object that observes (itself or others) and has two properties in its class table.
class Watcher : public KVO {
 public:
  // The static reference is initialised by a lambda that runs on the first call only, so the two
  // properties are defined once however many watchers ask for their class.
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& c = []() -> pf::ClassInfo& {
      auto& cls = pf::ClassRegistry::define("KamuvetKVOTestWatcher");
      cls.define_property("name");
      cls.define_property("size");
      return cls;
    }();
    return c;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
  // Changes go through the key-value setter, and that is what makes the observers run in these
  // tests.
  void set(const char* key, Value v) { set_value_for_key(v, key); }
  using KVO::immediate_observers_registry;
  using KVO::observers_registry;
};

}  // namespace

TEST(KVO, TwoClosuresOnOnePairMakeOneRegistrationAndRunInOrder) {
  auto w = std::make_shared<Watcher>();
  auto target = std::make_shared<Watcher>();
  Calls calls;
  w->observe(target, "name", calls.block("first"));
  w->observe(target, "name", calls.block("second"));
  // The second closure joins the existing registration for this pair of target and key path, so
  // the target counts 1 and not 2.
  EXPECT_EQ(target->observation_count(), 1u);
  target->set("name", Value("x"));
  EXPECT_EQ(calls.names(), (Names{"first", "second"}));
  for (auto& [n, args] : calls.calls)
    EXPECT_EQ(args, (pf::Args{Value(), Value("x"), Value("name")}));  // old, new, key path
  // The first change reported nil as the old value because the property had never been set. This
  // one must report "x", the value left by the change before it.
  target->set("name", Value("y"));
  EXPECT_EQ(calls.args(2), (pf::Args{Value("x"), Value("y"), Value("name")}));
}

TEST(KVO, KeyPathArgumentsAreFlattenedAndOneArgumentWatchesTheObjectItself) {
  auto w = std::make_shared<Watcher>();
  Calls calls;
  // An empty list of paths registers nothing and answers an empty list.
  EXPECT_TRUE(w->observe(pf::Array{}, calls.block("none")).empty());
  auto paths =
      w->observe(pf::Array{Value("name"), pf::Array{Value(pf::Symbol("size")), Value("name")}},
                 calls.block("b"));
  // The nested array is flattened in place, the symbol becomes a string, and the repeated "name"
  // is kept.
  EXPECT_EQ(paths, (std::vector<std::string>{"name", "size", "name"}));
  w->set("name", Value("n"));
  EXPECT_EQ(calls.names(), (Names{"b", "b"}));  // listed twice: added twice
  w->set("size", Value(3));
  // Two calls came from "name", listed twice, and one more from "size", listed once.
  EXPECT_EQ(calls.names().size(), 3u);
}

TEST(KVO, ObserveNowRunsItsFirstCallDuringRegistration) {
  auto w = std::make_shared<Watcher>();
  w->set("name", Value("current"));
  Calls calls;
  w->observe_now("name", calls.block("first"));
  // An ASSERT, because the next line reads entry 0 and must not run on an empty log.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls.args(0), (pf::Args{Value("current"), Value("name")}));  // new, key path
  w->observe_now("name", calls.block("second"));  // already registered: no first call
  EXPECT_EQ(calls.names(), (Names{"first"}));
  w->set("name", Value("next"));
  // One "first" dates from the registration. The change to "next" then adds one call for each of
  // the two closures, in the order they were added.
  EXPECT_EQ(calls.names(), (Names{"first", "first", "second"}));
  EXPECT_EQ(calls.args(2), (pf::Args{Value("next"), Value("name")}));
}

TEST(KVO, UnobserveRemovesAPairWholeAndOnlyFromItsOwnRegistry) {
  auto w = std::make_shared<Watcher>();
  Calls calls;
  w->observe("name", calls.block("plain"));
  w->observe("name", calls.block("plain2"));
  w->observe_now("size", calls.block("immediate"));
  // Forgets the call that observe_now made while registering, so that the log below holds only
  // calls caused by changes.
  calls.calls.clear();
  w->unobserve("size");      // observed only immediately: nothing
  w->unobserve_now("name");  // observed only plainly: nothing
  w->set("name", Value(1));
  w->set("size", Value(2));
  EXPECT_EQ(calls.names(), (Names{"plain", "plain2", "immediate"}));
  EXPECT_EQ(w->unobserve("name"), (std::vector<std::string>{"name"}));
  w->unobserve_now("size");
  EXPECT_EQ(w->observation_count(), 0u);
  w->set("name", Value(3));
  w->set("size", Value(4));
  // Still the three calls from before the removal: the values 3 and 4 reached nobody.
  EXPECT_EQ(calls.names().size(), 3u);
}

TEST(KVO, UnobserveAllRemovesEveryObservationOfBothRegistries) {
  auto w = std::make_shared<Watcher>();
  auto other = std::make_shared<Watcher>();
  Calls calls;
  w->observe(other, pf::Array{Value("name"), Value("size")}, calls.block("plain"));
  w->observe_now("name", calls.block("immediate"));
  // The immediate observation has already run once. Clearing the log lets the final check expect
  // no call whatever.
  calls.calls.clear();
  w->unobserve_all();
  EXPECT_EQ(other->observation_count(), 0u);
  EXPECT_EQ(w->observation_count(), 0u);
  EXPECT_TRUE(w->observers_registry()->callbacks().empty());
  EXPECT_TRUE(w->immediate_observers_registry()->callbacks().empty());
  other->set("name", Value(1));
  w->set("name", Value(1));
  EXPECT_TRUE(calls.calls.empty());

  auto fresh = std::make_shared<Watcher>();
  fresh->unobserve_all();  // makes the two registries, changes nothing
  EXPECT_TRUE(fresh->observers_registry()->callbacks().empty());
}

TEST(KVO, AnOwnerDestroyedWhileObservingLeavesItsTargetsAndNothingRunsAfter) {
  auto target = std::make_shared<Watcher>();
  int runs = 0;
  {
    auto owner = std::make_shared<Watcher>();
    // These closures capture only the counter. One that held the owner by shared_ptr could keep it
    // alive past the end of the block.
    owner->observe(target, "name", R::closure([&] { ++runs; }));
    owner->observe_now(target, "size", R::closure([&] { ++runs; }));
    EXPECT_EQ(target->observation_count(), 2u);
    // observe_now has already run its closure once, so the count restarts here.
    runs = 0;
  }
  // The owner went out of scope without unobserving by hand, so its destruction must have taken
  // both registrations off the target.
  EXPECT_EQ(target->observation_count(), 0u);
  target->set("name", Value("changed"));
  target->set("size", Value(1));
  EXPECT_EQ(runs, 0);
}

TEST(KVO, ATargetThatGoesAwayDropsItsEntries) {
  auto w = std::make_shared<Watcher>();
  {
    auto target = std::make_shared<Watcher>();
    w->observe(target, "name", R::closure([] {}));
    // The entry does not keep the target alive: the end of this block destroys the target, and the
    // table is expected to be empty straight after.
    EXPECT_EQ(w->observers_registry()->callbacks().size(), 1u);
  }
  EXPECT_TRUE(w->observers_registry()->callbacks().empty());
  w->unobserve_all();  // nothing left to reach
}

TEST(KVO, RegistryTableEntriesAsTheLookupsMakeThem) {
  KVO::Registry registry;
  auto target = std::make_shared<Watcher>();
  // Asking is not free of side effects here: the lookup itself adds an entry for the target, with
  // no key paths in it.
  EXPECT_FALSE(registry.is_registered(target, "name"));
  auto table = registry.callbacks();
  ASSERT_EQ(table.size(), 1u);  // an empty entry for the target
  EXPECT_TRUE(table[0].key_paths.empty());
  int visited = 0;
  registry.each_key_path([&](const pf::ObjectRef&, const std::string&) { ++visited; });
  EXPECT_EQ(visited, 0);
  // Nothing was registered for "name", yet the removal also drops the target's empty entry.
  registry.remove(target, "name");
  EXPECT_TRUE(registry.callbacks().empty());

  // A missing target and a missing closure are both refused with an empty result.
  EXPECT_FALSE(registry.add(nullptr, "name", R::closure([] {})));
  EXPECT_FALSE(registry.add(target, "name", nullptr));
  auto list = registry.add(target, "name", R::closure([] {}));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 1u);
  EXPECT_TRUE(registry.is_registered(target, "name"));
  registry.remove_all();
  EXPECT_TRUE(registry.callbacks().empty());
}

// The names given to the registry choose which parts of a change reach the closure, and in what
// order. The key path comes last in each case, and with no names it is the sole argument.
TEST(KVO, RegistryValueNamesDecideTheArguments) {
  struct Case {
    std::vector<std::string> names;
    pf::Args expected;
  } cases[] = {
      {{}, {Value("name")}},
      {{"new", "old"}, {Value("n"), Value("o"), Value("name")}},
      {{"old", "new"}, {Value("o"), Value("n"), Value("name")}},
  };
  auto target = std::make_shared<Watcher>();
  for (const auto& c : cases) {
    auto registry = std::make_shared<KVO::Registry>(c.names);
    pf::Args got;
    registry->add(target, "name", R::closure([&](const pf::Args& a) {
                    got = a;
                    return Value();
                  }));
    // Called by hand with a ready-made change dictionary. Its "kind" entry is in none of the name
    // lists and must not show up among the arguments.
    registry->observe_value_for_key_path(
        "name", *target,
        pf::Dictionary{{"kind", Value(1)}, {"new", Value("n")}, {"old", Value("o")}}, nullptr);
    EXPECT_EQ(got, c.expected);
  }
}

TEST(KVO, AnUnknownValueNameIsRefusedWithItsMessage) {
  try {
    KVO::Registry registry({"new", "prior"});
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unknown value change key prior. Possible keys: [:new, :old]");
  }
}

TEST(KVO, WeakCallbacksFollowTheOwnerOnlyWhileTheSettingIsOn) {
  auto w = std::make_shared<Watcher>();
  int runs = 0;
  auto owner = std::make_shared<int>(0);
  // The setting counts at the moment of observing. "name" is registered while it is on and "size"
  // while it is off, and the later change to nil alters neither of them.
  Kamuvet::set_use_weak_callbacks(Value(true));
  w->observe("name", R::closure([&] { ++runs; }), std::weak_ptr<const void>(owner));
  Kamuvet::set_use_weak_callbacks(Value(false));
  w->observe("size", R::closure([&] { ++runs; }), std::weak_ptr<const void>(owner));
  Kamuvet::set_use_weak_callbacks(Value());
  owner.reset();
  w->set("name", Value(1));  // held weakly: its owner is gone
  w->set("size", Value(1));  // held strongly
  EXPECT_EQ(runs, 1);
}
