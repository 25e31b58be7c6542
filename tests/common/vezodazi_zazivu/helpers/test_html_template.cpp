// Page assembly from notes, folders, lists and Markdown text, with stand-ins for the note library
// model: records, rows, formats, body classes, the rendered cache and the settings behind it,
// golden pages, and pages built on several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "common/vezodazi_zazivu/helpers/HtmlTemplate.h"
#include "common/vezodazi_zazivu/helpers/MarkdownFrontMatter.h"
#include "common/vezodazi_zazivu/helpers/MarkdownRenderer.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/common/vezodazi_zazivu/helpers/RenderingTestSupport.h"
#include "tests/support/KeptCharacters.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
namespace fs = std::filesystem;
using namespace rendering_testing;

namespace {

class FakeFolder : public RenderableFolder {
 public:
  FakeFolder(std::string name, std::string id, std::optional<std::string> path)
      : name_(std::move(name)), id_(std::move(id)), path_(std::move(path)) {}
  std::string name() const override { return name_; }
  std::string object_id_string() const override { return id_; }
  std::optional<std::string> absolute_path() const override { return path_; }

 private:
  std::string name_, id_;
  std::optional<std::string> path_;
};

// A note over a real file, with its cache in memory.
class FakeNote : public RenderableNote {
 public:
  FakeNote(std::string path, std::string id, std::optional<std::string> special = std::nullopt)
      : path_(std::move(path)), id_(std::move(id)), special_(std::move(special)) {
    const fs::path p(path_);
    name_ = p.stem().string();
    ext_ = p.extension().string();
  }
  std::string name() const override { return name_; }
  std::string object_id_string() const override { return id_; }
  std::optional<std::string> absolute_path() const override { return path_; }
  std::string file_ext() const override { return ext_; }
  std::optional<std::string> special_type() const override { return special_; }
  bool is_alias() const override { return alias; }
  bool is_open_file() const override { return special_ == "open_file"; }
  bool is_aliased_original_exists() const override {
    return (alias || is_open_file()) && fs::exists(path_);
  }

  std::optional<std::string> content(bool refresh) override {
    std::lock_guard lock(mutex_);
    if (refresh || !kept_) {
      ++reads;
      if (while_reading) while_reading();
      if (!fs::exists(path_)) {
        if (refresh) return std::nullopt;
        kept_ = "";
      } else {
        kept_ = read_file(path_);
      }
    }
    return kept_;
  }
  std::optional<std::string> content_no_metadata(bool refresh) override {
    auto text = content(refresh);
    if (!text) return std::nullopt;
    return MarkdownTransforms::FrontMatter::content_with_metadata(*text).content;
  }
  bool is_rendered_cache_exists() const override {
    std::lock_guard lock(mutex_);
    return cache.has_value();
  }
  bool is_rendered_cache_old() const override {
    std::lock_guard lock(mutex_);
    return !cache || cache_old;
  }
  std::optional<std::string> rendered_cache_contents() const override {
    std::lock_guard lock(mutex_);
    return cache;
  }
  bool save_rendered_cache_contents(std::string_view html) override {
    std::lock_guard lock(mutex_);
    if (!caching) return false;
    cache = std::string(html);
    cache_old = false;
    ++saves;
    return true;
  }

  // What a test sets and reads.
  bool alias = false;
  bool caching = true;
  std::optional<std::string> cache;
  bool cache_old = false;
  int saves = 0;
  int reads = 0;
  std::optional<std::string> kept_;
  std::function<void()> while_reading;

 private:
  mutable std::mutex mutex_;
  std::string path_, id_, name_, ext_;
  std::optional<std::string> special_;
};

const std::string kUuid = "x-coredata://5C8A0F1E-7B6D-4C1A-9E2F-0A1B2C3D4E5F";

}  // namespace

class PageAssembly : public ::testing::Test {
 protected:
  void SetUp() override {
    set_mathjax(false);
    HtmlTemplate::reset_for_testing();
  }
  void TearDown() override { HtmlTemplate::reset_for_testing(); }

