/*
 * Tests the event lists of Eventable and the one-shot timers of the reactor. Handlers are added
 * with on, run in order by trigger, which collects their results, and taken out with off. Timers
 * added through EM stay in a table under their handle until they fire or are cancelled, while a
 * timer created directly is reached only through its object. Timer blocks run on the main queue,
 * so they make progress only while a test waits in run_until or run_for.
 */
#include <gtest/gtest.h>

#include "libs/kamuvet/reactor/Reactor.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
namespace R = Kamuvet::Reactor;
using pf::Value;
using radodora::testing::run_for;
using radodora::testing::run_until;

namespace {
class Events : public R::Eventable {};
class Receiver : public pf::Object {
 public:
  pf::ClassInfo& object_class() const override {
    auto& cls = pf::ClassRegistry::define("ReactorReceiver");
    // This runs on each request for the class, so the check keeps "ping" from being defined again.
    // The method answers the number of arguments it was given.
    if (!cls.has_instance_method("ping"))
      cls.define_method("ping", [](pf::Object&, const pf::Args& a, const pf::Block&) {
        return Value(static_cast<int64_t>(a.size()));
      });
    return cls;
  }
};
}  // namespace

TEST(Eventable, TriggerRunsHandlersInOrderWithTheArguments) {
  Events e;
  EXPECT_TRUE(e.trigger("nothing").empty());
  e.on("ev", nullptr,
       R::closure([](const pf::Args& a) { return Value(a.size() == 2 ? "two" : "other"); }));
  auto list =
      e.on("ev", nullptr, R::closure([](const pf::Args& a) { return a.empty() ? Value() : a[0]; }));
  EXPECT_EQ(list->size(), 2u);
  // One result per handler, in the order of adding: two arguments give "two", and the second
  // handler answers the first argument, 1. Without arguments the same handlers give "other" and
  // nil.
  EXPECT_EQ(e.trigger("ev", {Value(1), Value(2)}), (pf::Array{Value("two"), Value(1)}));
  EXPECT_EQ(e.trigger("ev"), (pf::Array{Value("other"), Value()}));
}

TEST(Eventable, OffRemovesEveryEntryOfAClosureOrABoundMethod) {
  Events e;
  auto c = R::closure([] {});
  e.on("ev", nullptr, c);
  e.on("ev", nullptr, c);
  // A single call removes both entries of the closure and answers the closure itself.
  EXPECT_EQ(e.off("ev", nullptr, c), c);
  EXPECT_TRUE(e.trigger("ev").empty());

  auto r1 = std::make_shared<Receiver>(), r2 = std::make_shared<Receiver>();
  e.on("m", R::method(r1, "ping"), R::closure([] {}));  // the method wins over the closure
  e.on("m", R::method(r2, "ping"));
  // Bound methods are matched by receiver and name, so this removes r1's entry and leaves r2's.
  // The 3 below is r2 counting its three arguments.
  e.off("m", R::method(r1, "ping"));  // another bound-method object, same receiver and name
  auto results = e.trigger("m", {Value(1), Value(2), Value(3)});
  EXPECT_EQ(results, (pf::Array{Value(3)}));
}

TEST(Eventable, OffWithNothingGivesANewListAndHandlersChangingTheListWaitForTheNextTrigger) {
  Events e;
  int runs = 0;
  auto old_list = e.on("ev", nullptr, R::closure([&] { ++runs; }));
  // Without a handler the event's whole list is dropped. The list obtained earlier is left as it
  // was, still holding one entry, but trigger no longer uses it.
  EXPECT_EQ(e.off("ev"), nullptr);
  EXPECT_EQ(old_list->size(), 1u);
  EXPECT_TRUE(e.trigger("ev").empty());

  // Declared before it is assigned so that the closure can refer to it and remove itself.
  R::CallableRef self_removing;
  self_removing = R::closure([&] {
    e.off("x", nullptr, self_removing);
    e.on("x", nullptr, R::closure([&] { runs += 100; }));
  });
  e.on("x", nullptr, self_removing);
  e.on("x", nullptr, R::closure([&] { ++runs; }));
  // The first trigger works through the handlers present at its start: one removes itself and adds
  // another, and the counter goes to 1. The second runs the counter and the added handler: 1 + 1 +
  // 100 = 102.
  e.trigger("x");
  EXPECT_EQ(runs, 1);
  e.trigger("x");
  EXPECT_EQ(runs, 102);
  self_removing.reset();
}

