#include "tests/common/vezodazi_zazivu/helpers/RenderingTestSupport.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
namespace fs = std::filesystem;

namespace rendering_testing {

ScopedResources::ScopedResources() {
  static std::atomic<int> counter{0};
  path_ = radodora::testing::fixture_home() + "/resources-" + std::to_string(++counter);
  fs::create_directories(path_);
  pf::Bundle::main().set_resource_path_for_testing(path_);
}

ScopedResources::~ScopedResources() {
  pf::Bundle::main().reset_for_testing();
}

void ScopedResources::write(const std::string& relative, const std::string& text) const {
  write_file(path_ + "/" + relative, text);
}

void ScopedResources::copy_staged(const std::string& relative) const {
  write(relative, read_file(staged_resources() + "/" + relative));
}

std::string staged_resources() {
  // Where the bundle looks when no test replaced it: beside the executable's folder.
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "share" / "radodora" /
          "resources")
      .string();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void set_mathjax(bool on) {
  pf::UserDefaults::standard()->set_object(pf::Value(on), "mathjax");
}

}  // namespace rendering_testing