  std::shared_ptr<FakeNote> note(const std::string& file, const std::string& text, int row,
                                 std::optional<std::string> special = std::nullopt) {
    const std::string path = notes_ + "/" + file;
    write_file(path, text);
    return std::make_shared<FakeNote>(path, kUuid + "/Note/p" + std::to_string(row),
                                      std::move(special));
  }
  std::shared_ptr<FakeFolder> folder(const std::string& name, int row) {
    fs::create_directories(notes_ + "/" + name);
    return std::make_shared<FakeFolder>(name, kUuid + "/NoteCollection/p" + std::to_string(row),
                                        notes_ + "/" + name);
  }
  static std::string body_class(const std::string& page) {
    const size_t at = page.find("<body class=\"") + 13;
    return page.substr(at, page.find('"', at) - at);
  }
  std::string fragment(const std::string& markdown) {
    return MarkdownRenderer::instance()->to_html(markdown);
  }

  std::string notes_ = radodora::testing::fixture_folder("Notes");
};

namespace {

RenderOptions format(RenderFormat f, std::optional<bool> embed = std::nullopt) {
  return RenderOptions{f, embed, std::nullopt};
}

// What a cache file holds for a fragment made under the current settings.
std::string cache_file(const std::string& fragment) {
  return HtmlTemplate::rendered_cache_text(fragment, HtmlTemplate::rendering_settings());
}

}  // namespace

TEST_F(PageAssembly, ANoteWithoutOptions) {
  auto n = note("First.md", "---\ntitle: T\n---\n# Hello\n\n[next](Next.md) and ![p](p.png)\n", 1);
  const std::string page = HtmlTemplate::build_html(HtmlTemplate::ItemRef(n));
  EXPECT_NE(page.find("<div class=\"single_note markdown_note \" data-object-url=\"" + kUuid +
                      "/Note/p1\">"),
            std::string::npos);
  EXPECT_NE(page.find("rel='stylesheet' media='all'>"), std::string::npos);  // the local head
  EXPECT_EQ(body_class(page), "");
  // Relative references are read against the note's folder; the front matter is not shown.
  EXPECT_NE(page.find("href=\"file://" + notes_ + "/Next.md\""), std::string::npos);
  EXPECT_NE(page.find("src=\"file://" + notes_ + "/p.png\""), std::string::npos);
  EXPECT_EQ(page.find("title: T"), std::string::npos);
  // The cache holds the fragment before rows, filters and page.
  EXPECT_EQ(n->saves, 1);
  EXPECT_EQ(n->cache, cache_file(fragment("# Hello\n\n[next](Next.md) and ![p](p.png)\n")));
  EXPECT_EQ(HtmlTemplate::base_path(HtmlTemplate::ItemRef(n)), notes_);
}

TEST_F(PageAssembly, BodyClassesAndTheNoScrollSetting) {
  auto n = note("A.md", "a", 1);
  const HtmlTemplate::ItemList list{n};
  EXPECT_EQ(body_class(HtmlTemplate::build_html(HtmlTemplate::ItemRef(n))), "");
  EXPECT_EQ(body_class(HtmlTemplate::build_html(list)), "multi_note ");
  ASSERT_TRUE(Preferences::set_preview_noscroll(pf::Value(true)));
  EXPECT_EQ(body_class(HtmlTemplate::build_html(HtmlTemplate::ItemRef(n))), "preview_noscroll ");
  EXPECT_EQ(body_class(HtmlTemplate::build_html(list)), "multi_note preview_noscroll ");
  // The options the caller passes get the classes; one put there before is replaced.
  RenderOptions options{RenderFormat::NoStyle, std::nullopt, std::string("mine")};
  HtmlTemplate::build_html(std::string("x"), options);
  EXPECT_EQ(options.body_class, "preview_noscroll ");
}

