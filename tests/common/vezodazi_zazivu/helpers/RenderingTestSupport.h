#pragma once
// Shared by the rendering tests: a resources folder of the test's own, file writing, settings.

#include <string>
#include <utility>
#include <vector>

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

// Small stand-ins for the page's stylesheets, scripts, icon font and display themes ("Normal" and
// "Dark"), each file's text naming the file ("/* bootstrap.min.css */"), and the staged
// Markdown engine scripts: enough to build whole pages whose heads are short and stable.
void stage_page_resources(const ScopedResources& res);
// The page with the resources folder written as "@RESOURCES@" and each further (path, marker)
// pair replaced likewise, so that pages built in different temporary folders compare equal.
std::string with_markers(std::string page, const std::string& resources,
                         const std::vector<std::pair<std::string, std::string>>& more = {});
// Compares a page with a golden file next to the tests; with RADODORA_UPDATE_GOLDEN=1 in the
// environment the file is written instead.
void expect_golden(const std::string& page, const std::string& golden_name);

// The resources folder the build staged (the one the executables find).
std::string staged_resources();
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
void set_mathjax(bool on);

}  // namespace rendering_testing
