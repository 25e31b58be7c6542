#pragma once
// Reads the fixture pages that live next to these tests.

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/Support.h"

namespace html_fixtures {

inline std::string read(const std::string& name) {
  std::ifstream in(radodora::testing::source_dir() + "/tests/platform/html/fixtures/" + name,
                   std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace html_fixtures
