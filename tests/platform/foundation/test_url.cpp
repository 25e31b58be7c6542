/*
 * Resolves a table of references against one base URL and compares the absolute strings, with an
 * empty result expected for references that hold a space or a tab.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Url.h"

namespace pf = platform::foundation;

TEST(Url, ResolvesReferencesAgainstABase) {
  auto base = pf::Url::from_string("http://example.com/blog/post/index.html?q=1#frag");
  ASSERT_TRUE(base);
  // The base folder is /blog/post/, so two "../" reach the root and the further ones in
  // "../../../../a.png" are dropped. An empty reference keeps the base's query but loses its
  // fragment.
  struct Case {
    const char* reference;
    const char* expected;  // nullptr: no URL
  } cases[] = {
      {"a.png", "http://example.com/blog/post/a.png"},
      {"./a.png", "http://example.com/blog/post/a.png"},
      {"../a.png", "http://example.com/blog/a.png"},
      {"../../../../a.png", "http://example.com/a.png"},
      {"/a.png", "http://example.com/a.png"},
      {"//cdn.example.com/a.png", "http://cdn.example.com/a.png"},
      {"?x=2", "http://example.com/blog/post/index.html?x=2"},
      {"#top", "http://example.com/blog/post/index.html?q=1#top"},
      {"", "http://example.com/blog/post/index.html?q=1"},
      {"HTTPS://Other.example/A.png", "HTTPS://Other.example/A.png"},  // stands for itself
      {"mailto:me@example.com", "mailto:me@example.com"},
      {"a b.png", nullptr},
      {"a\tb.png", nullptr},
  };
  for (const auto& c : cases) {
    auto resolved = base->resolve(c.reference);
    if (!c.expected) {
      EXPECT_FALSE(resolved) << c.reference;
      continue;
    }
    // Stops the test here on an empty result, which the next line would otherwise dereference.
    ASSERT_TRUE(resolved) << c.reference;
    EXPECT_EQ(resolved->absolute_string(), c.expected) << c.reference;
  }
}
