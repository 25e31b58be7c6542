#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "tests/support/Support.h"

namespace {

namespace pf = platform::foundation;

TEST(Log, PrivatePartsAreRedactedOnlyInRelease) {
  const pf::LogRecord r{"s", "General", pf::LogLevel::Info, "Opening %s %n: ", "/home/a/b.md"};
  EXPECT_EQ(pf::Log::line_for(r, /*release=*/true), "[General] Opening %s %n:  <private>");
  EXPECT_EQ(pf::Log::line_for(r, /*release=*/false), "[General] Opening %s %n:  /home/a/b.md");
}

TEST(Log, ALevelBelowTheMinimumWritesNothing) {
  radodora::testing::LogCapture log;
  const pf::Logger logger("s", "c");
  EXPECT_TRUE(logger.is_enabled(pf::LogLevel::Debug)) << "the test mode collects everything";
  pf::Log::set_minimum_level(pf::LogLevel::Error);
  logger.info("no");
  logger.debug("no");
  logger.error("yes");
  EXPECT_EQ(log.messages(), std::vector<std::string>{"yes"});
  pf::Log::reset_minimum_level();
  EXPECT_TRUE(logger.is_enabled(pf::LogLevel::Debug));
}

}  // namespace