TEST_F(PageAssembly, ListsAreLaidOutTwoToARow) {
  auto a = note("A.md", "alpha", 1);
  auto b = folder("Sub", 7);
  auto c = note("C.md", "gamma", 3);
  const std::string page = HtmlTemplate::build_html(HtmlTemplate::ItemList{a, b, c});
  size_t rows = 0;
  for (size_t at = page.find("<div class=\"col-sm-6 left_container\">"); at != std::string::npos;
       at = page.find("<div class=\"col-sm-6 left_container\">", at + 1))
    ++rows;
  EXPECT_EQ(rows, 2u);
  // The second row holds the third item and a hidden, empty right column.
  const std::string second =
      page.substr(page.rfind("<div class=\"row\">\n  <div class=\"col-sm-6"));
  EXPECT_NE(second.find(">C</a>"), std::string::npos);
  EXPECT_NE(second.find("right_container hidden-xs-up"), std::string::npos);
  // The folder is a tile linking to itself; folders are never cached.
  EXPECT_NE(page.find("<div class=\"multi_note right_note folder_note\">"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"" + kUuid + "/NoteCollection/p7?cmd=show\">\n"),
            std::string::npos);
  EXPECT_NE(page.find("<figcaption>Sub</figcaption>"), std::string::npos);

  // An empty list: no rows, no base folder, the list's class.
  const std::string empty = HtmlTemplate::build_html(HtmlTemplate::ItemList{});
  EXPECT_NE(empty.find("<div class=\"col-sm\" id=\"content_body\">\n          \n"),
            std::string::npos);
  EXPECT_EQ(body_class(empty), "multi_note ");
  EXPECT_EQ(HtmlTemplate::base_path(HtmlTemplate::ItemList{}), std::nullopt);
  // The base of a list is the first item's folder, wherever the others are.
  auto elsewhere = std::make_shared<FakeFolder>("X", "id", std::string("/elsewhere/X"));
  EXPECT_EQ(HtmlTemplate::base_path(HtmlTemplate::ItemList{elsewhere, a}), "/elsewhere");
}

TEST_F(PageAssembly, AFolderAloneIsOneTileBasedOnTheFolderAboveIt) {
  fs::create_directories(notes_ + "/Sub/Deeper");
  auto f =
      std::make_shared<FakeFolder>("Deeper", kUuid + "/NoteCollection/p9", notes_ + "/Sub/Deeper");
  const std::string page = HtmlTemplate::build_html(HtmlTemplate::ItemRef(f));
  EXPECT_NE(page.find("<div class=\"single_note folder_note\" data-object-url=\"" + kUuid +
                      "/NoteCollection/p9\">"),
            std::string::npos);
  EXPECT_EQ(HtmlTemplate::base_path(HtmlTemplate::ItemRef(f)), notes_ + "/Sub");
}

TEST_F(PageAssembly, MarkdownTextIsRenderedWholeWithoutBaseOrCache) {
  const std::string text = "---\ntitle: kept\n---\n[rel](rel.md)\n";
  const std::string page = HtmlTemplate::build_html(text);
  EXPECT_NE(page.find("<div class=\"single_note markdown_note\" data-object-url=\"\">"),
            std::string::npos);
  EXPECT_NE(page.find("title: kept"), std::string::npos);
  EXPECT_NE(page.find("href=\"rel.md\""), std::string::npos);
  auto record = HtmlTemplate::build_note_html(text, RenderOptions::defaults());
  EXPECT_EQ(record.name, "Preview");
  EXPECT_EQ(record.object_url, std::nullopt);
  EXPECT_EQ(record.note_class, "markdown_note");
  EXPECT_EQ(record.content, fragment(text));
}

TEST_F(PageAssembly, OnlyTheLocalFormatCarriesObjectUrls) {
  auto n = note("A.md", "a", 1);
  auto f = folder("F", 2);
  for (RenderFormat fmt : {RenderFormat::Embedded, RenderFormat::NoStyle}) {
    auto options = format(fmt);
    EXPECT_EQ(HtmlTemplate::build_note_html(n, options)->object_url, "");
    EXPECT_EQ(HtmlTemplate::build_note_html(f, options)->object_url, "");
    const std::string page = HtmlTemplate::build_html(HtmlTemplate::ItemList{n, f}, options);
    EXPECT_NE(page.find("<a href=\"?cmd=show\">A</a>"), std::string::npos);
    EXPECT_EQ(page.find(kUuid), std::string::npos);
  }
  EXPECT_EQ(HtmlTemplate::build_note_html(n, RenderOptions::defaults())->object_url,
            kUuid + "/Note/p1");
  EXPECT_EQ(HtmlTemplate::build_note_html(HtmlTemplate::ItemRef(), RenderOptions::defaults()),
            std::nullopt);
}