TEST(Eventable, AThrowingHandlerStopsTheTrigger) {
  Events e;
  int later = 0;
  e.on("ev", nullptr, R::closure([]() -> void { throw std::runtime_error("handler failed"); }));
  e.on("ev", nullptr, R::closure([&] { ++later; }));
  // The error leaves trigger and reaches the caller, and the handlers after the failing one are
  // not run.
  EXPECT_THROW(e.trigger("ev"), std::runtime_error);
  EXPECT_EQ(later, 0);
}

TEST(Reactor, AddTimerFiresOnceOnTheMainQueueAndLeavesTheTable) {
  int fired = 0;
  bool on_main = false;
  int64_t handle = EM::add_timer(0.03, [&] {
    ++fired;
    on_main = pf::DispatchQueue::is_main_thread();
  });
  EXPECT_TRUE(EM::timers().count(handle));
  EXPECT_TRUE(run_until([&] { return fired == 1; }));
  // Waits beyond the first firing, so that a repeat would be noticed.
  run_for(0.05);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(on_main);
  EXPECT_FALSE(EM::timers().count(handle));
  EXPECT_FALSE(EM::cancel_timer(handle));
}

TEST(Reactor, ACancelledTimerNeverFiresAndASecondCancelAnswersFalse) {
  int fired = 0;
  int64_t handle = EM::add_timer(0.03, [&] { ++fired; });
  EXPECT_TRUE(EM::cancel_timer(handle));
  EXPECT_FALSE(EM::cancel_timer(handle));
  run_for(0.1);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(EM::timers().count(handle));
  // A handle that was not issued is answered like one already used up, with false and no error.
  EXPECT_FALSE(EM::cancel_timer(int64_t{987654321}));
}

TEST(Reactor, HandlesAreNeverReusedSoAStaleHandleCancelsNothing) {
  int newer = 0;
  int64_t old_handle = EM::add_timer(0.0, [] {});
  // Waits until the first timer has fired and its handle has left the table, which makes the
  // handle stale.
  EXPECT_TRUE(run_until([&] { return !EM::timers().count(old_handle); }));
  int64_t new_handle = EM::add_timer(0.02, [&] { ++newer; });
  EXPECT_NE(old_handle, new_handle);
  // If handles were reused, this could stop the newer timer, and the wait below would fail.
  EXPECT_FALSE(EM::cancel_timer(old_handle));
  EXPECT_TRUE(run_until([&] { return newer == 1; }));
}

TEST(Reactor, TheCallableWinsOverTheClosureAndZeroDelayIsNotSynchronous) {
  std::string ran;
  EM::add_timer(0.0, R::closure([&] { ran += "callable"; }), R::closure([&] { ran += "closure"; }));
  // Even with no delay the block waits for the main queue, so nothing has run when add_timer
  // returns.
  EXPECT_EQ(ran, "");
  EXPECT_TRUE(run_until([&] { return !ran.empty(); }));
  EXPECT_EQ(ran, "callable");
}

TEST(Reactor, ATimerMadeDirectlyIsNotInTheTableAndCancelsDirectly) {
  int fired = 0, cancelled = 0;
  auto timer = R::Timer::create(0.03, nullptr, R::closure([&] { ++fired; }));
  timer->on("cancelled", nullptr, R::closure([&] { ++cancelled; }));
  // The timer has a handle, but only timers added through EM are entered in the table.
  EXPECT_FALSE(EM::timers().count(timer->handle()));
  EXPECT_TRUE(EM::cancel_timer(timer));
  EXPECT_TRUE(timer->cancel());  // again: true, and `cancelled` once more
  run_for(0.1);
  EXPECT_EQ(fired, 0);
  // Each of the two cancels triggered the event, though the timer had been stopped by the first.
  EXPECT_EQ(cancelled, 2);
}

TEST(Reactor, AThrowingBlockIsLoggedAndItsEntryLeavesTheTable) {
  radodora::testing::LogCapture logs;
  int64_t handle = EM::add_timer(0.0, []() { throw std::runtime_error("timer block failed"); });
  // The entry must go even when the block throws, otherwise the table would keep a handle for a
  // timer that is over.
  EXPECT_TRUE(run_until([&] { return !EM::timers().count(handle); }));
  EXPECT_TRUE(logs.contains("timer block failed"));
}

TEST(Reactor, TwoTimersWithOneDelayEachFireOnce) {
  int a = 0, b = 0;
  auto ha = EM::add_timer(0.02, [&] { ++a; });
  auto hb = EM::add_timer(0.02, [&] { ++b; });
  EXPECT_NE(ha, hb);
  EXPECT_TRUE(run_until([&] { return a == 1 && b == 1; }));
  run_for(0.05);
  // The sum would exceed 2 if either timer fired again during the extra wait.
  EXPECT_EQ(a + b, 2);
}
