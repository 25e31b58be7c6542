// Pages of the library's own notes and folders, on a temporary library made with the model's API:
// a note's page, aliases (working and broken), a folder's page, Markdown text, the rendered-page
// cache files (written, served, stale, dropped when the math setting changes) and notes that
// cannot be read as text.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/helpers/HtmlTemplate.h"
#include "common/vezodazi_zazivu/helpers/NodePages.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Json.h"
#include "platform/html/Parser.h"
#include "tests/common/vezodazi_zazivu/helpers/RenderingTestSupport.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
using pf::FileOperations;
namespace fs = std::filesystem;
namespace t = radodora::testing;

class NodePagesTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // Pages of this test are made under the settings the cache was last emptied for.
    rendering_testing::set_mathjax(false);
    App::notification_center().post("RefreshHtmlViews");
    source = add_source("Notes");
    root = source->root_collection();
    dir = *source->collection_folder_path();
  }

  // Moves a file's modification time ten seconds back, so that whatever is written next is later
  // whatever the clock's resolution.
  static void make_older(const std::string& path) {
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(10));
  }
  static bool contains(const std::string& page, const std::string& what) {
    return page.find(what) != std::string::npos;
  }
  // A note made by another program: the file first, then the node that adopts it.
  std::shared_ptr<Note> note_file(const std::shared_ptr<NoteCollection>& parent,
                                  const std::string& file_name, const std::string& bytes) {
    make_file(*parent->absolute_path() + "/" + file_name, bytes);
    return Note::create_item(
        pf::Dictionary{{"file_name", pf::Value(file_name)}, {"parent", pf::Value(parent)}});
  }
  // The page as the preview builds it, once its cache file's write (queued by the build) landed.
  template <typename... Args>
  static std::string built_page(Args&&... args) {
    std::string page = NodePages::build_html(std::forward<Args>(args)...);
    FileSystem::wait_for_cache_writes();
    return page;
  }
  static std::string cache_text(const std::shared_ptr<Note>& n) {
    return t::read_file(*n->rendered_cache_filename());
  }

  std::shared_ptr<CollectionSource> source;
  std::shared_ptr<NoteCollection> root;
  std::string dir;
};

TEST_F(NodePagesTest, ANotesPageCarriesItsFragmentItsIdentityAndCachesTheFragment) {
  auto n = note(root, "Ideas", "---\ntitle: Kept out\n---\n# Heading\n\nSome *text*.\n");
  const std::string page = built_page(n);
  EXPECT_TRUE(contains(page, "<em>text</em>")) << page;
  EXPECT_FALSE(contains(page, "Kept out")) << "the front matter is not part of the page";
  EXPECT_TRUE(contains(page, "<div class=\"single_note markdown_note \" data-object-url=\"" +
                                 n->object_id_string() + "\">"))
      << page;
  EXPECT_TRUE(contains(page, "<body class=\"\""));
  EXPECT_EQ(NodePages::base_path(n), dir);

  // The cache file holds the fragment alone, before rows, filters and page.
  ASSERT_TRUE(n->is_rendered_cache_exists());
  const std::string fragment = cache_text(n);
  EXPECT_TRUE(contains(fragment, "<em>text</em>"));
  EXPECT_FALSE(contains(fragment, "single_note"));
  EXPECT_FALSE(contains(fragment, "<html"));

  // Pages that leave the application carry no identities.
  RenderOptions options{RenderFormat::Embedded, true, {}};
  const std::string exported = built_page(n, options);
  EXPECT_TRUE(contains(exported, "data-object-url=\"\""));
  EXPECT_FALSE(contains(exported, n->object_id_string()));
}