TEST_F(PageAssembly, RenderTypesByExactExtension) {
  using RT = HtmlTemplate::RenderType;
  const std::pair<const char*, RT> cases[] = {
      {".md", RT::Markdown}, {".markdown", RT::Markdown}, {".txt", RT::Markdown},
      {".jpg", RT::Image},   {".png", RT::Image},         {".gif", RT::Image},
      {".js", RT::Code},     {".yaml", RT::Code},         {".h", RT::Code},
      {".text", RT::None},   {".MD", RT::None},           {".PNG", RT::None},
      {"", RT::None},        {".jpeg", RT::None},
  };
  for (const auto& [ext, type] : cases) {
    SCOPED_TRACE(ext);
    EXPECT_EQ(HtmlTemplate::render_type(ext), type);
  }
}

TEST_F(PageAssembly, EachTypeHasItsFragment) {
  auto code = note("tool.js", "if (a < b && c) {}\n", 1);
  code->kept_ = "if (a < b && c) {} // as the model keeps it";
  auto image = note("pic.png", "not really a png", 2);
  auto other = note("Old.text", "# not rendered", 3);
  auto upper = note("Loud.MD", "# not rendered", 4);
  auto spark = note("Spark File.md", "spark", 5, "spark_file");
  auto outside = note("Opened.md", "outside", 6, "open_file");
  auto options = RenderOptions::defaults();
  EXPECT_EQ(HtmlTemplate::build_note_html(code, options)->content,
            "<div>\n<pre><code class=\"language-javascript\">\nif (a &lt; b &amp;&amp; c) {} // "
            "as the model keeps it\n</code></pre>\n</div>\n");
  EXPECT_EQ(HtmlTemplate::build_note_html(image, options)->content,
            HtmlRenderers::Image::render(notes_ + "/pic.png", "pic"));
  for (const auto& n : {other, upper}) {
    auto record = HtmlTemplate::build_note_html(n, options);
    EXPECT_EQ(record->content, "Not Supported Yet");
    EXPECT_EQ(record->note_class, "none_note ");
    EXPECT_EQ(n->cache, cache_file("Not Supported Yet"));
  }
  EXPECT_EQ(HtmlTemplate::build_note_html(code, options)->note_class, "code_note ");
  EXPECT_EQ(HtmlTemplate::build_note_html(spark, options)->note_class, "markdown_note spark_file");
  EXPECT_EQ(HtmlTemplate::build_note_html(outside, options)->note_class, "markdown_note open_file");
}

TEST_F(PageAssembly, TheCacheServesWhileCurrentAndIsRenewedWhenOld) {
  auto n = note("A.md", "*first*", 1);
  HtmlTemplate::build_html(HtmlTemplate::ItemRef(n));
  ASSERT_EQ(n->saves, 1);
  const int reads = n->reads;
  // A current cache is used whatever the format, and nothing is read or rendered.
  n->cache = cache_file("<p>from the cache</p>");
  for (RenderFormat fmt : {RenderFormat::Local, RenderFormat::Embedded, RenderFormat::NoStyle}) {
    auto options = format(fmt, true);
    EXPECT_NE(HtmlTemplate::build_html(HtmlTemplate::ItemRef(n), options).find("from the cache"),
              std::string::npos);
  }
  EXPECT_EQ(n->reads, reads);
  EXPECT_EQ(n->saves, 1);
  // The note file changed: it is read afresh, rendered and cached again.
  write_file(notes_ + "/A.md", "*second*");
  n->cache_old = true;
  const std::string page = HtmlTemplate::build_html(HtmlTemplate::ItemRef(n));
  EXPECT_NE(page.find("<em>second</em>"), std::string::npos);
  EXPECT_EQ(n->saves, 2);
  EXPECT_EQ(n->cache, cache_file(fragment("*second*")));
}

