#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;

// A file name can hold any byte but "/" and NUL: in a log line its control characters are
// escaped, so that it can neither break the line nor forge another one. Observers still get the
// name as it is.
TEST(Log, ControlCharactersOfNamesAreEscapedInLogLines) {
  const std::string name = "a\nFAKE ERROR\r\x1b[31m\t\x7f\xc2\x85\xe2\x80\xa8 b\xc3\xa9\xff.md";
  const std::string escaped = "a\\nFAKE ERROR\\r\\x1b[31m\\t\\x7f\\u0085\\u2028 b\xc3\xa9\xff.md";
  const pf::LogRecord record{"test", "Files", pf::LogLevel::Error, "Cannot read " + name,
                             "/notes/" + name};
  EXPECT_EQ(pf::Log::line_for(record, /*release=*/false),
            "[Files] Cannot read " + escaped + " /notes/" + escaped);
  EXPECT_EQ(pf::Log::line_for({"", "", pf::LogLevel::Default, "read_file: " + name, {}}, true),
            "read_file: " + escaped);
  radodora::testing::LogCapture capture;
  pf::Logger("test", "Files").error("Cannot read " + name);
  EXPECT_TRUE(capture.contains("Cannot read " + name));
  EXPECT_EQ(pf::Log::escape_controls("plain / text, é"), "plain / text, é");
}

namespace {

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
