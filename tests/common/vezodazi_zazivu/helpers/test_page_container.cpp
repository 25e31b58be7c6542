// The page container: the skeleton byte for byte, the head of each format, themes, MathJax and the
// integrity values of the linked icon font and MathJax.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <filesystem>

#include "common/vezodazi_zazivu/helpers/html_renderers/BootstrapContainer.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "platform/foundation/Bundle.h"
#include "tests/common/vezodazi_zazivu/helpers/RenderingTestSupport.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using HtmlRenderers::BootstrapContainer;
using namespace rendering_testing;

namespace {

// The exact-page tests compare this opening in full, the generator's version text included, so a
// new version number has to be entered here too. It ends with the newline after the generator
// line, where the stylesheets begin.
const std::string kSkeletonHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "  <head>\n"
    "    <meta charset=\"utf-8\">\n"
    "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1, "
    "shrink-to-fit=no\">\n"
    "    <meta name=\"generator\" content=\"Radodora Markdown 1.7.0 (170)\">\n";

// Both arguments go in unescaped. Only the first line of the content gets the ten spaces: with
// "<p>Body</p>\n<p>Two</p>" the second paragraph starts at column zero, as the renderer is
// expected to leave it.
std::string skeleton_body(const std::string& body_class, const std::string& content) {
  return "  </head>\n"
         "  <body class=\"" +
         body_class +
         "\" data-spy=\"scroll\" data-target=\"#toc\" data-offset=\"175\">\n"
         "    <div class=\"container-fluid\">\n"
         "      <div class=\"row\">\n"
         "        <div class=\"col-sm\" id=\"content_body\">\n"
         "          " +
         content +
         "\n"
         "        </div>\n"
         "      </div>\n"
         "    </div>\n"
         "  </body>\n"
         "</html>\n";
}

// Passing std::nullopt as the format is not the same as calling render without options: the first
// is expected to give the bare page, the second the local head with its links.
RenderOptions with_format(std::optional<RenderFormat> format,
                          std::optional<std::string> body_class = std::nullopt) {
  RenderOptions options;
  options.format = format;
  options.body_class = std::move(body_class);
  return options;
}

// The head between the generator line and "</head>".
std::string head_parts(const std::string& page) {
  // The generator line serves as the landmark, since it is the last line before the stylesheets.
  const size_t start = page.find("Radodora Markdown");
  // The added one steps over the newline, so the result starts with the first stylesheet line.
  // Were the landmark absent, npos + 1 would wrap to 0 and the result would start at the top of
  // the page.
  const size_t from = page.find('\n', start) + 1;
  // The two spaces before the closing tag belong to the end marker, so the result ends with the
  // newline before them and not with stray indentation.
  return page.substr(from, page.find("  </head>") - from);
}

}  // namespace

// Gives each test its own staged resources and starts it with MathJax off. Tests that switch
// MathJax on can leave it on, because the next SetUp resets it.
class PageContainer : public ::testing::Test {
 protected:
  void SetUp() override {
    stage_page_resources(res_);
    set_mathjax(false);
  }
  std::string theme_base() const { return res_.path() + "/theme_base"; }
  ScopedResources res_;
};

TEST_F(PageContainer, BareSkeletonByteForByte) {
  // The two newlines are what remains of the head when its stylesheet and script blocks are both
  // empty. The local page has a newline after each block in the same places.
  const std::string expected =
      kSkeletonHead + "\n\n" + skeleton_body("", "<p>Body</p>\n<p>Two</p>");
  // No format at all, the plain format and nothing known give the same bare page.
  EXPECT_EQ(BootstrapContainer::render("<p>Body</p>\n<p>Two</p>", with_format(std::nullopt)),
            expected);
  EXPECT_EQ(
      BootstrapContainer::render("<p>Body</p>\n<p>Two</p>", with_format(RenderFormat::NoStyle)),
      expected);
  // An empty body leaves ten spaces on its line.
  EXPECT_NE(BootstrapContainer::render("", with_format(RenderFormat::NoStyle))
                .find("<div class=\"col-sm\" id=\"content_body\">\n          \n        </div>"),
            std::string::npos);
  // The body class as given; nothing reads as empty.
  EXPECT_NE(BootstrapContainer::render("", with_format(RenderFormat::NoStyle, "multi_note "))
                .find("<body class=\"multi_note \" data-spy"),
            std::string::npos);
}

