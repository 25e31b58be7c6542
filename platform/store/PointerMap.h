#pragma once
// A hash map keyed by non-null pointers, kept in one array: open addressing with linear probing,
// and a removal shifts the entries after it back, so no tombstones build up. The identity map of
// a context and the membership sets of to-many relationships hold many thousands of entries
// after a scan; a node-based table pays an allocation and a cache miss for each of them.
// Iterators and references are invalidated by any insertion or removal.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::store::detail {

// The flat tables of the store are kept at most three quarters full, in a power of two of slots
// (`smallest` at least): the size that holds `count` entries.
inline size_t flat_table_capacity(size_t count, size_t smallest) {
  size_t capacity = smallest;
  while (count * 4 > capacity * 3)
    capacity *= 2;
  return capacity;
}

template <typename Key, typename Value>
class PointerMap {
  static_assert(std::is_pointer_v<Key>, "keys are pointers; nullptr marks a free slot");

 public:
  using Entry = std::pair<Key, Value>;
  using value_type = Entry;

  template <bool Const>
  class Iterator {
   public:
    using Slot = std::conditional_t<Const, const Entry, Entry>;
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = Slot*;
    using reference = Slot&;

    Iterator() = default;
    Iterator(Slot* at, Slot* end) : at_(at), end_(end) { skip_free(); }
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    Iterator& operator++() {
      ++at_;
      skip_free();
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++*this;
      return was;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

   private:
    void skip_free() {
      while (at_ != end_ && at_->first == nullptr)
        ++at_;
    }
    Slot* at_ = nullptr;
    Slot* end_ = nullptr;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  iterator begin() { return {slots_.data(), slots_.data() + slots_.size()}; }
  iterator end() { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }
  const_iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
  const_iterator end() const {
    return {slots_.data() + slots_.size(), slots_.data() + slots_.size()};
  }

  iterator find(Key key) { return at(locate(key)); }
  const_iterator find(Key key) const {
    const size_t i = locate(key);
    const value_type* stop = slots_.data() + slots_.size();
    return {i == npos ? stop : slots_.data() + i, stop};
  }
  bool contains(Key key) const { return locate(key) != npos; }

  // Inserts unless the key is present; answers the entry and whether it was inserted.
  std::pair<iterator, bool> emplace(Key key, Value value) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    size_t i = home(key);
    while (slots_[i].first != nullptr) {
      if (slots_[i].first == key) return {at(i), false};
      i = (i + 1) & mask_;
    }
    slots_[i].first = key;
    slots_[i].second = std::move(value);
    ++size_;
    return {at(i), true};
  }

  size_t erase(Key key) {
    size_t hole = locate(key);
    if (hole == npos) return 0;
    // Entries after the hole that could have sat in it move back, so that every entry stays
    // reachable from its home slot without passing a free one.
    for (size_t j = (hole + 1) & mask_; slots_[j].first != nullptr; j = (j + 1) & mask_) {
      const size_t h = home(slots_[j].first);
      const bool stays = hole <= j ? (hole < h && h <= j) : (hole < h || h <= j);
      if (stays) continue;
      slots_[hole] = std::move(slots_[j]);
      hole = j;
    }
    slots_[hole] = value_type{nullptr, Value{}};
    --size_;
    return 1;
  }

  void clear() {
    std::vector<value_type>().swap(slots_);
    size_ = 0;
    mask_ = 0;
  }

  void reserve(size_t count) {
    const size_t capacity = flat_table_capacity(count, 8);
    if (capacity > slots_.size()) rehash(capacity);
  }

 private:
  static constexpr size_t npos = static_cast<size_t>(-1);

  size_t home(Key key) const {
    // Addresses share their low bits (alignment) and often their high ones: mix them all.
    uint64_t h = reinterpret_cast<uintptr_t>(key);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<size_t>(h) & mask_;
  }

  size_t locate(Key key) const {
    if (size_ == 0 || key == nullptr) return npos;
    for (size_t i = home(key); slots_[i].first != nullptr; i = (i + 1) & mask_)
      if (slots_[i].first == key) return i;
    return npos;
  }

  iterator at(size_t i) {
    value_type* stop = slots_.data() + slots_.size();
    return {i == npos ? stop : slots_.data() + i, stop};
  }

  void grow() { rehash(slots_.empty() ? 8 : slots_.size() * 2); }

  void rehash(size_t capacity) {
    std::vector<value_type> old(capacity);
    old.swap(slots_);
    mask_ = capacity - 1;
    for (auto& slot : old) {
      if (slot.first == nullptr) continue;
      size_t i = home(slot.first);
      while (slots_[i].first != nullptr)
        i = (i + 1) & mask_;
      slots_[i] = std::move(slot);
    }
  }

  std::vector<value_type> slots_;  // a null key marks a free slot
  size_t size_ = 0;
  size_t mask_ = 0;
};

// A set of pointers with the same layout.
template <typename Key>
class PointerSet {
 public:
  size_t size() const { return map_.size(); }
  bool contains(Key key) const { return map_.contains(key); }
  bool insert(Key key) { return map_.emplace(key, true).second; }
  size_t erase(Key key) { return map_.erase(key); }
  void clear() { map_.clear(); }

 private:
  PointerMap<Key, bool> map_;
};

}  // namespace platform::store::detail
