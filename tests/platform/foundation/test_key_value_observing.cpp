/*
 * Exercises observing of an object's values by key. Item changes either through operations the
 * registry defines for it or through a setter that calls the will/did pair itself, and Recorder
 * appends each delivery to a list that the tests inspect afterwards. The tests cover what a change
 * dictionary holds, the thread and order of delivery, removal, key paths, a throwing setter and
 * the end of the observed object. Item's class is shared by all tests of the program, while items
 * and recorders are made anew in each test.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/KeyValueObserving.h"

namespace pf = platform::foundation;
using pf::Value;

namespace {

// An object with a property "title" (through the registry) and a plain C++ field "count" that
// announces its changes by hand.
class Item : public pf::Object {
 public:
  // The initializer of the static reference runs once, so the operations are defined on the first
  // call only. The class then stays in the registry, and whatever a test adds to it is seen by
  // later tests too.
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& c = []() -> pf::ClassInfo& {
      auto& cls = pf::ClassRegistry::define("KeyValueTestItem");
      cls.define_property("title");
      cls.define_property("child");
      // Only a reader is defined, which lets the plain field be read by key. The cast relies on
      // the receiver being an Item.
      cls.define_method("count", [](pf::Object& self, const pf::Args&, const pf::Block&) {
        return Value(static_cast<Item&>(self).count_);
      });
      return cls;
    }();
    return c;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
  // The assignment must stay between the two calls: the old value has to be read before it and the
  // new one after it. Going from 7 to 8, an observer that asked for both would get old 7 and new
  // 8.
  void set_count(int64_t n) {
    will_change_value_for_key("count");
    count_ = n;
    did_change_value_for_key("count");
  }
  int64_t count_ = 0;
};

struct Seen {
  std::string key_path;
  // Not owned, so it may dangle once the item is gone.
  const pf::Object* object;
  pf::Dictionary change;
  std::thread::id thread;
};

class Recorder : public pf::KeyValueObserver {
 public:
  void observe_value_for_key_path(const std::string& key_path, pf::Object& object,
                                  const pf::Dictionary& change, void*) override {
    // The entry is stored before the hook runs, so a hook that changes registrations cannot lose
    // the delivery that triggered it.
    seen.push_back({key_path, &object, change, std::this_thread::get_id()});
    if (on_change) on_change();
  }
  void observed_object_will_go_away(const pf::Object* object) override { gone.push_back(object); }
  std::vector<Seen> seen;
  std::vector<const pf::Object*> gone;
  std::function<void()> on_change;
};

}  // namespace

TEST(KeyValueObserving, SettersOfTheRegistryAnnounceWithTheAskedForValues) {
  auto item = std::make_shared<Item>();
  auto recorder = std::make_shared<Recorder>();
  // Set before anyone observes, so it is not recorded; it only supplies "first" as the old value
  // of the next change.
  item->set_value_for_key(Value("first"), "title");
  item->add_observer(recorder, "title",
                     pf::kKeyValueObservingOptionNew | pf::kKeyValueObservingOptionOld);
  // The setter is reached once by name and once by key. Exactly two entries also show that setting
  // by key does not announce a second time on top of the setter it goes through.
  item->send("title=", {Value("second")});
  item->set_value_for_key(Value("third"), "title");
  ASSERT_EQ(recorder->seen.size(), 2u);
  EXPECT_EQ(recorder->seen[0].key_path, "title");
  EXPECT_EQ(recorder->seen[0].change.get("old"), Value("first"));
  EXPECT_EQ(recorder->seen[0].change.get("new"), Value("second"));
  EXPECT_EQ(recorder->seen[0].change.get("kind"), Value(1));
  EXPECT_EQ(recorder->seen[1].change.get("old"), Value("second"));
  EXPECT_EQ(item->value_for_key("title"), Value("third"));
}

TEST(KeyValueObserving, OptionsDecideWhatTheChangeHoldsAndInitialIsDeliveredDuringRegistration) {
  struct Case {
    // With options 0 a change is still delivered, but its dictionary has neither "old" nor "new".
    // has_old describes the later change only, since an initial delivery never carries an old
    // value.
    unsigned options;
    bool initial_call, has_old, has_new;
  } cases[] = {
      {pf::kKeyValueObservingOptionNew, false, false, true},
      {pf::kKeyValueObservingOptionOld, false, true, false},
      {pf::kKeyValueObservingOptionNew | pf::kKeyValueObservingOptionInitial, true, false, true},
      {pf::kKeyValueObservingOptionInitial, true, false, false},
      {0, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    auto item = std::make_shared<Item>();
    // Happens before registration, so 7 is the value an initial delivery reports and the old value
    // of the change to 8.
    item->set_count(7);
    auto recorder = std::make_shared<Recorder>();
    item->add_observer(recorder, "count", c.options);
    ASSERT_EQ(recorder->seen.size(), c.initial_call ? 1u : 0u);
    if (c.initial_call) {
      EXPECT_FALSE(recorder->seen[0].change.contains("old"));
      EXPECT_EQ(recorder->seen[0].change.contains("new"), c.has_new);
      if (c.has_new) {
        EXPECT_EQ(recorder->seen[0].change.get("new"), Value(7));
      }
    }
    // Drops a possible initial delivery, so that the count below is 1 in every case.
    recorder->seen.clear();
    item->set_count(8);
    ASSERT_EQ(recorder->seen.size(), 1u);
    EXPECT_EQ(recorder->seen[0].change.contains("old"), c.has_old);
    EXPECT_EQ(recorder->seen[0].change.contains("new"), c.has_new);
    if (c.has_old) {
      EXPECT_EQ(recorder->seen[0].change.get("old"), Value(7));
    }
    if (c.has_new) {
      EXPECT_EQ(recorder->seen[0].change.get("new"), Value(8));
    }
  }
}

TEST(KeyValueObserving, ChangesAreDeliveredOnTheChangingThread) {
  auto item = std::make_shared<Item>();
  auto recorder = std::make_shared<Recorder>();
  item->add_observer(recorder, "title", pf::kKeyValueObservingOptionNew);
  std::thread::id worker;
  std::thread t([&] {
    worker = std::this_thread::get_id();
    item->set_value_for_key(Value("from a worker"), "title");
  });
  // Joining orders the worker's writes to the recorder and to the id before the reads below.
  t.join();
  ASSERT_EQ(recorder->seen.size(), 1u);
  EXPECT_EQ(recorder->seen[0].thread, worker);
}

TEST(KeyValueObserving, RemovingTakesTheLatestRegistrationAndAGoneObserverIsSkipped) {
  auto item = std::make_shared<Item>();
  auto recorder = std::make_shared<Recorder>();
  item->add_observer(recorder, "title", pf::kKeyValueObservingOptionNew);
  // A repeated registration is kept as a second one, not merged: "a" is delivered twice (2
  // entries), "b" once after one removal (3), "c" not at all after the second. A removal that
  // finds nothing returns false.
  item->add_observer(recorder, "title", pf::kKeyValueObservingOptionNew);
  item->send("title=", {Value("a")});
  EXPECT_EQ(recorder->seen.size(), 2u);
  EXPECT_TRUE(item->remove_observer(recorder.get(), "title"));
  item->send("title=", {Value("b")});
  EXPECT_EQ(recorder->seen.size(), 3u);
  EXPECT_TRUE(item->remove_observer(recorder.get(), "title"));
  EXPECT_FALSE(item->remove_observer(recorder.get(), "title"));
  item->send("title=", {Value("c")});
  EXPECT_EQ(recorder->seen.size(), 3u);

  {
    // The test's only owner of this observer ends with the block, without a call to
    // remove_observer.
    auto gone = std::make_shared<Recorder>();
    item->add_observer(gone, "title", pf::kKeyValueObservingOptionNew);
  }
  item->send("title=", {Value("d")});  // nothing reaches the freed observer
}

TEST(KeyValueObserving, AnObserverRemovedByAnotherDuringAChangeIsNotTold) {
  auto item = std::make_shared<Item>();
  auto first = std::make_shared<Recorder>();
  auto second = std::make_shared<Recorder>();
  // Runs inside the delivery to the first observer, while the second is still waiting for the same
  // change. The outcome depends on delivery in order of registration.
  first->on_change = [&] { item->remove_observer(second.get(), "count"); };
  item->add_observer(first, "count", pf::kKeyValueObservingOptionNew);
  item->add_observer(second, "count", pf::kKeyValueObservingOptionNew);
  item->set_count(1);
  EXPECT_EQ(first->seen.size(), 1u);
  EXPECT_TRUE(second->seen.empty());
}

TEST(KeyValueObserving, KeyPathsReadThroughObjectsAndAChangeOfTheirFirstKeyIsAnnounced) {
  auto parent = std::make_shared<Item>();
  auto child = std::make_shared<Item>();
  child->set_value_for_key(Value("inner"), "title");
  auto recorder = std::make_shared<Recorder>();
  parent->add_observer(recorder, "child.title",
                       pf::kKeyValueObservingOptionNew | pf::kKeyValueObservingOptionOld);
  // The child's title was set before and does not change here; replacing the first key of the path
  // is what counts. Before it the path stops at a nil child, hence the nil old value, and after it
  // the path reads "inner".
  parent->set_value_for_key(Value(child), "child");
  ASSERT_EQ(recorder->seen.size(), 1u);
  EXPECT_EQ(recorder->seen[0].key_path, "child.title");
  EXPECT_EQ(recorder->seen[0].change.get("old"), Value());
  EXPECT_EQ(recorder->seen[0].change.get("new"), Value("inner"));
  EXPECT_EQ(parent->value_for_key_path("child.title"), Value("inner"));
  EXPECT_EQ(parent->value_for_key_path("title.length"), Value());  // past a non-object
  // An unknown key throws, unlike a path that runs into nil or a plain value.
  EXPECT_THROW(parent->value_for_key("no_such_key"), pf::NoMethodError);
}

TEST(KeyValueObserving, ASetterThatThrowsAnnouncesNothing) {
  auto& cls = Item::klass();
  cls.define_method("broken=", [](pf::Object&, const pf::Args&, const pf::Block&) -> Value {
    throw std::runtime_error("refused");
  });
  // The reader gives the observed key a value, so the setter's exception is the only failure in
  // play.
  cls.define_method("broken",
                    [](pf::Object&, const pf::Args&, const pf::Block&) { return Value(1); });
  auto item = std::make_shared<Item>();
  auto recorder = std::make_shared<Recorder>();
  item->add_observer(recorder, "broken", pf::kKeyValueObservingOptionNew);
  EXPECT_THROW(item->send("broken=", {Value(2)}), std::runtime_error);
  EXPECT_TRUE(recorder->seen.empty());
  item->set_count(3);  // the failed change left nothing pending behind
  EXPECT_TRUE(recorder->seen.empty());
}

TEST(KeyValueObserving, AnObjectGoingAwayTellsItsObserversOnce) {
  auto recorder = std::make_shared<Recorder>();
  const pf::Object* address = nullptr;
  {
    auto item = std::make_shared<Item>();
    address = item.get();
    item->add_observer(recorder, "title", pf::kKeyValueObservingOptionNew);
    // Two registrations on different keys still lead to a single farewell, since it is sent per
    // observer and not per key.
    item->add_observer(recorder, "count", pf::kKeyValueObservingOptionNew);
  }
  ASSERT_EQ(recorder->gone.size(), 1u);
  EXPECT_EQ(recorder->gone[0], address);
}

TEST(KeyValueObserving, SetterNamesAndTheKeysTheySet) {
  // Two spellings name a setter: a trailing "=" after a name, or "set" plus a capital and a colon.
  // Only the first letter is lowered, so "setFrameOrigin:" gives "frameOrigin". Operators such as
  // "==" have no name before the "=", and "settle:" has no capital after "set"; both give an empty
  // key.
  EXPECT_EQ(pf::key_set_by("title="), "title");
  EXPECT_EQ(pf::key_set_by("setTitle:"), "title");
  EXPECT_EQ(pf::key_set_by("setFrameOrigin:"), "frameOrigin");
  EXPECT_EQ(pf::key_set_by("[]="), "");
  EXPECT_EQ(pf::key_set_by("=="), "");
  EXPECT_EQ(pf::key_set_by("settle:"), "");
  EXPECT_EQ(pf::key_set_by("title"), "");
}

TEST(ClassInfo, APropertyIsNilAtFirstAndKeptPerObject) {
  auto a = std::make_shared<Item>(), b = std::make_shared<Item>();
  EXPECT_EQ(a->send("title"), Value());
  EXPECT_EQ(a->send("title=", {Value("x")}), Value("x"));
  EXPECT_EQ(a->send("title"), Value("x"));
  EXPECT_EQ(b->send("title"), Value());
}
