#include "platform/store/ObjectID.h"

#include <cstdio>

#include "platform/store/Model.h"

namespace platform::store {

const std::string& ManagedObjectID::entity_name() const {
  return node_->entity->name();
}

std::string ManagedObjectID::store_uuid() const {
  // The UUID is set before the row id is published, so it is read only once the row id shows.
  if (!node_ || node_->row_id.load() == 0 || !node_->store_uuid) return {};
  return *node_->store_uuid;
}

std::string ManagedObjectID::uri_representation() const {
  if (!node_) return {};
  // Written into one string: a scan asks for the identity of every node it makes.
  const std::string& entity = node_->entity->name();
  const int64_t row = node_->row_id.load();
  std::string uri;
  if (row > 0 && node_->store_uuid) {
    const std::string digits = std::to_string(row);
    uri.reserve(14 + node_->store_uuid->size() + entity.size() + 2 + digits.size());
    uri.append("x-coredata://").append(*node_->store_uuid).append("/").append(entity);
    uri.append("/p").append(digits);
    return uri;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  char tag[16];
  uint64_t value = node_->provisional_tag;
  for (int i = 15; i >= 0; --i, value >>= 4)
    tag[i] = kHex[value & 0xF];
  uri.reserve(15 + entity.size() + 2 + sizeof tag);
  uri.append("x-coredata:///").append(entity).append("/t").append(tag, sizeof tag);
  return uri;
}

bool operator==(const ManagedObjectID& a, const ManagedObjectID& b) {
  if (a.node_ == b.node_) return true;
  if (!a.node_ || !b.node_) return false;
  const int64_t ra = a.node_->row_id.load(), rb = b.node_->row_id.load();
  if (ra == 0 || rb == 0 || ra != rb) return false;
  if (!a.node_->store_uuid || !b.node_->store_uuid) return false;
  return *a.node_->store_uuid == *b.node_->store_uuid &&
         a.node_->entity->name() == b.node_->entity->name();
}

}  // namespace platform::store