TEST_F(NodePagesTest, TheCacheIsServedUntilTheNoteChanges) {
  auto n = note(root, "Cached", "first text");
  EXPECT_TRUE(contains(built_page(n), ">first text</p>"));
  const std::string file = *n->rendered_cache_filename();
  ASSERT_TRUE(FileOperations::item_exists(file));

  // A current cache file is what the page shows: the note is not rendered again.
  make_file(file, HtmlTemplate::rendered_cache_text("<p>from the cache</p>\n",
                                                    HtmlTemplate::rendering_settings()));
  EXPECT_TRUE(contains(built_page(n), "<p>from the cache</p>"));
  // One made under other settings, or by an older build without the mark, is not.
  for (const std::string& text :
       {HtmlTemplate::rendered_cache_text("<p>from the cache</p>\n", "mathjax=1"),
        std::string("<p>from the cache</p>\n")}) {
    make_file(file, text);
    EXPECT_FALSE(contains(built_page(n), "from the cache")) << text;
    make_file(file, HtmlTemplate::rendered_cache_text("<p>from the cache</p>\n",
                                                      HtmlTemplate::rendering_settings()));
  }

  // Another program changes the note: the cache is stale, the file is read afresh and the cache
  // written again.
  make_older(file);
  make_file(dir + "/Cached.md", "second text");
  const std::string page = built_page(n);
  EXPECT_TRUE(contains(page, ">second text</p>")) << page;
  EXPECT_FALSE(contains(page, "from the cache"));
  EXPECT_TRUE(contains(cache_text(n), ">second text</p>"));
  EXPECT_EQ(n->is_rendered_cache_old(), false);

  // A save through the model drops the cache; the next page renders the new text.
  ASSERT_TRUE(n->set_content("third text"));
  EXPECT_FALSE(n->is_rendered_cache_exists());
  EXPECT_TRUE(contains(built_page(n), ">third text</p>"));
  EXPECT_TRUE(contains(cache_text(n), ">third text</p>"));
}

TEST_F(NodePagesTest, ACacheWriteStillQueuedNeverLandsAfterTheCacheIsDropped) {
  // The page is handed back before its cache file is written; a save right after it drops the
  // cache, and the page of the old text must not come back behind it. The writes are held back
  // until a moment after the drop has started.
  auto hold = [] {
    auto released = std::make_shared<std::promise<void>>();
    FileSystem::queue_cache_task_for_testing(
        [wait = released->get_future().share()] { wait.wait(); });
    return std::thread([released] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      released->set_value();
    });
  };
  auto n = note(root, "Queued", "first text");
  std::thread release = hold();
  EXPECT_TRUE(contains(NodePages::build_html(n), ">first text</p>"));
  ASSERT_TRUE(n->set_content("second text"));
  release.join();
  FileSystem::wait_for_cache_writes();
  EXPECT_FALSE(n->is_rendered_cache_exists());
  EXPECT_TRUE(contains(built_page(n), ">second text</p>"));

  // Dropping every cache file waits for the queued writes the same way.
  auto other = note(root, "Other", "other text");
  release = hold();
  EXPECT_TRUE(contains(NodePages::build_html(other), ">other text</p>"));
  NodePages::drop_rendered_caches();
  release.join();
  FileSystem::wait_for_cache_writes();
  EXPECT_FALSE(other->is_rendered_cache_exists());
}

TEST_F(NodePagesTest, ACacheWriteThatLandsAfterTheNoteChangedIsStale) {
  // The page of the first text is handed back; its cache file's write is held back while another
  // program changes the note and the model reads the new text (as the monitor has it do), and
  // lands after that. The file must not pass for the page of the new text: it carries the time of
  // the text it was made from, not the time it was written. Times are set outright, whatever the
  // clock's resolution: first text 20 s ago, second text 10 s ago, the write now. A cache file
  // made under other settings stands there first, so that nothing on the way waits for the held
  // writes (only a stale or missing one is dropped, after the writes queued before).
  auto n = note(root, "Late", "first text");
  const std::string path = dir + "/Late.md";
  const auto now = fs::last_write_time(path);
  fs::last_write_time(path, now - std::chrono::seconds(20));
  ASSERT_EQ(n->content(true), "first text");
  make_file(*n->rendered_cache_filename(),
            HtmlTemplate::rendered_cache_text("<p>other settings</p>\n", "mathjax=1"));

  auto released = std::make_shared<std::promise<void>>();
  FileSystem::queue_cache_task_for_testing(
      [wait = released->get_future().share()] { wait.wait(); });
  EXPECT_TRUE(contains(NodePages::build_html(n), ">first text</p>"));
  make_file(path, "second text");
  fs::last_write_time(path, now - std::chrono::seconds(10));
  ASSERT_EQ(n->content(true), "second text");
  released->set_value();
  FileSystem::wait_for_cache_writes();

  EXPECT_EQ(n->is_rendered_cache_old(), true);
  const std::string page = built_page(n);
  EXPECT_TRUE(contains(page, ">second text</p>")) << page;
  // The page made now is cached with the second text's time and served as current.
  EXPECT_EQ(n->is_rendered_cache_old(), false);
  EXPECT_TRUE(contains(cache_text(n), ">second text</p>"));
  EXPECT_EQ(FileOperations::modification_time_ns(*n->rendered_cache_filename()),
            FileOperations::modification_time_ns(path));
}

