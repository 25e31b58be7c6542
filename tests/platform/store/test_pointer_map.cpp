// The pointer map against a standard map: long random runs of insertions, lookups and removals
// over a small key space, so that probe chains wrap around the table and removals shift entries
// back across its end.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

#include "platform/store/PointerMap.h"

namespace {

using platform::store::detail::PointerMap;
using platform::store::detail::PointerSet;

TEST(PointerMap, AgreesWithAStandardMapOverRandomChanges) {
  std::vector<int> storage(300);
  std::mt19937 random(7);
  for (const size_t keys : {5u, 40u, 300u}) {
    PointerMap<const int*, std::shared_ptr<int>> map;
    std::map<const int*, int> expected;
    for (int step = 0; step < 20000; ++step) {
      const int* key = &storage[random() % keys];
      switch (random() % 3) {
        case 0: {
          const auto [it, inserted] = map.emplace(key, std::make_shared<int>(step));
          EXPECT_EQ(inserted, expected.emplace(key, step).second);
          EXPECT_EQ(it->first, key);
          EXPECT_EQ(*it->second, expected[key]);
          break;
        }
        case 1:
          EXPECT_EQ(map.erase(key), expected.erase(key));
          break;
        default: {
          auto it = map.find(key);
          ASSERT_EQ(it != map.end(), expected.count(key) == 1);
          if (it != map.end()) {
            EXPECT_EQ(*it->second, expected[key]);
          }
        }
      }
      ASSERT_EQ(map.size(), expected.size());
    }
    std::map<const int*, int> seen;
    for (const auto& [key, value] : map)
      seen.emplace(key, *value);
    EXPECT_EQ(seen, expected);
  }
}

TEST(PointerMap, ARemovedEntryReleasesItsValueAndClearEmptiesTheMap) {
  int a = 0, b = 0;
  auto value = std::make_shared<int>(1);
  PointerMap<const int*, std::shared_ptr<int>> map;
  EXPECT_EQ(map.find(&a), map.end());
  EXPECT_EQ(map.erase(&a), 0u);
  map.emplace(&a, value);
  map.emplace(&b, value);
  EXPECT_EQ(value.use_count(), 3);
  map.erase(&a);
  EXPECT_EQ(value.use_count(), 2);
  map.clear();
  EXPECT_EQ(value.use_count(), 1);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.begin(), map.end());
  map.emplace(&a, value);
  EXPECT_TRUE(map.contains(&a));
}

TEST(PointerSet, InsertAnswersWhetherTheKeyIsNew) {
  int a = 0, b = 0;
  PointerSet<const int*> set;
  EXPECT_TRUE(set.insert(&a));
  EXPECT_FALSE(set.insert(&a));
  EXPECT_TRUE(set.insert(&b));
  EXPECT_EQ(set.erase(&a), 1u);
  EXPECT_FALSE(set.contains(&a));
  EXPECT_TRUE(set.contains(&b));
  EXPECT_EQ(set.size(), 1u);
}

}  // namespace
