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
  const int64_t row = node_->row_id.load();
  if (row > 0 && node_->store_uuid)
    return "x-coredata://" + *node_->store_uuid + "/" + node_->entity->name() + "/p" +
           std::to_string(row);
  char tag[32];
  std::snprintf(tag, sizeof tag, "%016llx",
                static_cast<unsigned long long>(node_->provisional_tag));
  return "x-coredata:///" + node_->entity->name() + "/t" + tag;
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