TEST_F(PageAssembly, ABrokenAliasShowsAnAlertWithItsNameEscaped) {
  auto n = note("R&D <b>.md", "text", 1);
  n->alias = true;
  fs::remove(notes_ + "/R&D <b>.md");
  const std::string expected =
      "<div class=\"alert alert-danger\" role=\"alert\">\n  <p>The file <em>R&amp;D &lt;b&gt;</em> "
      "no longer points to a valid file and is unreadable</p>\n</div>\n";
  EXPECT_EQ(HtmlTemplate::build_note_html(n, RenderOptions::defaults())->content, expected);
  EXPECT_EQ(n->cache, cache_file(expected));
  // The title of a folder page shows the name as text too.
  const std::string page = HtmlTemplate::build_html(HtmlTemplate::ItemList{n});
  EXPECT_NE(page.find(">R&amp;D &lt;b&gt;</a>"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  // A current cache is served before the alias is looked at.
  n->cache = cache_file("<p>cached</p>");
  EXPECT_EQ(HtmlTemplate::build_note_html(n, RenderOptions::defaults())->content, "<p>cached</p>");
}

TEST_F(PageAssembly, ACacheMadeUnderOtherSettingsIsStale) {
  auto n = note("M.md", "$x$", 1);
  HtmlTemplate::build_html(HtmlTemplate::ItemRef(n));
  ASSERT_EQ(n->saves, 1);
  // The setting changes and a page is built before the change is announced.
  set_mathjax(true);
  EXPECT_NE(HtmlTemplate::build_html(HtmlTemplate::ItemRef(n)).find("\\(x\\)"),
            std::string::npos);
  // A file without the mark (an older build's) is stale too.
  set_mathjax(false);
  n->cache = "<p>unmarked</p>";
  EXPECT_EQ(HtmlTemplate::build_html(HtmlTemplate::ItemRef(n)).find("unmarked"), std::string::npos);
}

TEST_F(PageAssembly, AChangedMathSettingDropsTheCacheOnRefreshHtmlViews) {
  int drops = 0;
  auto n = note("M.md", "$x$", 1);
  HtmlTemplate::set_rendered_cache_dropper([&] {
    ++drops;
    n->cache.reset();
  });
  HtmlTemplate::build_html(HtmlTemplate::ItemRef(n));
  ASSERT_TRUE(n->cache);
  // Announced without a change of what fragments depend on: the cache stays.
  App::notification_center().post("RefreshHtmlViews");
  EXPECT_EQ(drops, 0);
  EXPECT_TRUE(n->cache);
  set_mathjax(true);
  App::notification_center().post("RefreshHtmlViews");
  EXPECT_EQ(drops, 1);
  EXPECT_NE(HtmlTemplate::build_html(HtmlTemplate::ItemRef(n)).find("\\(x\\)"), std::string::npos);
  App::notification_center().post("RefreshHtmlViews");
  EXPECT_EQ(drops, 1);
  set_mathjax(false);
  App::notification_center().post("RefreshHtmlViews");
  EXPECT_EQ(drops, 2);
}

TEST_F(PageAssembly, AFragmentMadeWhileTheSettingChangedIsNotCached) {
  auto n = note("M.md", "$x$", 1);
  HtmlTemplate::set_rendered_cache_dropper([&] { n->cache.reset(); });
  // The setting changes while the note is read for rendering, before its announcement.
  n->while_reading = [] { set_mathjax(true); };
  HtmlTemplate::build_html(HtmlTemplate::ItemRef(n));
  EXPECT_EQ(n->saves, 0);
  n->while_reading = nullptr;
  // Until the change is announced, fragments under the new setting are not cached either.
  HtmlTemplate::build_html(HtmlTemplate::ItemRef(n));
  EXPECT_EQ(n->saves, 0);
  App::notification_center().post("RefreshHtmlViews");
  HtmlTemplate::build_html(HtmlTemplate::ItemRef(n));
  EXPECT_EQ(n->saves, 1);
  EXPECT_EQ(n->cache, cache_file(fragment("$x$")));
}

TEST_F(PageAssembly, RepeatedPagesFollowTheSettingsAndTheFilesTheyEmbed) {
  auto n = note("C.md", "`#fff` ![p](p.png)\n", 1);
  const HtmlTemplate::ItemRef item(n);
  const std::string chip = "<span class=\"gfm-color_chip\">";
  EXPECT_EQ(HtmlTemplate::build_html(item).find(chip), std::string::npos);
  pf::UserDefaults::standard()->set_object(pf::Value(true), "markdown_kelbor");
  EXPECT_NE(HtmlTemplate::build_html(item).find(chip), std::string::npos);
  pf::UserDefaults::standard()->set_object(pf::Value(false), "markdown_kelbor");
  EXPECT_EQ(HtmlTemplate::build_html(item).find(chip), std::string::npos);
  // The same body under another folder is read against that folder.
  auto elsewhere = std::make_shared<FakeNote>(notes_ + "/Sub/C.md", kUuid + "/Note/p1");
  elsewhere->cache = n->cache;
  EXPECT_NE(HtmlTemplate::build_html(HtmlTemplate::ItemRef(elsewhere)).find(notes_ + "/Sub/p.png"),
            std::string::npos);
  // An exported page reads the images it embeds every time.
  write_file(notes_ + "/p.png", "\x89PNG\r\n\x1a\nfirst");
  auto options = format(RenderFormat::Embedded, true);
  const std::string first = HtmlTemplate::build_html(item, options);
  write_file(notes_ + "/p.png", "\x89PNG\r\n\x1a\nsecond");
  const std::string second = HtmlTemplate::build_html(item, options);
  EXPECT_NE(first.find("data:image/png;base64,"), std::string::npos);
  EXPECT_NE(first, second);
}

TEST_F(PageAssembly, GoldenPagesOfTheThreeFormats) {
  ScopedResources res;
  stage_page_resources(res);
  // A renderer of its own: the task boxes are numbered for an engine's whole life.
  MarkdownRenderer::instance(pf::Dictionary{{"new_instance", pf::Value(true)}});
  static const std::string kPng(
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\r"
      "IDATx\x9c"
      "c\xf8\x0f\0\0\x01\x01\x01\0\x18\xdd\x8d\xb0\0\0\0\0IEND\xae"
      "B`\x82",
      67);
  write_file(notes_ + "/pic.png", kPng);
  pf::UserDefaults::standard()->set_object(pf::Value(true), "markdown_kelbor");
  auto n =
      note("Golden.md",
           "---\ntitle: Golden\n---\n# Golden page\n\nA [link](Other.md), an ![image](pic.png), "
           "`#fa0` and www.example.com.\n\n- [ ] task\n",
           1);
  auto f = folder("Sub & Co", 2);
  auto c = note("tool.rb", "puts 1 < 2\n", 3);
  const std::vector<std::pair<std::string, std::string>> markers{{notes_, "@NOTES@"}};

  expect_golden(
      with_markers(HtmlTemplate::build_html(HtmlTemplate::ItemRef(n)), res.path(), markers),
      "local.html");
  auto embedded = format(RenderFormat::Embedded, true);
  set_mathjax(true);
  expect_golden(with_markers(HtmlTemplate::build_html(HtmlTemplate::ItemList{n, f, c}, embedded),
                             res.path(), markers),
                "embedded.html");
  set_mathjax(false);
  auto plain = format(RenderFormat::NoStyle, true);
  expect_golden(
      with_markers(HtmlTemplate::build_html(HtmlTemplate::ItemRef(n), plain), res.path(), markers),
      "no_style.html");
}

TEST_F(PageAssembly, EightThreadsBuildIdenticalPages) {
  auto a = note(
      "A.md",
      "# A\n\n*x* [l](l.md) www.example.com `#fff` $y$\n\n| a | b |\n|---|---|\n| 1 | 2 |\n", 1);
  auto b = note("B.md", "> quote ==mark== ++ins++ H~2~O\n\nTerm\n: def\n\n[^1]\n\n[^1]: note\n", 2);
  auto c = note("c.json", "{\"k\": [1, 2]}\n", 3);
  for (const auto& n : {a, b, c})
    n->caching = false;  // every build renders again
  const HtmlTemplate::ItemList list{a, b, c};
  const std::string single = HtmlTemplate::build_html(HtmlTemplate::ItemRef(a));
  const std::string multi = HtmlTemplate::build_html(list);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 6; ++i) {
        if ((t + i) % 2 == 0) {
          if (HtmlTemplate::build_html(HtmlTemplate::ItemRef(a)) != single) ++mismatches;
        } else {
          if (HtmlTemplate::build_html(list) != multi) ++mismatches;
        }
      }
    });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// A page put on paper: the root element's class, the tiles' titles as plain text without their
