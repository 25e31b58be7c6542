/*
 * Checks index paths, which grow by making new paths, and URL requests, whose header fields are
 * set, replaced and removed under names that differ only in letter case.
 */
#include <gtest/gtest.h>

#include "platform/foundation/IndexPath.h"
#include "platform/foundation/UrlRequest.h"

namespace pf = platform::foundation;

TEST(IndexPath, IndexesByPositionAndGrowsIntoNewPaths) {
  auto one = pf::IndexPath::index_path_with_index(2);
  auto three = one->by_adding_index(0)->by_adding_index(5);
  // The path that was extended twice still has its single index, so holders of a path never see it
  // grow.
  EXPECT_EQ(one->length(), 1u);
  EXPECT_EQ(three->indexes(), (std::vector<uint64_t>{2, 0, 5}));
  EXPECT_EQ(three->index_at_position(2), 5u);
  EXPECT_EQ(three->index_at_position(3), pf::kIndexNotFound);
  EXPECT_EQ(pf::IndexPath().length(), 0u);
  EXPECT_EQ(three->object_class().name(), "NSIndexPath");
}

TEST(UrlRequest, DefaultsAndHeaderFieldsByNameWithoutLetterCase) {
  auto url = *pf::Url::from_string("https://example.org/a");
  auto request = std::make_shared<pf::MutableUrlRequest>(url);
  EXPECT_EQ(request->http_method(), "GET");
  EXPECT_EQ(request->timeout_interval(), 60.0);
  EXPECT_EQ(request->cache_policy(), pf::UrlRequestCachePolicy::UseProtocolCachePolicy);
  EXPECT_FALSE(request->all_http_header_fields());
  request->set_value_for_http_header_field("text/html", "Accept");
  // The second spelling replaces the first value instead of adding a field, which leaves one
  // entry.
  request->set_value_for_http_header_field("application/json", "accept");
  ASSERT_TRUE(request->all_http_header_fields());
  EXPECT_EQ(request->all_http_header_fields()->size(), 1u);
  EXPECT_EQ(request->value_for_http_header_field("ACCEPT"), "application/json");
  // Setting nullopt removes the field.
  request->set_value_for_http_header_field(std::nullopt, "Accept");
  EXPECT_FALSE(request->value_for_http_header_field("Accept"));
  EXPECT_EQ(request->object_class().name(), "NSMutableURLRequest");
  // Requests for the same URL still have identities of their own.
  EXPECT_NE(pf::UrlRequest(url).identity_number(), pf::UrlRequest(url).identity_number());
}