TEST_F(NodePagesTest, ALongNotesCacheFileIsWrittenInOrderBeforeItsPageIsHandedBack) {
  // A page of over a megabyte: its fragment is written as it stands, after the writes queued
  // before it (here a held one of an older page of the same note), and the page is handed back
  // only then, the file holding the settings line and the fragment, as a short note's would.
  std::string text;
  for (int i = 0; text.size() < (1 << 20); ++i)
    text += "Paragraph " + std::to_string(i) + " with *some* words in it.\n\n";
  auto n = note(root, "Long", text);
  make_older(dir + "/Long.md");
  const std::string cache = *n->rendered_cache_filename();
  // A cache file made under other settings stands there, so that nothing before the write waits
  // for the queue (only a stale or missing one is dropped, after the writes queued before). The
  // older write ends two seconds on, or once the page is handed back and its file read.
  make_file(cache, HtmlTemplate::rendered_cache_text("<p>other settings</p>\n", "mathjax=1"));
  auto handed_back = std::make_shared<std::promise<void>>();
  FileSystem::queue_cache_task_for_testing([cache, until = handed_back->get_future().share()] {
    until.wait_for(std::chrono::seconds(2));
    make_file(cache, HtmlTemplate::rendered_cache_text("<p>older page</p>\n",
                                                       HtmlTemplate::rendering_settings()));
  });

  const std::string page = NodePages::build_html(n);
  const std::string written = cache_text(n);
  handed_back->set_value();
  FileSystem::wait_for_cache_writes();
  EXPECT_TRUE(cache_text(n) == written) << "the file changed after the page was handed back";
  const auto fragment = HtmlTemplate::fragment_from_rendered_cache(written);
  ASSERT_TRUE(fragment.has_value()) << written.substr(0, 80);
  EXPECT_GT(fragment->size(), 1u << 20);
  EXPECT_TRUE(fragment->starts_with("<p "));
  EXPECT_TRUE(contains(*fragment, ">Paragraph 0 with <em>some</em> words in it.</p>\n"));
  EXPECT_TRUE(contains(page, *fragment));
  EXPECT_EQ(n->is_rendered_cache_old(), false);
  EXPECT_EQ(FileOperations::modification_time_ns(cache),
            FileOperations::modification_time_ns(dir + "/Long.md"));
}

TEST_F(NodePagesTest, CacheWritesWaitAMomentAndOnlyAFilesLastTextLands) {
  // Two texts for one file within the moment: a task queued between them runs before either
  // lands (the writes wait for their moment), and only the second is ever written. Waiting for the
  // cache writes writes what waits at once.
  const std::string path = dir + "/cache/Waiting.html";
  FileSystem::replace_cache_file_later(path, "first");
  auto seen = std::make_shared<std::optional<bool>>();
  FileSystem::queue_cache_task_for_testing([path, seen] { *seen = fs::exists(path); });
  FileSystem::replace_cache_file_later(path, "second");
  FileSystem::wait_for_cache_writes();
  EXPECT_EQ(*seen, std::optional<bool>(false));
  EXPECT_EQ(t::read_file(path), "second");

  // A long page's write in order writes what waits before it, never after.
  FileSystem::replace_cache_file_later(path, "waiting");
  const std::string_view pieces[] = {"long ", "page"};
  EXPECT_TRUE(FileSystem::replace_cache_file_in_order(path, pieces));
  EXPECT_EQ(t::read_file(path), "long page");
  FileSystem::wait_for_cache_writes();
  EXPECT_EQ(t::read_file(path), "long page");
}

TEST_F(NodePagesTest, AnAliasShowsItsTargetsText) {
  auto target = note(root, "Target", "the *target* text");
  auto alias = target->create_alias(collection(root, "Links"));
  const std::string page = built_page(alias);
  EXPECT_TRUE(contains(page, "the <em>target</em> text")) << page;
  EXPECT_TRUE(contains(page, "data-object-url=\"" + alias->object_id_string() + "\""));
  EXPECT_EQ(NodePages::base_path(alias), dir + "/Links");
  EXPECT_TRUE(alias->is_rendered_cache_exists());
}

