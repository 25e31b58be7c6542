/*
 * Captures what the logging and timing helpers write and compares it with the exact text or its
 * fixed parts. The debug setting, the wall clock and the output sink are shared by the whole
 * process, so a test that replaces the clock and sink puts them back itself.
 */
#include <gtest/gtest.h>

#include <thread>

#include "common/vezodazi_zazivu/categories/Logging.h"
#include "platform/foundation/ProcessClock.h"
#include "platform/foundation/StandardStreams.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;

// One message is one line: a line break inside it (say, from a file name) is written escaped.
TEST(Logging, LogWritesTheMessageWithOneLineBreak) {
  // A final line break is not doubled, and an inner one becomes a backslash and an n. The percent
  // signs must come out as they are, which fails if the message is ever used as a format string.
  for (const auto& [message, expected] :
       std::vector<std::pair<std::string, std::string>>{{"hello", "hello\n"},
                                                        {"hello\n", "hello\n"},
                                                        {"", "\n"},
                                                        {"a\nb", "a\\nb\n"},
                                                        {"100% %d %s %@", "100% %d %s %@\n"}}) {
    ::testing::internal::CaptureStdout();
    Categories::log(message);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
  }
}

TEST(Logging, DlogFollowsTheDebugDefaultAtEveryMessage) {
  auto defaults = pf::UserDefaults::standard();
  const struct {
    pf::Value debug;
    bool writes;
  } cases[] = {{pf::Value(), false}, {true, true}, {1, true},    {"yes", true},
               {false, false},       {0, false},   {"no", false}};
  for (const auto& c : cases) {
    // Nil stands for a setting that is absent, so the key is removed and not stored with a nil
    // value.
    if (c.debug.is_nil())
      defaults->remove_object("debug");
    else
      defaults->set_object(c.debug, "debug");
    radodora::testing::LogCapture logs;
    Categories::dlog("debug line");
    EXPECT_EQ(logs.contains("debug line"), c.writes) << c.debug.inspect();
  }
}

namespace {
// Gives log_method a named caller, since the output must contain "draw".
struct Canvas {
  void draw(const pf::Value& args, const pf::Value& depth) {
    Categories::log_method("Canvas", args, depth);
  }
};
}  // namespace

TEST(Logging, LogMethodNamesTheCallerAndItsFrames) {
  Canvas canvas;
  ::testing::internal::CaptureStdout();
  canvas.draw(pf::Value(), pf::Value(2));
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("--> ", 0), 0u) << out;
  EXPECT_NE(out.find("draw"), std::string::npos);
  EXPECT_NE(out.find(" : [Canvas]  \n"), std::string::npos) << out;
  // Depth 2 gives the head line and two frame lines, so three line breaks.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
  EXPECT_NE(out.find("\n    | "), std::string::npos);

  ::testing::internal::CaptureStdout();
  canvas.draw(pf::Value(7), pf::Value(0));
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" : [Canvas]  (7)\n"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);

  ::testing::internal::CaptureStdout();
  // False counts as absent in both places: no "(false)" is printed and no frames follow.
  canvas.draw(pf::Value(false), pf::Value(false));
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" : [Canvas]  \n"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
}

TEST(Logging, MeasureWritesTheLabelAndTheSeconds) {
  ::testing::internal::CaptureStdout();
  Categories::measure("load ", [] {});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "load time: 0.0\n");
  ::testing::internal::CaptureStdout();
  Categories::measure([] {});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "time: 0.0\n");
}

TEST(Logging, MeasureTimesWithTheWallClockOfTheTimingModule) {
  // One reading before the work and one after: 101.254 - 100.0 is 1.254, printed as 1.25. A third
  // reading would make at() throw.
  std::vector<double> readings{100.0, 101.254};
  size_t next = 0;
  pf::ProcessClock::set_wall_clock_for_testing([&] { return readings.at(next++); });
  std::string out;
  pf::standard_output().set_sink_for_testing([&](std::string_view s) { out += s; });
  int runs = 0;
  Categories::measure("sum ", [&] { ++runs; });
  // Both replacements hold references to local variables, so they must be removed before the test
  // returns, and before a failing expectation can write anything.
  pf::standard_output().set_sink_for_testing({});
  pf::ProcessClock::set_wall_clock_for_testing({});
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(out, "sum time: 1.25\n");
}
