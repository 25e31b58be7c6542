#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <optional>

#include "platform/foundation/Application.h"
#include "tests/support/Support.h"

namespace {

namespace pf = platform::foundation;

TEST(Application, AQuitDecidedBeforeTheEventLoopRunsIsKept) {
  auto* app = pf::Application::shared();
  ASSERT_NE(app, nullptr);
  int asked = 0;
  std::optional<bool> answer;  // "later": a sheet decides
  app->should_terminate = [&] {
    ++asked;
    return answer;
  };
  app->terminate();
  EXPECT_FALSE(app->is_terminating()) << "waiting for the reply";
  app->reply_to_application_should_terminate(false);
  EXPECT_FALSE(app->is_terminating()) << "cancelled";
  answer = false;
  app->terminate();
  EXPECT_FALSE(app->is_terminating());
  answer = true;
  app->terminate();
  EXPECT_TRUE(app->is_terminating());
  app->terminate();
  EXPECT_EQ(asked, 3) << "once decided, nothing is asked again";

  // The event loop does not start at all, instead of running with nobody left to end it.
  // The timer goes with `context` when the test ends: it never fires into a later test's loop.
  bool ran = false;
  QObject context;
  QTimer::singleShot(0, &context, [&] { ran = true; });
  EXPECT_EQ(app->run(), 0);
  EXPECT_FALSE(ran);
  app->should_terminate = nullptr;
}

TEST(Application, ALaterReplyEndsTheRunningLoop) {
  auto* app = pf::Application::shared();
  app->should_terminate = [] { return std::optional<bool>(); };
  QTimer::singleShot(0, [app] {
    app->terminate();
    QTimer::singleShot(10, [app] { app->reply_to_application_should_terminate(true); });
  });
  EXPECT_EQ(app->run(), 0);
  EXPECT_TRUE(app->is_terminating());
  app->should_terminate = nullptr;
}

// A quit decided while no loop runs ends no loop that starts later: the decision is kept for
// `run`, and a process that goes on (a test executable) can still wait in loops of its own.
TEST(Application, AQuitDecidedOutsideAnyLoopLeavesLaterLoopsRunning) {
  auto* app = pf::Application::shared();
  app->terminate();
  ASSERT_TRUE(app->is_terminating());
  radodora::testing::run_for(0.05);  // the end of the loop it asked for is due now
  QEventLoop loop;
  bool ran = false;
  QTimer::singleShot(0, &loop, [&] {
    ran = true;
    loop.quit();
  });
  EXPECT_EQ(loop.exec(), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(app->run(), 0) << "the quit is still decided";
}

}  // namespace