TEST_F(NodePagesTest, ABrokenAliasShowsTheAlertEvenWhenItsPageWasCached) {
  auto target = note(root, "R&D <b>", "text that goes away");
  auto alias = target->create_alias(collection(root, "Links"));
  // Shown once while the target is there: its fragment is cached.
  ASSERT_TRUE(contains(built_page(alias), "text that goes away"));
  ASSERT_TRUE(alias->is_rendered_cache_exists());

  // Another program removes the target; the alias's link leads nowhere.
  ASSERT_EQ(::unlink((dir + "/R&D <b>.md").c_str()), 0);
  const std::string page = built_page(alias);
  EXPECT_TRUE(contains(page, "<div class=\"alert alert-danger\" role=\"alert\">")) << page;
  EXPECT_TRUE(contains(page,
                       "The file <em>R&amp;D &lt;b&gt;</em> no longer points to a valid file and "
                       "is unreadable"))
      << page;
  EXPECT_FALSE(contains(page, "text that goes away"));
  EXPECT_FALSE(contains(page, "<b>"));
  // The alert is what the cache holds now.
  EXPECT_TRUE(contains(cache_text(alias), "no longer points to a valid file"));
}

TEST_F(NodePagesTest, AFolderPageListsItsNotesAndSubFoldersWithEscapedNames) {
  auto folder = collection(root, "Projects");
  auto sub = collection(folder, "R&D <b>bold");
  note(folder, "Tom & \"Jerry\" <i>", "a *note*");
  note(folder, "Plain", "plain text");

  const std::string page = NodePages::build_folder_page(folder);
  EXPECT_TRUE(contains(page, "<body class=\"multi_note \"")) << page;
  // Names are text: no element comes from them.
  const auto document = platform::html::parse_document(page);
  EXPECT_TRUE(document->select("b").empty()) << page;
  EXPECT_TRUE(document->select("i").empty());
  // The sub-folder's tile, in the caption and the icon's alternative text.
  EXPECT_TRUE(contains(page, "<figcaption>R&amp;D &lt;b&gt;bold</figcaption>")) << page;
  const auto icon = document->select_first("figure img");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->attribute("alt"), "R&D <b>bold");
  EXPECT_TRUE(contains(page, "href=\"" + sub->object_id_string() + "?cmd=show\""));
  // The notes' titles and fragments, in sidebar order: the folder, then the notes as made.
  const auto children = folder->children();
  ASSERT_EQ(children.size(), 3u);
  const size_t tile = page.find("folder_note");
  const size_t tom = page.find(">Tom &amp; \"Jerry\" &lt;i&gt;</a>");
  const size_t plain = page.find(">Plain</a>");
  ASSERT_NE(tile, std::string::npos);
  ASSERT_NE(tom, std::string::npos) << page;
  ASSERT_NE(plain, std::string::npos);
  EXPECT_LT(tile, tom);
  EXPECT_LT(tom, plain);
  EXPECT_TRUE(contains(page, "a <em>note</em>"));
  // Two rows: the third item stands alone on the left of the second, its right column hidden.
  EXPECT_TRUE(contains(page, "right_container hidden-xs-up"));
  // Relative references of the page are read against the folder itself.
  EXPECT_EQ(NodePages::base_path(children), dir + "/Projects");

  // An empty folder gives an empty multi-note page.
  const std::string empty = NodePages::build_folder_page(sub);
  EXPECT_TRUE(contains(empty, "<body class=\"multi_note \""));
  EXPECT_FALSE(contains(empty, "note_title"));
}

TEST_F(NodePagesTest, AFolderAsTheItemIsOneTile) {
  auto folder = collection(root, "Solo");
  const std::string page = built_page(folder);
  EXPECT_TRUE(contains(page, "<div class=\"single_note folder_note\" data-object-url=\"" +
                                 folder->object_id_string() + "\">"))
      << page;
  EXPECT_TRUE(contains(page, "<figcaption>Solo</figcaption>"));
  EXPECT_EQ(NodePages::base_path(folder), dir);
}

TEST_F(NodePagesTest, MarkdownTextTouchesNoCache) {
  const std::string cache = *source->cache_folder();
  const std::string page = HtmlTemplate::build_html(std::string("---\ntitle: t\n---\n*live*\n"));
  EXPECT_TRUE(contains(page, "<em>live</em>"));
  EXPECT_TRUE(contains(page, "<div class=\"single_note markdown_note\" data-object-url=\"\">"));
  EXPECT_TRUE(FileOperations::list_folder(cache)->empty());
}

