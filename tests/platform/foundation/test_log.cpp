#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;

namespace {

// The lines the block writes to standard output.
std::vector<std::string> lines_written(const std::function<void()>& block) {
  std::fflush(stdout);
  const int saved = ::dup(1);
  std::FILE* capture = std::tmpfile();
  ::dup2(::fileno(capture), 1);
  block();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  std::rewind(capture);
  std::vector<std::string> lines;
  std::string line;
  for (int c; (c = std::fgetc(capture)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  std::fclose(capture);
  return lines;
}

}  // namespace

// A file name can hold any byte but "/" and NUL: in a log line its control characters are
// escaped, so that it can neither break the line nor forge another one. Observers still get the
// name as it is.
TEST(Log, ControlCharactersOfNamesAreEscapedInLogLines) {
  const std::string name = "a\nFAKE ERROR\r\x1b[31m\t\x7f\xc2\x85\xe2\x80\xa8 b\xc3\xa9\xff.md";
  const std::string escaped = "a\\nFAKE ERROR\\r\\x1b[31m\\t\\x7f\\u0085\\u2028 b\xc3\xa9\xff.md";
  radodora::testing::LogCapture capture;
  const auto lines = lines_written([&] {
    pf::Logger("test", "Files").error("Cannot read " + name, "/notes/" + name);
    pf::Log::nslog("FileSystem.read_file: " + name);
  });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[Files] Cannot read " + escaped + " /notes/" + escaped);
  EXPECT_EQ(lines[1], "FileSystem.read_file: " + escaped);
  EXPECT_TRUE(capture.contains("Cannot read " + name));
  EXPECT_EQ(pf::Log::escape_controls("plain / text, é"), "plain / text, é");
}
