#pragma once
// Shared by the rendering tests: a resources folder of the test's own, file writing, settings.

#include <string>

namespace rendering_testing {

// A folder that stands in for the application's resources while the object exists.
class ScopedResources {
 public:
  ScopedResources();
  ~ScopedResources();
  ScopedResources(const ScopedResources&) = delete;
  ScopedResources& operator=(const ScopedResources&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file below the folder (folders made as needed).
  void write(const std::string& relative, const std::string& text) const;
  // Copies a file of the staged resources into this folder.
  void copy_staged(const std::string& relative) const;

 private:
  std::string path_;
};

// The resources folder the build staged (the one the executables find).
std::string staged_resources();
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
void set_mathjax(bool on);

}  // namespace rendering_testing