// "Edit", folder tiles and object links in notes unwrapped; every other byte as it was, in each
// format.
TEST_F(PageAssembly, APageOnPaperLosesOnlyItsApplicationLinks) {
  auto a =
      note("A.md",
           "alpha [other](" + kUuid + "/Note/p9?cmd=edit) and [web](https://example.org/a)\n", 1);
  auto b = folder("Sub", 7);
  auto c = note("C.md", "gamma\n", 3);
  for (auto fmt : {RenderFormat::Local, RenderFormat::Embedded, RenderFormat::NoStyle}) {
    SCOPED_TRACE(static_cast<int>(fmt));
    auto options = format(fmt);
    const std::string page = HtmlTemplate::build_html(HtmlTemplate::ItemList{a, b, c}, options);
    const std::string out = HtmlTemplate::standalone_page(page);
    const std::string object = fmt == RenderFormat::Local ? kUuid : std::string();
    // What the page was, with exactly those changes made by hand.
    std::string expected = page;
    auto replace_all = [&](const std::string& from, const std::string& to) {
      ASSERT_NE(expected.find(from), std::string::npos) << from;
      for (size_t at = expected.find(from); at != std::string::npos;
           at = expected.find(from, at + to.size()))
        expected.replace(at, from.size(), to);
    };
    replace_all("<html lang=\"en\">", "<html lang=\"en\" class=\"standalone_page\">");
    for (const auto& [name, id] : {std::pair<std::string, std::string>{"A", "/Note/p1"},
                                   {"Sub", "/NoteCollection/p7"},
                                   {"C", "/Note/p3"}}) {
      const std::string url = object.empty() ? std::string() : object + id;
      replace_all("<a href=\"" + url + "?cmd=show\">" + name +
                      "</a><span class=\"note_title_edit\">"
                      "<a href=\"" +
                      url + "?cmd=edit\">Edit</a></span>",
                  name);
    }
    // The hidden column beside the last item has a title of nothing.
    replace_all(
        "<a href=\"?cmd=show\"></a><span class=\"note_title_edit\"><a href=\"?cmd=edit\">"
        "Edit</a></span>",
        "");
    const std::string folder_url = object.empty() ? std::string() : object + "/NoteCollection/p7";
    replace_all("  <a href=\"" + folder_url + "?cmd=show\">\n    <figure>", "  \n    <figure>");
    replace_all("</figure>\n  </a>\n", "</figure>\n  \n");
    replace_all("<a href=\"" + kUuid + "/Note/p9?cmd=edit\">other</a>", "other");
    EXPECT_TRUE(out == expected) << "the page differs from the one expected beyond its links";
    EXPECT_NE(out.find("<a href=\"https://example.org/a\">web</a>"), std::string::npos);
    // Nothing more to do the second time.
    EXPECT_EQ(HtmlTemplate::standalone_page(out).find("?cmd="), std::string::npos);
  }
  // A note's page without such links keeps its body as it is.
  const std::string single = HtmlTemplate::build_html(HtmlTemplate::ItemRef(c));
  std::string expected = single;
  expected.replace(expected.find("<html lang=\"en\">"), 16,
                   "<html lang=\"en\" class=\"standalone_page\">");
  EXPECT_TRUE(HtmlTemplate::standalone_page(single) == expected);
}

