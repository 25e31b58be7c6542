/*
 * Tests the notification bus, both the application's shared one and separate ones built over a
 * platform centre local to the test. Observing hands back a token, posting calls the matching
 * blocks, and unobserving with that token ends the registration. A local centre keeps observers of
 * other tests out of the counts, and the blocks capture test locals by reference, so they must not
 * run after the test returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "libs/kamuvet/core/App.h"
#include "platform/foundation/Dispatch.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using radodora::testing::run_for;
using radodora::testing::run_until;

TEST(NotificationBus, AWorkerPostReachesEachOfTwoObserversOnceOnTheMainThread) {
  auto& bus = App::notification_center();
  // Atomic because the blocks would touch these from the worker thread if delivery did not move to
  // the main thread.
  std::atomic<int> first{0}, second{0};
  std::atomic<bool> off_main{false};
  auto check = [&] {
    if (!pf::DispatchQueue::is_main_thread()) off_main = true;
  };
  auto t1 = bus.observe("BusTestWorker", [&](const pf::Notification&) {
    check();
    ++first;
  });
  auto t2 = bus.observe("BusTestWorker", [&](const pf::Notification&) {
    check();
    ++second;
  });
  // The worker has finished before the wait begins, so the post itself cannot be waiting for the
  // main thread to run the blocks.
  std::thread([&] { bus.post("BusTestWorker"); }).join();
  EXPECT_TRUE(run_until([&] { return first == 1 && second == 1; }));
  // Leaves time for a second, unwanted delivery to show up before the exact counts are checked.
  run_for(0.05);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(off_main);
  // The bus outlives this test and the blocks refer to its locals, so both must be removed before
  // returning.
  bus.unobserve(t1);
  bus.unobserve(t2);
}

TEST(NotificationBus, EachObserveRegistersAnewAndUnobserveAnswersTheTokenOnce) {
  pf::NotificationCenter platform_center;
  Kamuvet::NotificationCenter bus(platform_center);
  EXPECT_TRUE(bus.observers().empty());
  int calls = 0;
  auto block = [&](const pf::Notification&) { ++calls; };
  // The same block observed twice gives two tokens and two calls per post. After one token is
  // removed, the next post adds a single call: 2 + 1 = 3.
  auto a = bus.observe("N", block);
  auto b = bus.observe("N", block);
  EXPECT_NE(a, b);
  EXPECT_EQ(bus.observers().size(), 2u);
  bus.post("N");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(bus.unobserve(a), std::optional(a));
  EXPECT_EQ(bus.unobserve(a), std::nullopt);
  EXPECT_EQ(bus.unobserve(nullptr), std::nullopt);
  bus.post("N");
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(platform_center.observer_count(), 1u);
}

TEST(NotificationBus, ATokenOfAnotherCentreIsNotOurs) {
  pf::NotificationCenter c1, c2;
  Kamuvet::NotificationCenter bus1(c1), bus2(c2);
  auto token = bus2.observe("N", [](const pf::Notification&) {});
  EXPECT_EQ(bus1.unobserve(token), std::nullopt);
  // The refused token left the registration in its own centre untouched.
  EXPECT_EQ(c2.observer_count(), 1u);
}

TEST(NotificationBus, PostWithOnlyANameCarriesNilAndSkipsSenderObservers) {
  pf::NotificationCenter c;
  Kamuvet::NotificationCenter bus(c);
  auto sender = std::make_shared<pf::Object>();
  bool got_any = false, got_sender = false;
  // Both start as strings, so finding nil afterwards proves that the block received nil and stored
  // it.
  pf::Value object = pf::Value("x"), info = pf::Value("y");
  bus.observe("N", [&](const pf::Notification& n) {
    got_any = true;
    object = n.object;
    info = n.user_info;
  });
  bus.observe("N", pf::Value(sender), [&](const pf::Notification&) { got_sender = true; });
  bus.post("N");
  EXPECT_TRUE(got_any);
  EXPECT_FALSE(got_sender);
  EXPECT_TRUE(object.is_nil());
  EXPECT_TRUE(info.is_nil());
  // Now the sender matches, so the second observer runs too, and the first one stores the new user
  // info.
  bus.post("N", pf::Value(sender), pf::Value(pf::Dictionary{{"k", pf::Value(1)}}));
  EXPECT_TRUE(got_sender);
  EXPECT_EQ(info["k"], pf::Value(1));
}

TEST(NotificationBus, AnObserverWhoseOwnerIsGoneIsNeverCalled) {
  pf::NotificationCenter c;
  Kamuvet::NotificationCenter bus(c);
  int calls = 0;
  auto owner = std::make_shared<int>(0);
  // The owner does not keep itself alive through the registration: after the reset the second post
  // finds it gone and the count stays at 1.
  bus.observe("N", {}, owner, [&](const pf::Notification&) { ++calls; });
  bus.post("N");
  owner.reset();
  bus.post("N");
  EXPECT_EQ(calls, 1);
}

TEST(NotificationBus, ObserveWithoutABlockIsRefused) {
  pf::NotificationCenter c;
  Kamuvet::NotificationCenter bus(c);
  EXPECT_THROW(bus.observe("N", Kamuvet::NotificationCenter::Block()), std::invalid_argument);
}