TEST_F(NodePagesTest, ChangedMathSettingsDropTheCacheOnRefreshHtmlViews) {
  auto n = note(root, "Math", "$x$");
  const std::string before = built_page(n);
  ASSERT_TRUE(n->is_rendered_cache_exists());

  // Announced without a change of the settings the fragments depend on: the cache stays.
  App::notification_center().post("RefreshHtmlViews");
  EXPECT_TRUE(n->is_rendered_cache_exists());

  rendering_testing::set_mathjax(true);
  App::notification_center().post("RefreshHtmlViews");
  EXPECT_FALSE(n->is_rendered_cache_exists());
  // Rendered under the new rules, and cached again although the cache folders went.
  const std::string after = built_page(n);
  EXPECT_NE(after, before);
  EXPECT_TRUE(contains(after, "\\(x\\)")) << after;
  EXPECT_TRUE(n->is_rendered_cache_exists());
  EXPECT_TRUE(contains(cache_text(n), "\\(x\\)"));
}

TEST_F(NodePagesTest, APageRebuiltBeforeTheCacheIsDroppedShowsTheNewMathSetting) {
  auto n = note(root, "Math", "$x$");
  ASSERT_FALSE(contains(built_page(n), "\\(x\\)"));
  ASSERT_TRUE(n->is_rendered_cache_exists());
  // The setting changes; a page is built before "RefreshHtmlViews" has dropped the cache files
  // (a view's observer that runs first): the cached fragment is not the page's.
  rendering_testing::set_mathjax(true);
  EXPECT_TRUE(contains(built_page(n), "\\(x\\)"));
  // Nor is a fragment made under the new settings served once they change back.
  rendering_testing::set_mathjax(false);
  EXPECT_FALSE(contains(built_page(n), "\\(x\\)"));
}

TEST_F(NodePagesTest, ANoteThatIsNotUtf8IsShownAsBrowsersShowItUnderANotice) {
  struct Case {
    std::string file_name;
    std::string bytes;
    std::string shown;  // what the page shows of the text
  };
  const Case cases[] = {
      {"Latin.md", "caf\xe9 cr\xe8me\n", "caf\xEF\xBF\xBD cr\xEF\xBF\xBDme"},  // another encoding
      {"Script.js", "var s = '\xff\xfe';\n", "\xEF\xBF\xBD\xEF\xBF\xBD"},      // code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file_name);
    auto n = note_file(root, c.file_name, c.bytes);
    const std::string page = built_page(n);
    EXPECT_TRUE(contains(page, "is not UTF-8 text: it is shown read-only")) << page;
    EXPECT_TRUE(contains(page, "alert-danger"));
    EXPECT_TRUE(contains(page, c.shown)) << page;
    EXPECT_FALSE(contains(page, "not supported"));
    EXPECT_FALSE(n->is_content_editable());
    // Nothing writes over it, not even a save of the text shown.
    EXPECT_FALSE(n->set_content(n->content()));
    EXPECT_EQ(t::read_file(dir + "/" + c.file_name), c.bytes);

    // Once it holds text, the page shows the text.
    make_older(*n->rendered_cache_filename());
    make_file(dir + "/" + c.file_name, "now text\n");
    RenderOptions options = RenderOptions::defaults();
    const std::string fixed = built_page(n, options);
    EXPECT_TRUE(contains(fixed, "now text"));
    EXPECT_FALSE(contains(fixed, "not UTF-8"));
  }
}

// The page of a note whose bytes are not UTF-8 shows what markdown-it makes in node of the file's
// text as node reads it (the Markdown fixtures' case made by make_fixtures.js).
TEST_F(NodePagesTest, ThePageOfANoteThatIsNotUtf8MatchesMarkdownItInNode) {
  const std::string fixtures =
      radodora::testing::source_dir() + "/tests/common/vezodazi_zazivu/helpers/fixtures/markdown";
  const pf::Value cases = pf::Json::parse(t::read_file(fixtures + "/cases.json"));
  const pf::Value expected = pf::Json::parse(t::read_file(fixtures + "/expected.json"));
  std::string hex;
  for (const auto& c : cases.as_array())
    if (c["name"] == pf::Value("bytes_that_are_not_utf8")) hex = c["text_hex"].as_string();
  ASSERT_FALSE(hex.empty());
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  auto n = note_file(root, "Broken.md", bytes);
  const std::string page = built_page(n);
  const std::string fragment = expected["bytes_that_are_not_utf8"].as_string();
  ASSERT_FALSE(fragment.empty());
  EXPECT_TRUE(contains(page, fragment)) << page;
  EXPECT_EQ(t::read_file(dir + "/Broken.md"), bytes);
}

