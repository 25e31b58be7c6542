// The store's flat tables against standard maps: the pointer map over long random runs of
// insertions, lookups and removals over a small key space, so that probe chains wrap around the
// table and removals shift entries back across its end; the table of interned IDs over row ids
// that collide on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <random>

#include "platform/store/IdTable.h"
#include "platform/store/PointerMap.h"

namespace {

using platform::store::detail::IdNode;
using platform::store::detail::IdTable;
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

// Row ids that are dense, spaced by powers of two (which share every low bit), negative, zero
// and extreme all stay distinct, findable, and keep their node as the table grows.
TEST(IdTable, AgreesWithAStandardMapOverRowIdsOfEveryShape) {
  std::vector<int64_t> rows;
  for (int64_t r = 1; r <= 3000; ++r)
    rows.push_back(r);
  for (int shift = 4; shift < 63; ++shift)
    for (int64_t k = 1; k <= 40; ++k)
      rows.push_back(static_cast<int64_t>(static_cast<uint64_t>(k) << shift));
  for (int64_t r : {int64_t(0), int64_t(-1), int64_t(-4096), std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max()})
    rows.push_back(r);
  std::shuffle(rows.begin(), rows.end(), std::mt19937(11));

  IdTable table;
  std::map<int64_t, std::shared_ptr<IdNode>> expected;
  for (const int64_t row : rows) {
    if (expected.count(row)) continue;
    bool made = false;
    const auto& node = table.find_or_add(row, [&] {
      made = true;
      auto n = std::make_shared<IdNode>();
      n->row_id = row;
      return n;
    });
    ASSERT_TRUE(made) << row;
    expected.emplace(row, node);
  }
  EXPECT_EQ(table.size(), expected.size());
  for (const auto& [row, node] : expected) {
    const auto* found = table.find(row);
    ASSERT_NE(found, nullptr) << row;
    EXPECT_EQ(found->get(), node.get()) << row;
    // A second ask answers the same node and makes none.
    EXPECT_EQ(table.find_or_add(row, [] { return std::make_shared<IdNode>(); }).get(), node.get());
  }
  EXPECT_EQ(table.find(12345678901), nullptr);
  EXPECT_EQ(table.size(), expected.size());
}

TEST(IdTable, AssignReplacesTheNodeOfARowAndAddsNewRows) {
  IdTable table;
  EXPECT_EQ(table.find(7), nullptr);
  auto first = std::make_shared<IdNode>();
  auto second = std::make_shared<IdNode>();
  table.assign(7, first);
  table.reserve(100);
  EXPECT_EQ(table.find(7)->get(), first.get());
  table.assign(7, second);
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.find(7)->get(), second.get());
  EXPECT_EQ(first.use_count(), 1);  // the table let go of the node it replaced
  table.assign(0, first);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.find(0)->get(), first.get());
}

}  // namespace
