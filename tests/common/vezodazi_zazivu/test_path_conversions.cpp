/*
 * Checks the functions that turn path texts into file URLs and back, and those that take paths and
 * URLs apart: parents, containment, MIME types, queries, anchors and extensions. URL cases pass a
 * literal through url(), which parses it before the function under test sees it, so a literal that
 * does not parse is reported on its own. The only shared state is the fixture home folder, used
 * where the expected result depends on what is on disk.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <fstream>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using namespace Categories;

namespace {
pf::Url url(const char* text) {
  auto u = pf::Url::from_string(text);
  // EXPECT reports a bad literal but goes on, so value_or below supplies a default Url instead of
  // reading an empty optional.
  EXPECT_TRUE(u.has_value()) << text;
  return u.value_or(pf::Url());
}
}  // namespace

TEST(PathConversions, TextsAndFileUrlsConvertBothWays) {
  const std::string path = "/a/b/c.md";
  EXPECT_EQ(to_path(path), path);
  EXPECT_EQ(to_path(to_fileurl(path)), path);
  EXPECT_EQ(to_fileurl(url("file:///a/b/c.md")), url("file:///a/b/c.md"));
  EXPECT_EQ(to_path(url("file:///a/b/my%20note.md")), "/a/b/my note.md");
  // The trailing "/" of a folder URL is dropped from the path; for the root it is the whole path
  // and stays.
  EXPECT_EQ(to_path(url("file:///a/b/sub/")), "/a/b/sub");
  EXPECT_EQ(to_path(url("file:///")), "/");
  // Only the exact scheme "file" is a local file.
  for (const char* other : {"https://x.org/notes/a.md", "data:text/plain,a", "x-app://a/b.md"}) {
    EXPECT_FALSE(to_path(url(other)).has_value()) << other;
    EXPECT_FALSE(to_fileurl(url(other)).has_value()) << other;
  }
  // A folder on disk gets a URL that ends in "/".
  const std::string folder = radodora::testing::fixture_home() + "/Notes";
  // The folder must exist before to_fileurl is called, as the "/" is expected for a folder found
  // on disk.
  QDir().mkpath(QString::fromStdString(folder));
  EXPECT_EQ(to_fileurl(folder).path(), folder + "/");
  EXPECT_EQ(to_path(to_fileurl(folder)), folder);
}

TEST(PathConversions, ParentsAndSameParent) {
  // A trailing "/" makes no empty last name: "/a/b/" has the parent "/a". A bare name has an empty
  // parent here, where Pathname gives ".".
  const struct {
    const char* path;
    const char* parent;
  } cases[] = {{"/a/b/c.md", "/a/b"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", "/"},
               {"c.md", ""},          {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(parent_path(c.path), c.parent) << c.path;
  EXPECT_TRUE(is_same_parent("/a/b/c.md", "/a/b/d.md"));
  EXPECT_FALSE(is_same_parent("/a/b/c.md", "/a/B/d.md"));
  EXPECT_FALSE(is_same_parent("/a/b/c.md", "/a/b/sub/d.md"));
  // The file and the folder URL both have the parent "/a/b"; the final "/" of "sub/" adds no
  // level.
  EXPECT_TRUE(is_same_parent(url("file:///a/b/c.md"), url("file:///a/b/sub/")));
  EXPECT_FALSE(is_same_parent(url("file:///a/b/c.md"), url("file:///a/c/d.md")));
  EXPECT_EQ(parent_url(url("file:///a/b/c.md")).absolute_string(), "file:///a/b/");
}

TEST(PathConversions, InsideComparesComponents) {
  // Whole names are compared, not text prefixes: "/x/Notes2/a.md" begins with "/x/Notes" but is
  // outside it. A folder counts as inside itself.
  const struct {
    const char* path;
    const char* folder;
    bool inside;
  } cases[] = {
      {"/x/Notes/a.md", "/x/Notes", true},
      {"/x/Notes", "/x/Notes", true},
      {"/x/Notes2/a.md", "/x/Notes", false},
      {"/x/Notes2", "/x/Notes", false},
      {"/x/Notes/", "/x/Notes/", true},
      {"/anything", "/", true},
      {"/x", "/x/Notes", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_path_inside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

TEST(PathConversions, MimeTypes) {
  const std::string dir = radodora::testing::fixture_home();
  std::ofstream(dir + "/p.png", std::ios::binary) << "\x89PNG\r\n\x1a\n";
  EXPECT_EQ(mime_type(to_fileurl(dir + "/p.png")), "image/png");
  // For a file URL the name is not enough: with no such file, ".png" still gives the fallback
  // type.
  EXPECT_EQ(mime_type(to_fileurl(dir + "/missing.png")), "application/octet-stream");
  EXPECT_EQ(mime_type(url("https://x.org/a.css")), "text/css");
  EXPECT_EQ(mime_type(url("https://x.org/a")), "application/octet-stream");
  EXPECT_EQ(mime_type(url("https://x.org/a.zzqqx")), "application/octet-stream");
}

TEST(PathConversions, QueryAndAnchor) {
  EXPECT_EQ(query_hash(url("x-app://n/1?cmd=show")), (pf::Dictionary{{"cmd", "show"}}));
  // When a key is repeated, the last value wins.
  EXPECT_EQ(query_hash(url("x-app://n/1?cmd=show&cmd=edit")), (pf::Dictionary{{"cmd", "edit"}}));
  // A key without "=" is kept with a default Value. "%20" is decoded, while "+" stays a plus.
  EXPECT_EQ(query_hash(url("x-app://n/1?flag&a=b%20c+d")),
            (pf::Dictionary{{"flag", pf::Value()}, {"a", "b c+d"}}));
  EXPECT_TRUE(query_hash(url("x-app://n/1")).empty());
  EXPECT_EQ(anchor(url("file:///a.md#top")), "top");
  EXPECT_EQ(anchor(url("file:///a.md#two%20words")), "two words");
  EXPECT_FALSE(anchor(url("file:///a.md")).has_value());
}

TEST(PathConversions, UrlComponents) {
  const UrlComponents full = url_components(url("https://host.org/a%20b/c.md?cmd=show&x#top%201"));
  EXPECT_EQ(full.scheme, "https");
  EXPECT_EQ(full.host, "host.org");
  EXPECT_EQ(full.path, "/a b/c.md");
  EXPECT_EQ(full.percent_encoded_query, "cmd=show&x");
  using Items = std::vector<std::pair<std::string, std::optional<std::string>>>;
  EXPECT_EQ(full.query_items, (Items{{"cmd", "show"}, {"x", std::nullopt}}));
  EXPECT_EQ(full.fragment, "top 1");

  const UrlComponents bare = url_components(url("file:///notes/a.md"));
  EXPECT_EQ(bare.scheme, "file");
  EXPECT_EQ(bare.path, "/notes/a.md");
  // A missing query or fragment is an empty optional, distinct from one that is present with no
  // text.
  EXPECT_FALSE(bare.percent_encoded_query.has_value());
  EXPECT_FALSE(bare.query_items.has_value());
  EXPECT_FALSE(bare.fragment.has_value());
  // An empty query and an empty fragment are there, and empty.
  const UrlComponents empty = url_components(url("x-app://n/1?#"));
  EXPECT_EQ(empty.query_items, Items{});
  EXPECT_EQ(empty.fragment, "");
}

TEST(PathConversions, AppendingAndExtensions) {
  EXPECT_EQ(append(url("file:///a/b"), "c.md").absolute_string(), "file:///a/b/c.md");
  EXPECT_EQ(append(url("file:///a/b/"), "sub", true).absolute_string(), "file:///a/b/sub/");
  EXPECT_EQ(append_extension(url("file:///a/b"), "md").absolute_string(), "file:///a/b.md");
  // Only the last extension counts, given without its dot. A leading dot belongs to the name, so
  // "/x/.hidden" has no extension.
  const struct {
    const char* path;
    const char* extension;
    const char* without;
  } cases[] = {{"/x/a.tar.gz", "gz", "/x/a.tar"},
               {"/x/Theme (custom).css", "css", "/x/Theme (custom)"},
               {"/x/Archive", "", "/x/Archive"},
               {"/x/.hidden", "", "/x/.hidden"}};
  for (const auto& c : cases) {
    EXPECT_EQ(path_extension(c.path), c.extension) << c.path;
    EXPECT_EQ(deleting_path_extension(c.path), c.without) << c.path;
  }
}