// The words before a task box reach every page of the note, the preview's and those that leave the
// application (exports, prints), in the filter chain's markup: the paragraph ends before the box's
// block, as a browser ends it.
TEST_F(PageAssembly, TheWordsBeforeATaskBoxReachEveryPage) {
  auto n = note("Tasks.md", "Buy milk [x] done\n\n- see [ ] here and more\n", 1);
  for (auto fmt : {RenderFormat::Local, RenderFormat::Embedded, RenderFormat::NoStyle}) {
    SCOPED_TRACE(static_cast<int>(fmt));
    auto options = format(fmt);
    const std::string page = HtmlTemplate::build_html(HtmlTemplate::ItemRef(n), options);
    for (const std::string& out : {page, HtmlTemplate::standalone_page(page)}) {
      const size_t milk = out.find(
          "<p class=\"source-line\" data-source-line=\"0\">Buy milk </p>"
          "<div class=\"checkbox abc-checkbox abc-checkbox-success\">"
          "<input type=\"checkbox\" id=\"checkbox");
      ASSERT_NE(milk, std::string::npos) << out;
      EXPECT_NE(out.find("\" checked=\"true\"><label for=\"checkbox", milk), std::string::npos);
      const size_t see = out.find(
          "<li class=\"source-line\" data-source-line=\"2\">see "
          "<div class=\"checkbox abc-checkbox abc-checkbox-success\">",
          milk);
      ASSERT_NE(see, std::string::npos) << out;
      EXPECT_NE(out.find(">here and more</label></div></li>", see), std::string::npos);
    }
  }
}