// The order is part of the expectation: among CSS rules of equal weight the later one wins, so the
// display theme comes last, and jQuery comes before the Bootstrap script that depends on it.
TEST_F(PageContainer, LocalHeadLinksEverythingInOrder) {
  const std::string base = theme_base();
  // The theme is linked from themes_display, which lies beside theme_base and not inside it, hence
  // the different path on the last link.
  const std::string stylesheets =
      "    <link href='" + base +
      "/bootstrap4/css/bootstrap.min.css' rel='stylesheet' media='all'>\n"
      "    <link href='" +
      base +
      "/bootstrap4/vendor/css/awesome-bootstrap-checkbox.min.css' rel='stylesheet' media='all'>\n"
      "    <link href='" +
      base +
      "/bootstrap4/vendor/css/prism.min.css' rel='stylesheet' media='all'>\n"
      "    <link href='" +
      base +
      "/bootstrap4/vendor/css/zr_base.css' rel='stylesheet' media='all'>\n"
      "    <link href='" +
      base +
      "/bootstrap4/vendor/font-awesome/css/all.min.css' rel='stylesheet' media='all'>\n"
      "    <link href='" +
      base +
      "/bootstrap4/vendor/font-awesome/css/v4-shims.min.css' rel='stylesheet' media='all'>\n"
      "    <link href='" +
      res_.path() + "/themes_display/Normal.css' rel='stylesheet' media='all'>\n";
  const std::string scripts = "    <script type='text/javascript' src='" + base +
                              "/bootstrap4/js/jquery.min.js'></script>\n"
                              "    <script type='text/javascript' src='" +
                              base +
                              "/bootstrap4/js/bootstrap.bundle.min.js'></script>\n"
                              "    <script type='text/javascript' src='" +
                              base +
                              "/bootstrap4/vendor/js/prism.min.js'></script>\n"
                              "    <script type='text/javascript' src='" +
                              base + "/bootstrap4/vendor/js/zr_base.min.js'></script>\n";
  const std::string page = BootstrapContainer::render("<p>x</p>");
  EXPECT_EQ(page,
            kSkeletonHead + stylesheets + "\n" + scripts + "\n" + skeleton_body("", "<p>x</p>"));
  // Leaving the options out and passing the defaults must give the same page, byte for byte.
  EXPECT_EQ(page, BootstrapContainer::render("<p>x</p>", RenderOptions::defaults()));

  // With MathJax on, its script follows zr_base.min.js directly and the blank line moves behind
  // it, so the head ends in two newlines either way. The stylesheets stay as they were.
  set_mathjax(true);
  EXPECT_EQ(head_parts(BootstrapContainer::render("<p>x</p>")),
            stylesheets + "\n" + scripts + "    <script type='text/javascript' src='" +
                res_.path() + "/js/mathjax/MathJax.js?config=TeX-MML-AM_CHTML'></script>\n\n");
}

// A theme from the user's folder takes the place where the shipped theme's link would stand, after
// v4-shims, but as a style element holding the file's text.
TEST_F(PageContainer, LocalInlinesAThemeOfTheUsers) {
  const std::string user_themes = Preferences::html_themes_path(false);
  write_file(user_themes + "/Mine.css", "body { color: red; }");
  ASSERT_TRUE(Preferences::set_html_theme(std::string("Mine")));
  const std::string head = head_parts(BootstrapContainer::render("x"));
  EXPECT_NE(head.find("v4-shims.min.css' rel='stylesheet' media='all'>\n"
                      "    <style>\nbody { color: red; }\n</style>\n\n    <script"),
            std::string::npos)
      << head;
  // The file's name must not appear at all: a link beside the inlined text would apply the theme
  // twice.
  EXPECT_EQ(head.find("Mine.css"), std::string::npos);
}

