#pragma once
// The ID nodes a coordinator interned for the rows of one entity, found by row id: one array,
// open addressing with linear probing. A save makes thousands of IDs permanent at once and every
// fetched row asks for its ID; a node-based table paid an allocation and a cache miss for each.
// Entries are never removed (an ID stays interned as long as its coordinator lives). Any row id
// may be a key: a slot is free when it holds no node.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/store/ObjectID.h"
#include "platform/store/PointerMap.h"

namespace platform::store::detail {

class IdTable {
 public:
  size_t size() const { return size_; }

  // The node of the row, or null.
  const std::shared_ptr<IdNode>* find(int64_t row) const {
    if (size_ == 0) return nullptr;
    for (size_t i = home(row); slots_[i].node; i = (i + 1) & mask_)
      if (slots_[i].row == row) return &slots_[i].node;
    return nullptr;
  }

  // The node of the row; `make()` makes it when the row has none.
  template <class Make>
  const std::shared_ptr<IdNode>& find_or_add(int64_t row, Make&& make) {
    Slot& slot = place(row);
    if (!slot.node) {
      slot.row = row;
      slot.node = make();
      ++size_;
    }
    return slot.node;
  }

  // Makes `node` the row's node, in place of the one it had.
  void assign(int64_t row, std::shared_ptr<IdNode> node) {
    Slot& slot = place(row);
    if (!slot.node) {
      slot.row = row;
      ++size_;
    }
    slot.node = std::move(node);
  }

  // Room for `count` entries in all, so that adding them does not grow the table step by step.
  void reserve(size_t count) {
    const size_t capacity = flat_table_capacity(count, 16);
    if (capacity > slots_.size()) rehash(capacity);
  }

 private:
  struct Slot {
    int64_t row = 0;
    std::shared_ptr<IdNode> node;  // null: free
  };

  size_t home(int64_t row) const {
    // Fibonacci hashing: rows a fixed stride apart still spread over the whole table.
    return static_cast<size_t>((static_cast<uint64_t>(row) * 0x9E3779B97F4A7C15ULL) >> shift_) &
           mask_;
  }

  // The row's slot, or the free slot where it goes (the table grown first when needed).
  Slot& place(int64_t row) {
    if ((size_ + 1) * 4 > slots_.size() * 3) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    size_t i = home(row);
    while (slots_[i].node && slots_[i].row != row)
      i = (i + 1) & mask_;
    return slots_[i];
  }

  void rehash(size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    mask_ = capacity - 1;
    shift_ = 64;
    for (size_t c = capacity; c > 1; c >>= 1)
      --shift_;
    for (auto& slot : old) {
      if (!slot.node) continue;
      size_t i = home(slot.row);
      while (slots_[i].node)
        i = (i + 1) & mask_;
      slots_[i] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
  size_t mask_ = 0;
  unsigned shift_ = 64;
};

}  // namespace platform::store::detail
