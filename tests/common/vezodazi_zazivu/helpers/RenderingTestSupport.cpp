/*
 * Gives page rendering tests a private resource folder, fills it with known files and compares the
 * rendered page text with stored golden files. A live `ScopedResources` redirects the main bundle
 * to its folder, so it must exist before `stage_page_resources` fills it and for as long as pages
 * are rendered. `with_markers` then takes machine-dependent paths out of a page, so that
 * `expect_golden` can compare it byte for byte.
 */
#include "tests/common/vezodazi_zazivu/helpers/RenderingTestSupport.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/vezodazi_zazivu/helpers/MarkdownRenderer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
namespace fs = std::filesystem;

namespace rendering_testing {

ScopedResources::ScopedResources() {
  static std::atomic<int> counter{0};
  // The counter is shared by the whole process and raised before use, so the folders are
  // "resources-1", "resources-2" and so on, and no object finds files of an earlier one.
  path_ = radodora::testing::fixture_home() + "/resources-" + std::to_string(++counter);
  fs::create_directories(path_);
  pf::Bundle::main().set_resource_path_for_testing(path_);
}

ScopedResources::~ScopedResources() {
  // This resets the bundle instead of putting back a previous path, so two of these objects should
  // not overlap in lifetime.
  pf::Bundle::main().reset_for_testing();
}

void ScopedResources::write(const std::string& relative, const std::string& text) const {
  write_file(path_ + "/" + relative, text);
}

void ScopedResources::copy_staged(const std::string& relative) const {
  // The source is found from the executable, not through the bundle, which already points at the
  // folder being filled. A missing staged file throws in `read_file`.
  write(relative, read_file(staged_resources() + "/" + relative));
}

void stage_page_resources(const ScopedResources& res) {
  for (const char* file : {
           "theme_base/bootstrap4/css/bootstrap.min.css",
           "theme_base/bootstrap4/vendor/css/awesome-bootstrap-checkbox.min.css",
           "theme_base/bootstrap4/vendor/css/prism.min.css",
           "theme_base/bootstrap4/vendor/css/zr_base.css",
           "theme_base/bootstrap4/js/jquery.min.js",
           "theme_base/bootstrap4/js/bootstrap.bundle.min.js",
           "theme_base/bootstrap4/vendor/js/prism.min.js",
           "theme_base/bootstrap4/vendor/js/zr_base.min.js",
           "theme_base/bootstrap4/vendor/font-awesome/css/all.min.css",
           "theme_base/bootstrap4/vendor/font-awesome/css/v4-shims.min.css",
           "themes_display/Normal.css",
           "themes_display/Dark.css",
       }) {
    const std::string name = fs::path(file).filename().string();
    res.write(file, "/* " + name + " */");
  }
  res.copy_staged("theme_base/bootstrap4/vendor/images/folder.png");
  for (std::string_view script :
       {MarkdownRenderer::MARKDOWN_IT_FILE, MarkdownRenderer::MARKDOWN_IT_DEFLIST_FILE,
        MarkdownRenderer::MARKDOWN_IT_FOOTNOTE_FILE, MarkdownRenderer::MARKDOWN_IT_ABBR_FILE,
        MarkdownRenderer::MARKDOWN_IT_SUB_FILE, MarkdownRenderer::MARKDOWN_IT_SUP_FILE,
        MarkdownRenderer::MARKDOWN_IT_INS_FILE, MarkdownRenderer::MARKDOWN_IT_MARK_FILE,
        MarkdownRenderer::MARKDOWN_IT_CHECKBOX_FILE, MarkdownRenderer::MARKDOWN_IT_MATHJAX_FILE,
        MarkdownRenderer::MARKDOWN_IT_LINENUMBERS_FILE, MarkdownRenderer::MARKDOWN_IT_ANCHOR_FILE,
        MarkdownRenderer::LINKIFY_PATTERNS_FILE, MarkdownRenderer::TYPOGRAPHER_PATTERNS_FILE,
        MarkdownRenderer::PLUGIN_RULES_FILE, MarkdownRenderer::LINK_NORMALIZE_FILE})
    res.copy_staged(std::string(script));
}

std::string with_markers(std::string page, const std::string& resources,
                         const std::vector<std::pair<std::string, std::string>>& more) {
  auto replace_all = [&page](const std::string& from, const std::string& to) {
    // An empty text is found at every position, so the loop would never end.
    if (from.empty()) return;
    // The search resumes behind the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (size_t at = page.find(from); at != std::string::npos; at = page.find(from, at + to.size()))
      page.replace(at, from.size(), to);
  };
  // The pairs run in their given order and before the folder: with the folder "/r", a pair for
  // "/r/a.css" would no longer match once "/r" had become "@RESOURCES@".
  for (const auto& [from, to] : more)
    replace_all(from, to);
  replace_all(resources, "@RESOURCES@");
  return page;
}

void expect_golden(const std::string& page, const std::string& golden_name) {
  const std::string path = radodora::testing::source_dir() +
                           "/tests/common/vezodazi_zazivu/helpers/fixtures/pages/" + golden_name;
  // A value starting with '1' rewrites the golden file and returns without comparing, so such a
  // run proves nothing about the page.
  if (const char* update = std::getenv("RADODORA_UPDATE_GOLDEN"); update && *update == '1') {
    write_file(path, page);
    return;
  }
  EXPECT_EQ(page, read_file(path)) << "golden page " << golden_name;
}

// For an executable "/b/bin/tests" this gives "/b/share/radodora/resources", whatever the working
// directory is.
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
  // An empty file sets the fail bit of `s` here, but `str()` still answers an empty string.
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  // The temporary stream replaces old content and closes at the end of the statement, so a read
  // that follows sees the text.
  std::ofstream(path, std::ios::binary) << text;
}

void set_mathjax(bool on) {
  // The setting lives in the shared defaults, so it must be set before the page is rendered and
  // also reaches later renderings.
  pf::UserDefaults::standard()->set_object(pf::Value(on), "mathjax");
}

}  // namespace rendering_testing