// The two renders run in a fixed order and differ: the first meets the missing file and inlines
// the default's text, the second finds the preference already at "Normal" and links it like any
// shipped theme.
TEST_F(PageContainer, AGoneThemeIsInlinedOnceAsTheDefaultThenLinked) {
  const std::string user_themes = Preferences::html_themes_path(false);
  write_file(user_themes + "/Gone.css", "/* soon gone */");
  ASSERT_TRUE(Preferences::set_html_theme(std::string("Gone")));
  // The file is removed only after the theme is chosen, because choosing it has to succeed first.
  std::filesystem::remove(user_themes + "/Gone.css");
  // The shipped-theme test comes first: this page inlines the default theme's text.
  EXPECT_NE(BootstrapContainer::render("x").find("    <style>\n/* Normal.css */\n</style>\n"),
            std::string::npos);
  EXPECT_EQ(Preferences::html_theme(), "Normal");
  EXPECT_NE(BootstrapContainer::render("x").find("/themes_display/Normal.css' rel='stylesheet'"),
            std::string::npos);
}

// An embedded page has to work away from this machine, so shipped files are written into it and
// the icon font is linked from the network with an integrity value. Its elements carry no
// indentation, unlike those of the local head.
TEST_F(PageContainer, EmbeddedInlinesFilesAndLinksTheNetworkCopies) {
  const std::string off =
      head_parts(BootstrapContainer::render("x", with_format(RenderFormat::Embedded)));
  EXPECT_EQ(
      off,
      "<style>\n/* bootstrap.min.css */\n</style>\n"
      "<style>\n/* awesome-bootstrap-checkbox.min.css */\n</style>\n"
      "<style>\n/* prism.min.css */\n</style>\n"
      "<style>\n/* zr_base.css */\n</style>\n"
      "<link rel='stylesheet' href='https://use.fontawesome.com/releases/v5.12.0/css/all.css' "
      "integrity='" +
          std::string(BootstrapContainer::FONTAWESOME_CDN_HASH) +
          "' crossorigin='anonymous'>\n"
          "<link rel='stylesheet' "
          "href='https://use.fontawesome.com/releases/v5.12.0/css/v4-shims.css' integrity='" +
          std::string(BootstrapContainer::FONTAWESOME_V4SHIM_CDN_HASH) +
          "' crossorigin='anonymous'>\n"
          "<style>\n/* Normal.css */\n</style>\n"
          "\n"
          "<script>\n/* jquery.min.js */\n</script>\n"
          "<script>\n/* bootstrap.bundle.min.js */\n</script>\n"
          "<script>\n/* prism.min.js */\n</script>\n"
          "<script>\n/* zr_base.min.js */\n</script>\n\n");
  // A trace of the resources path would mean a link that only resolves on this machine.
  EXPECT_EQ(off.find(res_.path()), std::string::npos);
  // The first letter is left out so that both "MathJax" and "mathJax" are found.
  EXPECT_EQ(off.find("athJax"), std::string::npos);

  // With MathJax off the embedded head ends in a blank line. With it on, the script takes that
  // line, and the closing head tag follows after a single newline, whereas the local head keeps
  // its blank line.
  set_mathjax(true);
  const std::string on = BootstrapContainer::render("x", with_format(RenderFormat::Embedded));
  // The MathJax line ends the head's last line.
  EXPECT_NE(
      on.find("<script>\n/* zr_base.min.js */\n</script>\n"
              "<script type='text/javascript' "
              "src='https://cdn.jsdelivr.net/npm/mathjax@2.7.9/MathJax.js?config=TeX-MML-AM_CHTML' "
              "integrity='" +
              std::string(BootstrapContainer::MATHJAX_CDN_HASH) +
              "' crossorigin='anonymous'></script>\n  </head>\n"),
      std::string::npos);
}

