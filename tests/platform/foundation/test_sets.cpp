/*
 * Checks what counts as a duplicate in index sets, sets and ordered sets, and in which order the
 * members come back. Inputs repeat values on purpose, so the counts show which of them were
 * merged.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Sets.h"

namespace pf = platform::foundation;

TEST(IndexSets, IndexesOnceInAscendingOrder) {
  pf::MutableIndexSet set;
  for (uint64_t i : {5u, 1u, 3u, 1u, 2u})
    set.add_index(i);
  EXPECT_EQ(set.count(), 4u);
  EXPECT_EQ(std::vector<uint64_t>(set.indexes().begin(), set.indexes().end()),
            (std::vector<uint64_t>{1, 2, 3, 5}));
  std::vector<uint64_t> seen;
  set.enumerate_indexes([&](uint64_t i, bool& stop) {
    seen.push_back(i);
    // The flag is set after the push, so the index that stops the walk is still seen: 1 and 2 are
    // recorded, 3 and 5 are not.
    stop = i == 2;
  });
  EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2}));
  EXPECT_TRUE(set.object_class().is_subclass_of(pf::IndexSet::klass()));
  EXPECT_EQ(set.object_class().name(), "NSMutableIndexSet");
  EXPECT_NE(set.description().find("indexes: (1-3 5)"), std::string::npos) << set.description();
}

TEST(Sets, EachValueOnceByValueEquality) {
  // Nine values give five members: the number 1, the text, the symbol, one list and nil, which is
  // a member like the others.
  const pf::Array values{
      1,           "a",        1.0, pf::Value::symbol("a"), "a", pf::Array{1, 2}, pf::Array{1.0, 2},
      pf::Value(), pf::Value()};
  auto set = pf::Set::set_with_array(values);
  // 1 and 1.0 are one member, the text "a" and the symbol a are two, the lists one.
  EXPECT_EQ(set->count(), 5u);
  EXPECT_TRUE(set->contains(1.0));
  EXPECT_TRUE(set->contains(pf::Value::symbol("a")));
  EXPECT_FALSE(set->contains(2));
  EXPECT_EQ(set->object_class().name(), "NSSet");

  auto ordered = pf::OrderedSet::ordered_set_with_array({3, 1, 3, 2, 1});
  EXPECT_EQ(ordered->array(), (pf::Array{3, 1, 2}));
  EXPECT_EQ(ordered->index_of_object(2), 2);
  // A missing object answers -1, so the result has to be checked before it is used as a position.
  EXPECT_EQ(ordered->index_of_object(7), -1);
  EXPECT_EQ(ordered->description(), "{(3, 1, 2)}");
}

TEST(Sets, DictionariesAreOneMemberWhateverTheOrderOfTheirKeys) {
  pf::Dictionary ab{{"a", 1}, {"b", 2}}, ba{{"b", 2}, {"a", 1}};
  auto set = pf::Set::set_with_array({ab, ba});
  EXPECT_EQ(set->count(), 1u);
}
