#pragma once
// Object IDs. A saved object's ID is permanent: its URI string
// "x-coredata://<store UUID>/<entity>/p<row id>" stays valid across launches. An object inserted
// and not yet saved has a provisional ID ("x-coredata:///<entity>/t<tag>"), which becomes
// permanent in place when the save that writes its row commits, so every context that holds the
// object sees the change. IDs are interned per store: one ID node per row, compared by identity.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::store {

class EntityDescription;
class ManagedObjectModel;

namespace detail {
struct IdNode {
  std::shared_ptr<const ManagedObjectModel> model;  // keeps `entity` alive
  const EntityDescription* entity = nullptr;
  std::atomic<int64_t> row_id{0};  // 0 while provisional
  uint64_t provisional_tag = 0;
  std::shared_ptr<const std::string> store_uuid;  // set when permanent
  const void* store = nullptr;                    // the coordinator that interned it
};
}  // namespace detail

class ManagedObjectID {
 public:
  ManagedObjectID() = default;
  bool is_null() const { return !node_; }
  bool is_temporary_id() const { return node_ && node_->row_id.load() == 0; }
  const EntityDescription& entity() const { return *node_->entity; }
  const std::string& entity_name() const;
  // The row id, or 0 while provisional.
  int64_t row_id() const { return node_ ? node_->row_id.load() : 0; }
  std::string store_uuid() const;
  std::string uri_representation() const;

  // The same object: the same node, or the same row of the same store.
  friend bool operator==(const ManagedObjectID& a, const ManagedObjectID& b);
  const detail::IdNode* node() const { return node_.get(); }

  explicit ManagedObjectID(std::shared_ptr<detail::IdNode> node) : node_(std::move(node)) {}
  const std::shared_ptr<detail::IdNode>& shared_node() const { return node_; }

 private:
  std::shared_ptr<detail::IdNode> node_;
};

}  // namespace platform::store
