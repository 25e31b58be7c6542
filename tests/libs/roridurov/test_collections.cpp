// Conversions between collections, URLs and texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "libs/roridurov/cocoa/Foundation.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
namespace R = RoridUrov;

using ::testing::StrEq;
using ::testing::ThrowsMessage;

TEST(Collections, IndexSetsAndIndexPathsFromArrays) {
  auto set = R::nsindexset({3, 1, 3});
  EXPECT_EQ(R::to_a(*set), (pf::Array{1, 3}));
  EXPECT_EQ(set->object_class().name(), "NSMutableIndexSet");
  set->add_index(2);
  EXPECT_EQ(R::to_a(*set), (pf::Array{1, 2, 3}));

  auto path = R::nsindexpath({2, 0, 5});
  EXPECT_EQ(path->length(), 3u);
  EXPECT_EQ(R::to_a(*path), (pf::Array{2, 0, 5}));
  const pf::Array pair = R::to_ary(*R::nsindexpath({4, 7}));
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0], 4);
  EXPECT_EQ(pair[1], 7);
  EXPECT_TRUE(R::to_a(pf::IndexPath()).empty());

  EXPECT_THAT([] { R::nsindexpath({}); }, ThrowsMessage<std::runtime_error>(
                                              StrEq("An index path must have at least one index")));
  EXPECT_THAT([] { R::nsindexset({}); }, ThrowsMessage<std::runtime_error>(
                                             StrEq("An index set must have at least one index")));
  EXPECT_THROW(R::nsindexset({1, -2}), std::invalid_argument);
  EXPECT_THROW(R::nsindexpath({"1"}), std::invalid_argument);
}

TEST(Collections, SetsAndOrderedSetsFromAListWithARepeat) {
  const pf::Array list{"b", "a", "b", 1};
  auto set = R::nsset(list);
  pf::Array members = R::to_a(*set);
  EXPECT_EQ(members.size(), 3u);
  for (const pf::Value& v : list)
    EXPECT_NE(std::find(members.begin(), members.end(), v), members.end()) << v.inspect();
  // A set enumerates like any range.
  EXPECT_EQ(
      std::count_if(set->begin(), set->end(), [](const pf::Value& v) { return v.is_string(); }), 2);
  EXPECT_EQ(R::to_a(*R::nsorderedset(list)), (pf::Array{"b", "a", 1}));
}

TEST(Urls, FileUrlsAndRequests) {
  const std::string folder = radodora::testing::fixture_folder("urls");
  std::filesystem::create_directories(folder + "/sub dir");
  const auto base = pf::Url::file_url(folder + "/");
  EXPECT_EQ(R::fileurl("notes/a b.md", base)->absolute_string(),
            "file://" + folder + "/notes/a%20b.md");
  EXPECT_EQ(R::fileurl("sub dir", base)->absolute_string(), "file://" + folder + "/sub%20dir/");
  EXPECT_EQ(R::fileurl("/tmp/x.md", base)->absolute_string(), "file:///tmp/x.md");
  EXPECT_EQ(R::fileurl(folder)->absolute_string(), "file://" + folder + "/");
  EXPECT_FALSE(R::fileurl(""));
  // A relative path without a base: the current folder's.
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(R::fileurl("x.md")->path(), cwd + "/x.md");

  const pf::Url url = *pf::Url::from_string("https://example.org/a");
  auto request = R::nsurlrequest(url);
  EXPECT_EQ(request->url(), url);
  EXPECT_EQ(request->http_method(), "GET");
  auto mutable_request = R::nsmutableurlrequest(url);
  mutable_request->set_http_method("POST");
  EXPECT_EQ(mutable_request->http_method(), "POST");
  EXPECT_NE(request->identity_number(), mutable_request->identity_number());
}

TEST(Urls, EscapesBothWays) {
  EXPECT_EQ(R::escape_url(" "), "%20");
  EXPECT_EQ(R::escape_url("/"), "%2F");
  EXPECT_EQ(R::escape_url("é"), "%C3%A9");
  EXPECT_EQ(R::escape_url("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(R::escape_url("!*'();:@&=+$,/?%#[]"),
            "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
  for (const char* text : {"a b/é", "100% sure?", "", "日本"})
    EXPECT_EQ(R::unescape_url(R::escape_url(text)), text) << text;
  EXPECT_EQ(R::unescape_url("a+b"), "a+b");
  EXPECT_EQ(R::unescape_url("%c3%a9"), "é");
  EXPECT_EQ(R::unescape_url("50%"), "50%");  // a lone sign is kept
  EXPECT_EQ(R::unescape_url("%zz"), "%zz");
  EXPECT_FALSE(R::unescape_url("%FF"));
  EXPECT_FALSE(R::unescape_url("a%C3"));
}

TEST(Texts, AccentsRemoved) {
  EXPECT_EQ(R::remove_accents("Crème Brûlée"), "Creme Brulee");
  EXPECT_EQ(R::remove_accents("Ångström naïve façade"), "Angstrom naive facade");
  EXPECT_EQ(R::remove_accents("plain"), "plain");
  EXPECT_EQ(R::remove_accents("日本 ok"), " ok");
}
