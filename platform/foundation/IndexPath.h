#pragma once
// Index paths: an immutable list of indexes naming a place in a tree of nested lists
// ("NSIndexPath" in the class registry).

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

namespace platform::foundation {

// What an index path answers for a position past its end.
inline constexpr uint64_t kIndexNotFound =
    static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

class IndexPath : public Object {
 public:
  IndexPath() = default;  // length 0
  explicit IndexPath(std::vector<uint64_t> indexes) : indexes_(std::move(indexes)) {}
  static std::shared_ptr<IndexPath> index_path_with_index(uint64_t index);
  // A new path: this one with the index added at the end.
  std::shared_ptr<IndexPath> by_adding_index(uint64_t index) const;

  size_t length() const { return indexes_.size(); }
  // The index at the position; kIndexNotFound past the end.
  uint64_t index_at_position(size_t position) const;
  const std::vector<uint64_t>& indexes() const { return indexes_; }

  static ClassInfo& klass();
  ClassInfo& object_class() const override { return klass(); }
  std::string description() const override;

  friend bool operator==(const IndexPath& a, const IndexPath& b) {
    return a.indexes_ == b.indexes_;
  }

 private:
  std::vector<uint64_t> indexes_;
};

}  // namespace platform::foundation