TEST_F(NodePagesTest, ANoteThatCannotBeReadIsNotSupportedAndNotCached) {
  auto n = note(root, "Locked", "secret text");
  const std::string path = dir + "/Locked.md";
  // What stands in the way of reading: no permission (which binds only other users than the
  // superuser), or something that is not a file at the note's place.
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const std::string page = built_page(n);
    EXPECT_TRUE(contains(page, "could not be read as text and is not supported")) << page;
    EXPECT_FALSE(n->is_rendered_cache_exists()) << "access may come back without a change";
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_TRUE(contains(built_page(n), "secret text"));
  }
  ASSERT_EQ(::rename(path.c_str(), (dir + "/aside").c_str()), 0);
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  const std::string page = built_page(n);
  EXPECT_TRUE(contains(page, "could not be read as text and is not supported")) << page;
  EXPECT_FALSE(contains(page, "secret text"));
  EXPECT_FALSE(n->is_rendered_cache_exists());
  ASSERT_EQ(::rmdir(path.c_str()), 0);
  ASSERT_EQ(::rename((dir + "/aside").c_str(), path.c_str()), 0);
  EXPECT_TRUE(contains(built_page(n), "secret text"));
  EXPECT_TRUE(n->is_rendered_cache_exists());
}

TEST_F(NodePagesTest, ImageAndCodeNotesUseTheirBlocks) {
  auto image = note_file(root, "Pic.png", "\x89PNG\r\n\x1a\n");
  const std::string image_page = built_page(image);
  EXPECT_TRUE(contains(image_page, "single_note image_note ")) << image_page;
  EXPECT_TRUE(contains(image_page, "alt=\"Pic\""));
  EXPECT_TRUE(contains(image_page, "Pic.png"));

  auto code = note_file(root, "main.js", "if (a < b && c > d) {}\n");
  const std::string code_page = built_page(code);
  EXPECT_TRUE(contains(code_page, "single_note code_note ")) << code_page;
  EXPECT_TRUE(contains(code_page, "<code class=\"language-javascript\">"));
  EXPECT_TRUE(contains(code_page, "if (a &lt; b &amp;&amp; c &gt; d) {}"));

  // An extension the page has no road for.
  auto other = note_file(root, "Notes.text", "plain");
  EXPECT_TRUE(contains(built_page(other), "Not Supported Yet"));
}

TEST_F(NodePagesTest, WithoutAPackageThePageIsBuiltAndNothingIsCached) {
  delegate_.package.reset();
  auto other = add_source("Other");
  auto n = note(other->root_collection(), "Loose", "no *cache*");
  EXPECT_FALSE(n->rendered_cache_filename());
  EXPECT_TRUE(contains(built_page(n), "no <em>cache</em>"));
  EXPECT_FALSE(n->is_rendered_cache_exists());
  NodePages::drop_rendered_caches();  // nothing to drop
}

TEST_F(NodePagesTest, SpecialNotesCarryTheirTypeInTheirClass) {
  for (const std::string type : {"spark_file", "open_file"}) {
    auto n = Note::create_item(pf::Dictionary{{"name", pf::Value("Special " + type)},
                                              {"parent", pf::Value(root)},
                                              {"special_type", pf::Value(type)}});
    EXPECT_TRUE(contains(built_page(n), "class=\"single_note markdown_note " + type + "\""))
        << type;
  }
}

TEST_F(NodePagesTest, NullNodesAreNothing) {
  EXPECT_EQ(NodePages::item(nullptr), nullptr);
  EXPECT_FALSE(NodePages::base_path(Concerns::NodePtr()));
  EXPECT_FALSE(NodePages::base_path(std::vector<Concerns::NodePtr>{}));
  const std::string page = built_page(Concerns::NodePtr());
  EXPECT_TRUE(contains(page, "<div class=\"single_note \" data-object-url=\"\">"));
}

}  // namespace