// Controls and noncharacters are parse errors the HTML standard keeps: a page holds each where the
// renderer's fragment has it (in text, an image's alt and title, a link's title, a table cell,
// code), in every format and once it is made for paper, whether the filter chain takes the
// direct road or, past misnested markup in the note, the full parser. NUL is U+FFFD, as the
// renderer makes it.
TEST_F(PageAssembly, ControlsAndNoncharactersStandInThePageAsInTheFragment) {
  using radodora::testing::occurrences;
  const auto note_text = [](const std::string& c, bool misnested) {
    return "a" + c + "b *e" + c + "m* `k" + c + "d`\n\n![v" + c + "w](i.png \"t" + c +
           "u\") [l" + c + "n](x.md \"t" + c + "u\")\n\n| h" + c + " |\n|---|\n| c" + c +
           "d |\n\n```\nf" + c + "g\n```\n" + (misnested ? "\n<b>x" + c + "<i>y</b>z</i>\n" : "");
  };
  std::vector<uint32_t> points = radodora::testing::kept_code_points();
  points.push_back(0);
  int row = 0;
  for (const uint32_t cp : points) {
    const std::string c = radodora::testing::utf8_of(cp);
    const std::string shown = cp == 0 ? "\xEF\xBF\xBD" : c;
    SCOPED_TRACE(::testing::Message() << "U+" << std::hex << std::uppercase << cp);
    for (const bool misnested : {false, true}) {
      SCOPED_TRACE(misnested ? "misnested" : "well-formed");
      const std::string text = note_text(c, misnested);
      const std::string rendered = fragment(text);
      const size_t count = occurrences(rendered, shown);
      // markdown-it itself reads U+0085 as a line end, as it does in node.
      if (cp != 0x85) {
        ASSERT_GE(count, 9u) << rendered;
      }
      ++row;
      auto n = note("Kept" + std::to_string(row) + ".md", text, row);
      for (auto fmt : {RenderFormat::Local, RenderFormat::Embedded, RenderFormat::NoStyle}) {
        SCOPED_TRACE(static_cast<int>(fmt));
        auto options = format(fmt, fmt != RenderFormat::Local);
        const std::string page = HtmlTemplate::build_html(HtmlTemplate::ItemRef(n), options);
        EXPECT_EQ(occurrences(page, shown), count) << page;
        EXPECT_EQ(occurrences(HtmlTemplate::standalone_page(page), shown), count);
      }
      if (cp == 0) {
        EXPECT_EQ(HtmlTemplate::build_html(text).find('\0'), std::string::npos);
      }
    }
  }
}
