#pragma once
// Sets: index sets (unsigned indexes in ascending order, "NSIndexSet" and "NSMutableIndexSet" in
// the class registry), sets of values in no promised order ("NSSet") and ordered sets
// ("NSOrderedSet"). Each member is held once; two values are one member when `Value`'s equality
// says so (numbers compare numerically: 1 and 1.0 are one member).

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

class IndexSet : public Object {
 public:
  IndexSet() = default;
  size_t count() const { return indexes_.size(); }
  bool contains_index(uint64_t index) const { return indexes_.count(index) > 0; }
  // The indexes in ascending order.
  const std::set<uint64_t>& indexes() const { return indexes_; }
  // Calls `visit` with each index in ascending order until it sets its stop flag.
  void enumerate_indexes(const std::function<void(uint64_t index, bool& stop)>& visit) const;

  static ClassInfo& klass();
  ClassInfo& object_class() const override { return klass(); }
  std::string description() const override;

 protected:
  std::set<uint64_t> indexes_;
};

class MutableIndexSet : public IndexSet {
 public:
  // Adding an index the set holds changes nothing.
  void add_index(uint64_t index) { indexes_.insert(index); }
  void remove_index(uint64_t index) { indexes_.erase(index); }

  static ClassInfo& klass();
  ClassInfo& object_class() const override { return klass(); }
};

// The members of a set in the order they were first added, each once.
class UniqueValues {
 public:
  // False when an equal value is held already.
  bool add(const Value& value);
  bool contains(const Value& value) const { return index_of(value) >= 0; }
  // The member's position, or -1.
  int64_t index_of(const Value& value) const;
  const Array& values() const { return values_; }

 private:
  Array values_;
  std::unordered_multimap<size_t, size_t> by_hash_;  // hash to position in values_
};

// What sets and ordered sets share: members held once, in the order first added.
class ValueSet : public Object {
 public:
  size_t count() const { return members_.values().size(); }
  bool contains(const Value& value) const { return members_.contains(value); }
  Array::const_iterator begin() const { return members_.values().begin(); }
  Array::const_iterator end() const { return members_.values().end(); }
  // "{(1, \"a\")}"
  std::string description() const override;

 protected:
  void add_all(const Array& values);
  UniqueValues members_;
};

class Set : public ValueSet {
 public:
  // The array's values, a repeated one once.
  static std::shared_ptr<Set> set_with_array(const Array& values);
  // The members in the set's own order, which callers must not rely on.
  const Array& all_objects() const { return members_.values(); }

  static ClassInfo& klass();
  ClassInfo& object_class() const override { return klass(); }
};

class OrderedSet : public ValueSet {
 public:
  // The array's values in order, a repeated one where it first stands.
  static std::shared_ptr<OrderedSet> ordered_set_with_array(const Array& values);
  // The members in order.
  const Array& array() const { return members_.values(); }
  // The member's position, or -1.
  int64_t index_of_object(const Value& value) const { return members_.index_of(value); }

  static ClassInfo& klass();
  ClassInfo& object_class() const override { return klass(); }
};

}  // namespace platform::foundation
