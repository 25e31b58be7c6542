/*
 * Tests periodic timers and the reactor's scheduling calls. Timers are made either through EM,
 * which answers a handle listed in a table until cancelled, or directly as objects, which are
 * cancelled through themselves. Work can go to the concurrent reactor queue or to the main queue,
 * and defer passes an operation's result on to a callback. Since the work runs later, a test waits
 * with run_until for something to happen and with run_for to show that nothing more does. State
 * touched on worker threads is atomic or guarded by a mutex, while state used only on the main
 * thread is plain.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "libs/kamuvet/core/Kamuvet.h"
#include "libs/kamuvet/reactor/Reactor.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
namespace R = Kamuvet::Reactor;
using pf::Value;
using radodora::testing::run_for;
using radodora::testing::run_until;

TEST(PeriodicTimer, FiresOnItsCreatingQueueUntilCancelledThenNeverAgain) {
  int fired = 0;
  bool always_main = true;
  int64_t handle = EM::add_periodic_timer(0.05, [&] {
    ++fired;
    // Once false it stays false, so a single firing off the main thread is enough to fail the
    // test.
    always_main = always_main && pf::DispatchQueue::is_main_thread();
  });
  EXPECT_TRUE(EM::timers().count(handle));
  EXPECT_TRUE(run_until([&] { return fired >= 3; }));
  EXPECT_TRUE(EM::cancel_timer(handle));  // the handlers' list, which counts as yes
  // Copied after the cancel. The wait that follows spans about four intervals of 0.05 s, in which
  // a live timer would raise the count.
  const int at_cancel = fired;
  run_for(0.2);
  EXPECT_EQ(fired, at_cancel);
  EXPECT_TRUE(always_main);
  EXPECT_FALSE(EM::timers().count(handle));
  // The handle has left the table, so a second cancel finds nothing to stop.
  EXPECT_FALSE(EM::cancel_timer(handle));
}

TEST(PeriodicTimer, OnASerialQueueItFiresThereAndCancelBetweenFiringsStopsThem) {
  auto q = pf::DispatchQueue::create("test.periodic");
  std::atomic<int> fired{0};
  std::atomic<bool> on_q{true};
  std::shared_ptr<R::PeriodicTimer> timer;
  // The timer takes the queue it is created on as the queue it fires on, so it has to be created
  // from inside q.
  q->sync([&] {
    timer = R::PeriodicTimer::create(0.01, nullptr, R::closure([&] {
                                       on_q = on_q && q->is_current();
                                       ++fired;
                                     }));
  });
  EXPECT_TRUE(run_until([&] { return fired >= 2; }));
  // Cancelling on the serial queue cannot overlap a firing there. The count read on the next line
  // is therefore final.
  q->sync([&] { timer->cancel(); });
  const int at_cancel = fired;
  run_for(0.1);
  EXPECT_EQ(fired.load(), at_cancel);
  EXPECT_TRUE(on_q);
}

TEST(PeriodicTimer, ArgumentErrorsCarryTheirExactMessages) {
  struct Case {
    double interval;
    bool with_callback;
    const char* message;
  } cases[] = {
      {1.0, false, "No callback or block supplied to periodic timer"},
      {-1.0, true, "negative delay specified"},
      {-1.0, false, "No callback or block supplied to periodic timer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The table may already hold timers, so the test compares its size before and after rather
    // than expecting zero.
    const auto before = EM::timers().size();
    try {
      EM::add_periodic_timer(c.interval, nullptr, c.with_callback ? R::closure([] {}) : nullptr);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(EM::timers().size(), before);  // no handle issued
  }
}

TEST(PeriodicTimer, CommonModesLogsItsLineOncePerConstructionAndChangesNothingElse) {
  radodora::testing::LogCapture logs;
  const std::string line =
      "[DEPRECATED - Option :common_modes] a Run Loop Mode is no longer needed.";
  int fired = 0;
  // The option's value matters and not just its presence: two timers with true bring the count of
  // lines to 1 and then 2, and a third with false leaves it at 2.
  int64_t a = EM::add_periodic_timer(0.01, nullptr, R::closure([&] { ++fired; }),
                                     pf::Dictionary{{"common_modes", Value(true)}});
  EXPECT_EQ(logs.count(line), 1u);
  int64_t b = EM::add_periodic_timer(0.01, nullptr, R::closure([] {}),
                                     pf::Dictionary{{"common_modes", Value(true)}});
  EXPECT_EQ(logs.count(line), 2u);
  int64_t c = EM::add_periodic_timer(0.01, nullptr, R::closure([] {}),
                                     pf::Dictionary{{"common_modes", Value(false)}});
  EXPECT_EQ(logs.count(line), 2u);
  EXPECT_TRUE(run_until([&] { return fired >= 2; }));
  for (auto h : {a, b, c})
    EM::cancel_timer(h);
  // All three timers have fired or could have fired by now, and the count is still 2: the line
  // belongs to construction, not to firing.
  run_for(0.05);
  EXPECT_EQ(logs.count(line), 2u);
}

TEST(PeriodicTimer, TheCallableWinsIntervalIsOnlyStoredAndCancelAnswersTheHandlersResults) {
  int callable = 0, closure = 0;
  // Both a callable and a closure are given, and the closure must never run.
  auto timer = R::PeriodicTimer::create(0.02, R::closure([&] { ++callable; }),
                                        R::closure([&] { ++closure; }));
  int fired_events = 0;
  timer->on("fired", nullptr, R::closure([&] { ++fired_events; }));
  timer->on("cancelled", nullptr, R::closure([](const pf::Args&) { return Value("done"); }));
  // Changes only what interval() answers. If it changed the pace, the wait below for three firings
  // would take about 30 seconds.
  timer->set_interval(10.0);
  EXPECT_EQ(timer->interval(), 10.0);
  EXPECT_TRUE(run_until([&] { return callable >= 3; }));  // still every 20 ms
  EXPECT_EQ(closure, 0);
  EXPECT_GE(fired_events, 3);
  // Cancelling triggers the "cancelled" event and answers the results of its handlers, here one
  // "done". The timer object can be cancelled repeatedly, and the handlers run each time.
  EXPECT_EQ(timer->cancel(), (pf::Array{Value("done")}));
  EXPECT_EQ(timer->cancel(), (pf::Array{Value("done")}));  // again: `cancelled` once more
  // Given the timer object instead of a handle, the call goes through although this timer was
  // never entered in the table. The handlers' non-empty list counts as true.
  EXPECT_TRUE(EM::cancel_timer(timer));
}

TEST(PeriodicTimer, AThrowingCallbackIsLoggedSkipsFiredAndTheTimerGoesOn) {
  radodora::testing::LogCapture logs;
  int calls = 0, fired_events = 0;
  auto timer = R::PeriodicTimer::create(0.01, nullptr, R::closure([&] {
                                          // Only the first call throws. The timer must log the
                                          // error and keep firing.
                                          if (++calls == 1) throw std::runtime_error("tick broke");
                                        }));
  timer->on("fired", nullptr, R::closure([&] { ++fired_events; }));
  EXPECT_TRUE(run_until([&] { return calls >= 3; }));
  timer->cancel();
  EXPECT_TRUE(logs.contains("tick broke"));
  // The event follows a callback that returned normally, so one is missing: 3 calls, for example,
  // give 2 events.
  EXPECT_EQ(fired_events, calls - 1);
}

TEST(PeriodicTimer, WithWeakCallbacksOnACallbackGivenWithAnOwnerDiesWithTheOwner) {
  // Must be on before the timers are made. Only the first one is given an owner, so only that one
  // can lose its callback.
  Kamuvet::set_use_weak_callbacks(Value(true));
  int strong = 0, weak = 0;
  auto owner = std::make_shared<int>(0);
  int64_t a = EM::add_periodic_timer(0.01, nullptr, R::closure([&] { ++weak; }), {},
                                     std::weak_ptr<const void>(owner));
  int64_t b = EM::add_periodic_timer(0.01, nullptr, R::closure([&] { ++strong; }));
  EXPECT_TRUE(run_until([&] { return weak >= 1; }));
  owner.reset();
  const int weak_then = weak;
  // The second timer serves as a clock. Both have the same interval, so if the weak count stopped
  // at 1, waiting for the strong count to reach 6 gives the first timer ample time to fire
  // wrongly.
  EXPECT_TRUE(run_until([&] { return strong >= weak_then + 5; }));
  EXPECT_EQ(weak, weak_then);
  EM::cancel_timer(a);
  EM::cancel_timer(b);
  // The setting is global, so it is cleared again for the tests that follow.
  Kamuvet::set_use_weak_callbacks(Value());
}

// ---- Scheduling -------------------------------------------------------------------------------

TEST(Schedule, RunsWithItsArgumentsOnAWorkerOfTheReactorQueue) {
  // Starts as true so that the later check for false can pass only if the work item has run and
  // written it.
  std::atomic<bool> done{false}, on_main{true};
  pf::Args got;
  std::mutex m;
  std::string label;
  EM::schedule({Value(1), Value(2)}, R::closure([&](const pf::Args& args) {
                 // Guards the argument list and the label, which are written on a worker and read
                 // by the test. The flag is set last, once both are filled in.
                 std::lock_guard lock(m);
                 got = args;
                 on_main = pf::DispatchQueue::is_main_thread();
                 label = pf::DispatchQueue::current()->label();
                 done = true;
                 return Value();
               }));
  EXPECT_TRUE(run_until([&] { return done.load(); }));
  std::lock_guard lock(m);
  EXPECT_EQ(got, (pf::Args{Value(1), Value(2)}));
  EXPECT_FALSE(on_main);
  EXPECT_EQ(label, "com.tolvenhart.radodora.reactor");
  EXPECT_EQ(EM::queue()->label(), label);
  EXPECT_EQ(EM::queue()->kind(), pf::DispatchQueue::Kind::Concurrent);
  EXPECT_TRUE(EM::is_reactor_running());
  // Answers true here in the test body too, outside any work item.
  EXPECT_TRUE(EM::is_reactor_thread());
}

TEST(Schedule, TheReactorQueueIsMadeOnceWhenManyThreadsAskFirst) {
  std::vector<std::shared_ptr<pf::DispatchQueue>> seen(8);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      // Holds the threads until they have all been started, so that their calls to queue() come as
      // close together as possible. Each writes only its own slot, so the vector needs no lock.
      while (!go)
        std::this_thread::yield();
      seen[i] = EM::queue();
    });
  go = true;
  for (auto& t : threads)
    t.join();
  for (const auto& q : seen)
    EXPECT_EQ(q, seen[0]);
}

TEST(Schedule, OnMainFromAWorkerKeepsTheOrderOnTheMainThread) {
  std::vector<int> order;
  std::atomic<bool> all_main{true};
  // A single worker submits 0 to 49 in turn, which makes the expected order definite. The vector
  // needs no lock because the items append to it on the main thread.
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i)
      EM::schedule_on_main({Value(i)}, R::closure([&](const pf::Args& a) {
                             all_main = all_main && pf::DispatchQueue::is_main_thread();
                             order.push_back(static_cast<int>(a[0].as_integer()));
                             return Value();
                           }));
  });
  worker.join();
  EXPECT_TRUE(run_until([&] { return order.size() == 50; }));
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(order[i], i);
  EXPECT_TRUE(all_main);
}

TEST(Schedule, DeferHandsTheOperationsResultToItsCallbackOnTheReactorQueue) {
  std::atomic<bool> done{false};
  std::atomic<int64_t> received{0};
  std::atomic<bool> operation_on_reactor{false}, callback_on_reactor{false};
  auto reactor = EM::queue();
  EM::defer(R::closure([&](const pf::Args&) {
              operation_on_reactor = reactor->is_current();
              return Value(42);
            }),
            R::closure([&](const pf::Args& a) {
              callback_on_reactor = reactor->is_current();
              // The operation's result, 42, arrives as the callback's first argument. It is stored
              // before the flag is set, since the test reads it as soon as the flag is seen.
              received = a.at(0).as_integer();
              done = true;
              return Value();
            }));
  EXPECT_TRUE(run_until([&] { return done.load(); }));
  EXPECT_EQ(received.load(), 42);
  EXPECT_TRUE(operation_on_reactor);
  EXPECT_TRUE(callback_on_reactor);
}

TEST(Schedule, DeferRunsTheOperationOverTheClosureAndOnMainRunsBothThereInOrder) {
  std::vector<std::string> ran;
  std::mutex m;
  std::atomic<bool> done{false};
  // The operation is the first argument, the callback the second and the closure the third. When
  // an operation is given the closure is ignored.
  EM::defer(R::closure([&] {
              std::lock_guard lock(m);
              ran.push_back("operation");
              done = true;
            }),
            nullptr, R::closure([&] {
              std::lock_guard lock(m);
              ran.push_back("closure");
            }));
  EXPECT_TRUE(run_until([&] { return done.load(); }));
  // Gives the closure a chance to run wrongly before the list is checked.
  run_for(0.05);
  {
    std::lock_guard lock(m);
    EXPECT_EQ(ran, (std::vector<std::string>{"operation"}));
    ran.clear();
  }
  bool both_main = true;
  // From here the list is used without the lock, because both the operation and its callback run
  // on the main thread.
  EM::defer_on_main(R::closure([&](const pf::Args&) {
                      both_main = both_main && pf::DispatchQueue::is_main_thread();
                      ran.push_back("operation");
                      return Value("r");
                    }),
                    R::closure([&](const pf::Args& a) {
                      both_main = both_main && pf::DispatchQueue::is_main_thread();
                      ran.push_back("callback " + a[0].to_s());
                      return Value();
                    }));
  EXPECT_TRUE(ran.empty());  // never inside the call
  EXPECT_TRUE(run_until([&] { return ran.size() == 2; }));
  // The callback's text ends in "r", the value the operation returned, which shows the result was
  // handed over.
  EXPECT_EQ(ran, (std::vector<std::string>{"operation", "callback r"}));
  EXPECT_TRUE(both_main);
}

TEST(Schedule, AThrowingWorkItemIsLoggedAndTheNextOneRuns) {
  radodora::testing::LogCapture logs;
  bool next_ran = false, callback_ran = false;
  EM::schedule_on_main({}, R::closure([]() { throw std::runtime_error("work item broke"); }));
  EM::defer_on_main(R::closure([]() { throw std::runtime_error("operation broke"); }),
                    R::closure([&] { callback_ran = true; }));
  EM::schedule_on_main({}, R::closure([&] { next_ran = true; }));
  std::atomic<bool> worker_next{false};
  EM::schedule({}, R::closure([]() { throw std::runtime_error("worker item broke"); }));
  EM::schedule({}, R::closure([&] { worker_next = true; }));
  EXPECT_TRUE(run_until([&] { return next_ran && worker_next.load(); }));
  // Waited for separately: the reactor queue is concurrent, so the second item can finish before
  // the first one's error has been logged. The main queue runs its items in order, so its two
  // errors are already in the log.
  EXPECT_TRUE(run_until([&] { return logs.contains("worker item broke"); }));
  EXPECT_TRUE(logs.contains("work item broke"));
  EXPECT_TRUE(logs.contains("operation broke"));
  run_for(0.05);
  EXPECT_FALSE(callback_ran);  // a failed operation schedules no callback
}
