/*
 * Checks when and to whom a notification center delivers. Observers bound to the main queue run at
 * once for a post on the main thread, while a worker's post waits until the test lets the main
 * queue run through run_until or run_for. Sender counts its destructions, which shows how long a
 * queued delivery keeps the posted object.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using radodora::testing::run_for;
using radodora::testing::run_until;

namespace {
class Sender : public pf::Object {
 public:
  ~Sender() override { ++destroyed; }
  // Shared by all tests here, so compare it with a value read beforehand, not with zero.
  static inline std::atomic<int> destroyed{0};
};
}  // namespace

TEST(NotificationCenter, APostOnTheMainThreadRunsMainQueueObserversAtOnce) {
  pf::NotificationCenter center;
  int calls = 0;
  center.add_observer("N", {}, pf::DispatchQueue::main(),
                      [&](const pf::Notification&) { ++calls; });
  center.post("N");
  EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, AWorkerPostKeepsItsObjectAliveUntilDelivered) {
  pf::NotificationCenter center;
  std::atomic<int> delivered{0};
  std::shared_ptr<pf::Object> seen;
  center.add_observer("N", {}, pf::DispatchQueue::main(), [&](const pf::Notification& n) {
    seen = n.object.as_object();
    ++delivered;
  });
  const int before = Sender::destroyed;
  // After the join the worker's own reference is gone.
  std::thread([&] { center.post("N", pf::Value(std::make_shared<Sender>())); }).join();
  EXPECT_EQ(Sender::destroyed, before);  // held by the queued delivery
  EXPECT_TRUE(run_until([&] { return delivered == 1; }));
  ASSERT_TRUE(seen);
  // Drops the observer's copy; the short run afterwards lets the queue let go of anything it still
  // holds.
  seen.reset();
  run_for(0.01);
  EXPECT_EQ(Sender::destroyed, before + 1);
}

TEST(NotificationCenter, SenderFilterMatchesObjectsByIdentity) {
  pf::NotificationCenter center;
  auto a = std::make_shared<Sender>(), b = std::make_shared<Sender>();
  int from_a = 0, from_any = 0;
  center.add_observer("N", pf::Value(a), nullptr, [&](const pf::Notification&) { ++from_a; });
  center.add_observer("N", {}, nullptr, [&](const pf::Notification&) { ++from_any; });
  center.post("N", pf::Value(a));
  center.post("N", pf::Value(b));
  center.post("N");
  center.post("Other", pf::Value(a));
  // Of the three posts named "N" only the first comes from a, while the unfiltered observer counts
  // all three, including the one without a sender.
  EXPECT_EQ(from_a, 1);
  EXPECT_EQ(from_any, 3);
}

TEST(NotificationCenter, ARemovedObserverMissesDeliveriesAlreadyQueued) {
  pf::NotificationCenter center;
  std::atomic<int> calls{0};
  auto token = center.add_observer("N", {}, pf::DispatchQueue::main(),
                                   [&](const pf::Notification&) { ++calls; });
  std::thread([&] { center.post("N"); }).join();
  // The delivery is already queued here but has not run, because the main thread has not processed
  // its queue since the post.
  center.remove_observer(token);
  run_for(0.05);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(center.observer_count(), 0u);
}
