/*
 * Exercises objects that queue callbacks and errbacks until a status settles them, then pass the
 * stored values to one of the two lists. The plain kind runs closures inside the settling call, on
 * the caller's stack; the thread-aware kind sends each to the queue it was registered on, so those
 * tests must wait with run_until. Dependent deferrables combine the results of several children,
 * and Future::future attaches closures to a deferrable or hands back a plain result. Closures
 * record their names and arguments in a CallLog, whose order is what most plain tests compare.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "libs/kamuvet/reactor/Deferrable.h"
#include "libs/kamuvet/reactor/Future.h"
#include "tests/libs/kamuvet/CallLog.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
namespace R = Kamuvet::Reactor;
using pf::Value;
using R::Deferrable;
using radodora::testing::run_for;
using radodora::testing::run_until;
using Log = kamuvet_testing::CallLog;
using kamuvet_testing::Names;

namespace {

// Each call gives a new object with no status and no queues, so no test inherits registrations
// from another.
std::shared_ptr<R::DefaultDeferrable> make() {
  return R::DefaultDeferrable::create();
}

}  // namespace

TEST(Deferrable, CallbacksRunInRegistrationOrderWithTheValuesAndBothListsEmpty) {
  auto d = make();
  Log log;
  // The errback is queued first yet must not run: succeed walks the callbacks only, then empties
  // both lists so that a later failure cannot reach closures left over from this round.
  d->errback(log.block("e"));
  for (const char* n : {"a", "b", "c"})
    EXPECT_TRUE(d->callback(log.block(n)).is_nil());  // queued
  EXPECT_EQ(d->callbacks()->size(), 3u);
  d->succeed({Value(1), Value(2)});
  EXPECT_EQ(log.names(), (Names{"a", "b", "c"}));
  for (auto& [name, args] : log.calls)
    EXPECT_EQ(args, (pf::Args{Value(1), Value(2)}));
  EXPECT_TRUE(d->callbacks()->empty());
  EXPECT_TRUE(d->errbacks()->empty());
}

// Registering after the result is known, for each status and each kind of closure.
TEST(Deferrable, RegistrationOnASettledObjectRunsAtOnceOrDrops) {
  // A closure of the matching kind runs inside the registering call, and its own result is what
  // that call answers. One of the other kind is dropped and the call answers nil, so a caller
  // cannot tell a drop from queuing by the result.
  struct Case {
    const char* settle;  // "succeed" or "fail"
    bool as_callback;
    bool runs;
  } cases[] = {
      {"succeed", true, true},
      {"succeed", false, false},
      {"fail", true, false},
      {"fail", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.settle) + (c.as_callback ? " callback" : " errback"));
    auto d = make();
    if (std::string(c.settle) == "succeed")
      d->succeed({Value("v")});
    else
      d->fail({Value("v")});
    Log log;
    Value result = c.as_callback ? d->callback(log.block("x", Value("result")))
                                 : d->errback(log.block("x", Value("result")));
    EXPECT_EQ(log.size(), c.runs ? 1u : 0u);
    EXPECT_EQ(result, c.runs ? Value("result") : Value());
    if (c.runs) {
      EXPECT_EQ(log.args(0), (pf::Args{Value("v")}));
    }
    // A list that was never needed is absent, not empty: the accessor tests false here, whereas
    // after queued closures have been run it gives a list of size zero. Test for presence before
    // dereferencing.
    EXPECT_FALSE(d->callbacks());  // nothing was queued
    EXPECT_FALSE(d->errbacks());
  }
}

TEST(Deferrable, StatusAndArgumentsOfAFreshObject) {
  auto d = make();
  // The order of these checks matters. Reading deferred_status on a fresh object stores the
  // unknown status as a side effect, so has_status must be asked first; it turns true merely
  // because the status was read.
  EXPECT_TRUE(d->callback(nullptr).is_nil());
  EXPECT_FALSE(d->has_status());  // no closure: nothing changes
  EXPECT_FALSE(d->deferred_args());
  EXPECT_EQ(d->deferred_status(), Deferrable::unknown());
  EXPECT_TRUE(d->has_status());
  d->succeed();
  // Settling with no values stores an empty argument list, which differs from the absent list of
  // an object that was never settled.
  ASSERT_TRUE(d->deferred_args());
  EXPECT_TRUE(d->deferred_args()->empty());
  EXPECT_EQ(d->deferred_status(), Deferrable::succeeded());
}

TEST(Deferrable, AnotherStatusRunsNothingKeepsQueuingAndCancelsTheTimeOut) {
  auto d = make();
  Log log;
  d->callback(log.block("cb"));
  d->errback(log.block("eb"));
  d->timeout(0.05);
  // Any status other than success or failure leaves both lists alone, so cb2 joins cb in the queue
  // instead of running. It still cancels the 0.05 s time-out; otherwise the 0.15 s wait would end
  // with eb having run and the status failed.
  d->set_deferred_status(pf::Symbol("pending"), {Value(9)});
  d->callback(log.block("cb2"));
  run_for(0.15);
  EXPECT_TRUE(log.names().empty());
  EXPECT_EQ(d->deferred_status(), pf::Symbol("pending"));
  EXPECT_EQ(d->callbacks()->size(), 2u);
  EXPECT_EQ(d->errbacks()->size(), 1u);
  d->succeed();
  EXPECT_EQ(log.names(), (Names{"cb", "cb2"}));
}

TEST(Deferrable, NestedRegistrationsAndStatusChangesInsideClosures) {
  // In the first case the status is already succeeded while "a" runs, so the nested registration
  // is treated as one on a settled object and runs before b. In the second, the nested fail runs
  // e1 and e2 and empties both lists, so when control returns to the outer succeed it finds
  // neither b nor c.
  struct Case {
    const char* name;
    std::function<void(Deferrable&, Log&)> inside_a;
    Names expected;
    const char* final_status;
  } cases[] = {
      {"a callback registered inside runs at once, before those still queued",
       [](Deferrable& d, Log& log) { d.callback(log.block("new")); },
       {"a", "new", "b", "c"},
       "succeeded"},
      {"a nested fail runs the errbacks and drops the callbacks still queued",
       [](Deferrable& d, Log&) { d.fail({Value("why")}); },
       {"a", "e1", "e2"},
       "failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = make();
    Log log;
    // The raw pointer hides the shared one of the same name. A shared pointer captured by a
    // closure that d itself queues would form a cycle and keep d alive for as long as the closure
    // stayed queued.
    d->callback(R::closure([&, d = d.get()](const pf::Args&) {
      log.block("a")->call({});
      c.inside_a(*d, log);
      return Value();
    }));
    d->callback(log.block("b"));
    d->callback(log.block("c"));
    d->errback(log.block("e1"));
    d->errback(log.block("e2"));
    d->succeed();
    EXPECT_EQ(log.names(), c.expected);
    EXPECT_EQ(d->deferred_status(), pf::Symbol(c.final_status));
    EXPECT_TRUE(d->callbacks()->empty());
    EXPECT_TRUE(d->errbacks()->empty());
  }
}

TEST(Deferrable, AThrowingClosureReachesTheCallerAndLeavesTheRestQueued) {
  auto d = make();
  Log log;
  d->callback(R::closure([]() { throw std::runtime_error("callback broke"); }));
  d->callback(log.block("after"));
  d->errback(log.block("e"));
  // The status is set before any closure runs, and a closure leaves the list before it is called.
  // So the throw leaves the status succeeded and one callback, "after", in the queue. The clearing
  // of the errbacks comes after the loop and is skipped.
  EXPECT_THROW(d->succeed(), std::runtime_error);
  EXPECT_EQ(d->deferred_status(), Deferrable::succeeded());
  EXPECT_EQ(d->callbacks()->size(), 1u);
  EXPECT_EQ(d->errbacks()->size(), 1u);  // not emptied
  EXPECT_TRUE(log.names().empty());
}

TEST(Deferrable, ATimeOutFailsWithNoValuesUnlessSomethingComesFirst) {
  struct Case {
    const char* name;
    std::function<void(Deferrable&)> then;
    bool fails_by_time_out;
  } cases[] = {
      {"nothing else: fails after 0.1 s with no values", [](Deferrable&) {}, true},
      {"a success first: the time-out never fires", [](Deferrable& d) { d.succeed(); }, false},
      {"cancelled", [](Deferrable& d) { d.cancel_timeout(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = make();
    Log log;
    d->errback(log.block("e"));
    d->timeout(0.1);
    c.then(*d);
    // The checks bracket the 0.1 s deadline: at about 0.05 s nothing may have run, and at about
    // 0.2 s the errback must have run if nothing else intervened. Both need margin, so shortening
    // the waits makes the test depend on scheduling.
    run_for(0.05);
    EXPECT_EQ(log.size(), 0u);
    run_for(0.15);
    if (c.fails_by_time_out) {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_TRUE(log.args(0).empty());
      EXPECT_EQ(d->deferred_status(), Deferrable::failed());
    } else {
      EXPECT_EQ(log.size(), 0u);
    }
  }
}

TEST(Deferrable, ASecondTimeOutReplacesTheFirst) {
  auto d = make();
  Log log;
  d->errback(log.block("e"));
  // Keeping what the first call returned does not keep that time-out going. The 0.15 s wait is
  // well past its 0.05 s and short of the second's 0.3 s, so an errback seen in it could only come
  // from the first.
  auto first = d->timeout(0.05);
  d->timeout(0.3);
  run_for(0.15);
  EXPECT_EQ(log.size(), 0u);
  EXPECT_TRUE(run_until([&] { return log.size() == 1; }));
}

TEST(Deferrable, DestroyedWithATimeOutPendingNothingRuns) {
  // The counter lives outside both scopes because a stray closure would touch it after its
  // deferrable is gone. It is atomic because the second time-out belongs to another queue and
  // could fire on a different thread.
  std::atomic<int> ran{0};
  {
    auto d = make();
    d->errback(R::closure([&] { ++ran; }));
    d->timeout(0.05);
  }
  {
    // The same on another queue, whose time-out would fire there.
    auto q = pf::DispatchQueue::create("test.timeout");
    std::shared_ptr<R::DefaultDeferrable> d = make();
    d->errback(R::closure([&] { ++ran; }));
    // sync returns only once the time-out is armed on q, so the reset that follows destroys an
    // object with a pending time-out, not one whose time-out is yet to be set.
    q->sync([&] { d->timeout(0.05); });
    d.reset();
  }
  run_for(0.2);
  EXPECT_EQ(ran.load(), 0);
}

TEST(Deferrable, DelegateForwardsTheResultAndAnswersTheReceiver) {
  auto d = make();
  auto other = make();
  Log log;
  other->errback(log.block("other failed"));
  other->callback(log.block("other succeeded"));
  // The address is compared because delegate must answer d itself, for chaining, not the object it
  // forwards to.
  EXPECT_EQ(&d->delegate(other), d.get());
  d->fail({Value("e")});
  EXPECT_EQ(log.names(), (Names{"other failed"}));
  EXPECT_EQ(log.args(0), (pf::Args{Value("e")}));
  EXPECT_EQ(other->deferred_status(), Deferrable::failed());
}

TEST(Deferrable, AClosureQueuedTwiceRunsTwiceAndSecondNamesKeepTheBaseOperations) {
  auto d = make();
  Log log;
  auto twice = log.block("twice");
  d->callback(twice);
  d->callback(twice);
  d->set_deferred_success({Value(1)});
  EXPECT_EQ(log.names(), (Names{"twice", "twice"}));
  // The object has already succeeded, so this errback is dropped at once. The failure set next
  // therefore changes the status without running it: a settled object can be settled again.
  d->errback(log.block("e"));
  d->set_deferred_failure();
  EXPECT_EQ(d->deferred_status(), Deferrable::failed());
}

// ---- Thread-aware deferrables -----------------------------------------------------------------

TEST(ThreadAwareDeferrable, ACallbackRunsOnItsRegisteringQueueThoughSucceedCameFromElsewhere) {
  auto d = R::ThreadAwareDeferrable::create();
  auto q = pf::DispatchQueue::create("test.registering");
  std::atomic<bool> done{false}, on_q{false};
  pf::Args got;
  std::mutex m;
  // The queue current at registration is the one remembered, so the callback is registered from
  // inside q. The thread below settles d from outside q, which separates the two places the
  // closure could run.
  q->sync([&] {
    d->callback(R::closure([&](const pf::Args& args) {
      // done is set while m is held, so the test's own lock further down waits until the closure
      // has finished with the mutex. Only then is got, which is not atomic, read.
      std::lock_guard lock(m);
      on_q = q->is_current();
      got = args;
      done = true;
      return Value();
    }));
  });
  std::thread([&] { d->succeed({Value("v")}); }).join();
  EXPECT_TRUE(run_until([&] { return done.load(); }));
  EXPECT_TRUE(on_q);
  std::lock_guard lock(m);
  EXPECT_EQ(got, (pf::Args{Value("v")}));
}

TEST(ThreadAwareDeferrable, ClosuresAreNeverRunInsideTheCallThatSettlesOrRegisters) {
  auto d = R::ThreadAwareDeferrable::create();
  Log log;
  d->callback(log.block("before"));
  d->succeed({Value(1)});
  // Both closures were registered here, outside any created queue, and get their turn only when
  // run_until lets tasks run. A size of zero right after each call thus shows that even a settled
  // object defers the closure and answers nil in place of its result.
  EXPECT_EQ(log.size(), 0u);
  EXPECT_TRUE(d->callback(log.block("after")).is_nil());
  EXPECT_EQ(log.size(), 0u);
  EXPECT_TRUE(run_until([&] { return log.size() == 2; }));
  EXPECT_EQ(log.names(), (Names{"before", "after"}));
}

TEST(ThreadAwareDeferrable, AThrowingClosureIsLoggedOnItsQueueAndTheNextOneRuns) {
  radodora::testing::LogCapture logs;
  auto d = R::ThreadAwareDeferrable::create();
  Log log;
  // In the plain kind this throw would come out of succeed and leave "next" queued. Here each
  // closure is a separate task, so the error ends up in the log and the second task is unaffected.
  d->callback(R::closure([]() { throw std::runtime_error("task broke"); }));
  d->callback(log.block("next"));
  d->succeed();  // nothing reaches the caller: the closures run as tasks of their own
  EXPECT_TRUE(run_until([&] { return log.size() == 1; }));
  EXPECT_TRUE(logs.contains("task broke"));
}

TEST(ThreadAwareDeferrable, OneClosureRegisteredTwiceRunsOnceOnTheLaterQueue) {
  auto d = R::ThreadAwareDeferrable::create();
  auto q1 = pf::DispatchQueue::create("test.one"), q2 = pf::DispatchQueue::create("test.two");
  std::atomic<int> runs{0};
  std::atomic<bool> on_q2{false};
  auto block = R::closure([&] {
    ++runs;
    on_q2 = q2->is_current();
  });
  q1->sync([&] { d->callback(block); });
  q2->sync([&] { d->callback(block); });
  // The queue is remembered per closure, not per registration: the second call replaces q1 with q2
  // under the same key, leaving one entry. Running the closure uses up that entry, so the second
  // queued copy finds none and does nothing.
  EXPECT_EQ(d->cached_queues(), 1u);
  d->succeed();
  EXPECT_TRUE(run_until([&] { return runs.load() == 1; }));
  // run_until stops at the first run, so this extra wait gives a wrong second run time to show
  // itself.
  run_for(0.05);
  EXPECT_EQ(runs.load(), 1);
  EXPECT_TRUE(on_q2);
  EXPECT_TRUE(d->execute_block(block).is_nil());  // no entry left: nothing runs
  EXPECT_TRUE(R::ThreadAwareDeferrable::create()->execute_block(block).is_nil());
}

TEST(ThreadAwareDeferrable, RegistrationAndSettlingFromManyThreadsLoseNothing) {
  for (int round = 0; round < 20; ++round) {
    auto d = R::ThreadAwareDeferrable::create();
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    // Four threads register 25 closures each, 100 in all, while a fifth settles the object at some
    // point among them. The rounds repeat to vary where the success falls.
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 25; ++i)
          d->callback(R::closure([&] { ++runs; }));
      });
    threads.emplace_back([&] { d->succeed(); });
    for (auto& t : threads)
      t.join();
    // Whether queued before the success or registered after it, each closure runs once.
    ASSERT_TRUE(run_until([&] { return runs.load() == 100; }));
  }
}

// ---- Dependent deferrables --------------------------------------------------------------------

TEST(DependentDeferrable, SucceedsOnceAllChildrenHaveWithTheirValueLists) {
  auto a = make(), b = make(), c = make();
  auto all = R::DependentDeferrable::on({a, b, c});
  Log log;
  all->callback(log.block("all"));
  a->succeed({Value(1)});
  b->succeed();
  EXPECT_EQ(log.size(), 0u);
  c->succeed({Value(2), Value(3)});
  ASSERT_EQ(log.size(), 1u);
  // Each child contributes one array of its values, even b, which succeeded with none. Without the
  // empty array a reader of the arguments could not match values to children by position.
  EXPECT_EQ(log.args(0), (pf::Args{Value(pf::Array{Value(1)}), Value(pf::Array{}),
                                   Value(pf::Array{Value(2), Value(3)})}));
  EXPECT_EQ(all->children_deferrables().size(), 3u);
}

TEST(DependentDeferrable, FailuresOfChildren) {
  struct Case {
    const char* name;
    std::function<void(Deferrable& first, Deferrable& second)> act;
    size_t errback_runs;
    pf::Args stored;
  } cases[] = {
      {"the second fails while the first is open; a later success changes nothing",
       [](Deferrable& first, Deferrable& second) {
         second.fail({Value("e")});
         first.succeed();
       },
       1,
       {Value("e")}},
      {"both fail: errbacks at the first failure only, values of the second",
       [](Deferrable& first, Deferrable& second) {
         first.fail({Value("e1")});
         second.fail({Value("e2")});
       },
       1,
       {Value("e2")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = make(), second = make();
    auto dep = R::DependentDeferrable::on({first, second});
    Log log;
    dep->errback(log.block("failed"));
    dep->callback(log.block("succeeded"));
    c.act(*first, *second);
    // This builds errback_runs copies of "failed" and compares the whole log, so it also shows
    // that the success callback did not run.
    EXPECT_EQ(log.names(), Names(c.errback_runs, "failed"));
    EXPECT_EQ(dep->deferred_status(), Deferrable::failed());
    EXPECT_EQ(*dep->deferred_args(), c.stored);
  }
}

TEST(DependentDeferrable, NoChildrenSettledChildrenAndSeparateGroups) {
  // With no children there is nobody to report a result, so the group stays open; code waiting on
  // a list that may be empty must handle that case itself. Children settled beforehand, as below,
  // settle the group during on.
  auto none = R::DependentDeferrable::on({});
  EXPECT_FALSE(none->has_status());

  auto a = make(), b = make();
  a->succeed({Value("x")});
  b->succeed();
  auto settled = R::DependentDeferrable::on({a, b});
  EXPECT_EQ(settled->deferred_status(), Deferrable::succeeded());

  auto c = make(), d = make(), e = make();
  auto first = R::DependentDeferrable::on({c, d});
  auto second = R::DependentDeferrable::on({e});
  e->succeed();
  EXPECT_EQ(second->deferred_status(), Deferrable::succeeded());
  EXPECT_EQ(first->deferred_status(), Deferrable::unknown());
}

TEST(DependentDeferrable, ADerivedClassGetsAnInstanceOfItselfAndNobodyHoldingItIsFine) {
  struct Mine : R::DependentDeferrable {};
  auto child = make();
  std::shared_ptr<Mine> mine = R::DependentDeferrable::on<Mine>({child});
  EXPECT_TRUE(mine);
  // Nothing else in the test owns the group, while the child still has its closures queued.
  // Settling the child must therefore work without the group; whoever wants the combined result
  // has to hold on to it.
  mine.reset();
  child->succeed();  // the dependent one is gone: its closures do nothing
  EXPECT_EQ(child->deferred_status(), Deferrable::succeeded());
}

// ---- Futures ----------------------------------------------------------------------------------

TEST(Future, ValuesComputationsAndDeferrables) {
  Log log;
  // A plain value passes through; the closure is never called.
  EXPECT_EQ(R::Future::future(Value(5), nullptr, nullptr, log.block("block")), Value(5));
  // A computation is called once, its result answered.
  int calls = 0;
  auto computation = R::closure([&](const pf::Args& a) {
    ++calls;
    return Value(static_cast<int64_t>(a.size()));
  });
  // The computation is called without arguments, so the size it answers is 0. That result is not a
  // deferrable, and the success closure given with it is ignored.
  EXPECT_EQ(R::Future::future(computation, log.block("s")), Value(0));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.size(), 0u);

  // Giving either a success or a failure closure switches off the trailing one. With only a
  // failure closure, a success therefore runs nothing at all. The trailing closure counts only
  // when both others are null, and then acts as a callback, not as an errback.
  struct Case {
    const char* name;
    bool success, failure, block;
    Names on_succeed, on_fail;
  } cases[] = {
      {"a closure of future's own becomes the callback", false, false, true, {"block"}, {}},
      {"success and failure are registered; future's own is ignored",
       true,
       true,
       true,
       {"s"},
       {"f"}},
      {"a failure closure only; future's own is ignored", false, true, true, {}, {"f"}},
      {"nothing given: nothing registered", false, false, false, {}, {}},
  };
  for (const auto& c : cases) {
    for (bool succeed : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (succeed ? " / succeed" : " / fail"));
      Log seen;
      auto d = make();
      auto same = R::Future::future(d, c.success ? seen.block("s") : nullptr,
                                    c.failure ? seen.block("f") : nullptr,
                                    c.block ? seen.block("block") : nullptr);
      EXPECT_EQ(same, d);
      if (succeed)
        d->succeed();
      else
        d->fail();
      EXPECT_EQ(seen.names(), succeed ? c.on_succeed : c.on_fail);
    }
  }
}

TEST(Future, AComputationReturningADeferrableGetsTheClosuresAndAValueHoldingOneToo) {
  Log log;
  auto d = make();
  Value outcome =
      R::Future::future(R::closure([d](const pf::Args&) { return Value(d); }), log.block("s"));
  EXPECT_EQ(outcome.object_as<Deferrable>(), d);
  // This second call adds an errback to the same d, here wrapped in a Value. The success then runs
  // "s" alone.
  Value held = R::Future::future(Value(d), nullptr, log.block("f"));
  d->succeed({Value(7)});
  EXPECT_EQ(log.names(), (Names{"s"}));
  EXPECT_EQ(log.args(0), (pf::Args{Value(7)}));
}