TEST_F(PageContainer, EmbeddedFilesAreReadForEveryPageAndMissingOnesLeaveEmptyElements) {
  // Rewritten after staging and before the render, so the expected text can only come from reading
  // the file now.
  res_.write("theme_base/bootstrap4/vendor/css/zr_base.css", "/* changed */");
  std::filesystem::remove(res_.path() + "/theme_base/bootstrap4/js/jquery.min.js");
  // Has to exist before the render, since the message about the missing file is logged while the
  // page is built.
  radodora::testing::LogCapture log;
  const std::string head =
      head_parts(BootstrapContainer::render("x", with_format(RenderFormat::Embedded)));
  EXPECT_NE(head.find("<style>\n/* changed */\n</style>\n"), std::string::npos);
  // The missing jquery.min.js keeps its element: an empty text between the two fixed newlines
  // gives "<script>\n\n</script>". The script after it is matched too, which shows that one
  // missing file does not stop the rest.
  EXPECT_NE(head.find("\n<script>\n\n</script>\n<script>\n/* bootstrap.bundle.min.js */"),
            std::string::npos);
  EXPECT_TRUE(log.contains("FileSystem.read_file: Unable to find or access file " + res_.path() +
                           "/theme_base/bootstrap4/js/jquery.min.js"));
}

TEST(PageContainerPaths, AQuoteInTheResourcesPathCannotEndAnAttribute) {
  ScopedResources outer;
  // Nothing is staged under this path; the checks look only at the text of the page. The
  // apostrophe matters because the local head puts its attributes in single quotes, so a raw one
  // would end the href early. The space is expected unchanged.
  const std::string odd = outer.path() + "/it's here";
  pf::Bundle::main().set_resource_path_for_testing(odd);
  const std::string page = BootstrapContainer::render("x");
  EXPECT_NE(page.find("<link href='" + outer.path() +
                      "/it&#39;s here/theme_base/bootstrap4/css/bootstrap.min.css'"),
            std::string::npos);
  EXPECT_EQ(page.find("it's"), std::string::npos);
}

// The integrity values name the exact files of the same release that the npm packages hold (the
// network copies could not be fetched here to compare).
TEST(PageContainerIntegrity, ValuesAreTheDigestsOfThePackagedFiles) {
  // The npm packages must be installed under js/node_modules for this test to pass.
  const std::string modules = radodora::testing::source_dir() + "/js/node_modules";
  const std::pair<std::string, std::string_view> files[] = {
      {"@fortawesome/fontawesome-free/css/all.css", BootstrapContainer::FONTAWESOME_CDN_HASH},
      {"@fortawesome/fontawesome-free/css/v4-shims.css",
       BootstrapContainer::FONTAWESOME_V4SHIM_CDN_HASH},
      {"mathjax/MathJax.js", BootstrapContainer::MATHJAX_CDN_HASH},
  };
  for (const auto& [file, integrity] : files) {
    SCOPED_TRACE(file);
    QFile f(QString::fromStdString(modules + "/" + file));
    // Stops the test when a file is missing, so that no digest of empty data is compared.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Opened without text mode, the file is hashed byte for byte, as a browser hashes what it
    // downloads. The 48 raw bytes become 64 base64 characters, and with the "sha384-" prefix they
    // form an integrity attribute's value.
    const QByteArray digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha384);
    EXPECT_EQ("sha384-" + digest.toBase64().toStdString(), std::string(integrity));
  }
  // The linked versions are the packaged ones.
  EXPECT_NE(std::string(BootstrapContainer::FONTAWESOME_CDN).find("/v5.12.0/"), std::string::npos);
  // The version in the address, the integrity value and the installed package have to move
  // together: changing one alone fails here or in the loop above.
  EXPECT_NE(std::string(BootstrapContainer::MATHJAX_CDN).find("mathjax@2.7.9/"), std::string::npos);
  EXPECT_NE(read_file(modules + "/mathjax/package.json").find("\"version\": \"2.7.9\""),
            std::string::npos);
  EXPECT_NE(read_file(modules + "/@fortawesome/fontawesome-free/package.json")
                .find("\"version\": \"5.12.0\""),
            std::string::npos);
}
