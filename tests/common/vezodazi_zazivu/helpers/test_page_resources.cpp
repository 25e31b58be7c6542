// The browser files the build stages for the rendered pages, at the places the page links them.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/js/JavaScript.h"
#include "tests/common/vezodazi_zazivu/helpers/RenderingTestSupport.h"

namespace fs = std::filesystem;
using rendering_testing::read_file;
using rendering_testing::staged_resources;

TEST(PageResources, StagedWhereThePageLinksThem) {
  const std::string theme_base = staged_resources() + "/theme_base";
  for (const char* file : {
           "/bootstrap4/css/bootstrap.min.css",
           "/bootstrap4/vendor/css/awesome-bootstrap-checkbox.min.css",
           "/bootstrap4/vendor/css/prism.min.css",
           "/bootstrap4/js/jquery.min.js",
           "/bootstrap4/js/bootstrap.bundle.min.js",
           "/bootstrap4/vendor/js/prism.min.js",
           "/bootstrap4/vendor/font-awesome/css/all.min.css",
           "/bootstrap4/vendor/font-awesome/css/v4-shims.min.css",
           "/bootstrap4/vendor/font-awesome/webfonts/fa-solid-900.woff2",
           "/bootstrap4/vendor/font-awesome/webfonts/fa-regular-400.woff2",
           "/bootstrap4/vendor/font-awesome/webfonts/fa-brands-400.woff2",
       }) {
    SCOPED_TRACE(file);
    // The overload of file_size without an error code throws for a missing file instead of
    // returning 0, so a missing file ends the test here, while an empty one only fails its check
    // and the loop goes on.
    EXPECT_GT(fs::file_size(theme_base + file), 0u);
  }
  // MathJax 2.7 with the configuration the page names and what it loads.
  const std::string mathjax = staged_resources() + "/js/mathjax";
  // The version is looked for as text inside the script, since find gives npos when the text is
  // absent.
  EXPECT_NE(read_file(mathjax + "/MathJax.js").find("2.7.9"), std::string::npos);
  for (const char* file :
       {"/config/TeX-MML-AM_CHTML.js", "/jax/output/CommonHTML/jax.js", "/jax/input/TeX/config.js",
        "/jax/input/AsciiMath/config.js", "/jax/input/MathML/config.js"}) {
    // Names the file in a failure message, which would otherwise show only the false condition.
    SCOPED_TRACE(file);
    EXPECT_TRUE(fs::exists(mathjax + file));
  }
  // The check-box styles know the classes the renderer gives the boxes.
  EXPECT_NE(read_file(theme_base + "/bootstrap4/vendor/css/awesome-bootstrap-checkbox.min.css")
                .find(".abc-checkbox-success"),
            std::string::npos);
}

TEST(PageResources, PrismKnowsTheLanguagesOfCodeBlocks) {
  auto ctx = platform::js::Context::create();
  std::vector<std::string> errors;
  // Set before the script runs, so that an exception thrown while it loads lands in the list.
  ctx->set_exception_handler([&](platform::js::Context&, const platform::js::Value& e) {
    errors.push_back(e.to_string());
  });
  ctx->evaluate_script(
      read_file(staged_resources() + "/theme_base/bootstrap4/vendor/js/prism.min.js"));
  // The streamed message is evaluated only when the check fails, so front() is not reached with an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  for (const char* language : {"coffeescript", "clike", "javascript", "json", "objectivec", "php",
                               "ruby", "swift", "yaml", "markdown", "bash", "python"}) {
    SCOPED_TRACE(language);
    // The double negation turns a grammar object into true and a missing entry into false: "json"
    // evaluates !!Prism.languages['json']. The name is pasted between single quotes, so a name
    // added to the list must not contain one.
    EXPECT_TRUE(
        ctx->evaluate_script(std::string("!!Prism.languages['") + language + "']").to_bool());
  }
}
