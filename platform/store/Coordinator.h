#pragma once
// The persistent store coordinator: the model and the one SQLite store file behind it. Adding the
// store opens the file (WAL journal, foreign keys on), creates the tables of a new store, and
// brings an older store up to the model when the model only adds entities, attributes or
// relationships (an additive migration inside one transaction). Every root context opens its own
// connection to the file through the coordinator, so a context on another thread never shares a
// connection with the main one.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/store/IdTable.h"
#include "platform/store/Model.h"
#include "platform/store/ObjectID.h"
#include "platform/store/StoreError.h"

namespace platform::store {

namespace sql {
class Connection;
}

struct StoreOptions {
  // Both must hold for an older store to be migrated; otherwise a store whose tables differ from
  // the model is refused.
  bool migrate_automatically = true;
  bool infer_mapping_model = true;
};

class PersistentStoreCoordinator : public platform::foundation::Object {
 public:
  static std::shared_ptr<PersistentStoreCoordinator> create(
      std::shared_ptr<const ManagedObjectModel> model);
  ~PersistentStoreCoordinator() override;

  const std::shared_ptr<const ManagedObjectModel>& managed_object_model() const { return model_; }

  // Opens (or creates) the store file. False, with the error filled, when the file cannot be
  // opened, is no store, or cannot be brought up to the model; nothing is changed then.
  bool add_sqlite_store(const std::string& path, const StoreOptions& options = {},
                        StoreError* error = nullptr);
  bool has_store() const;
  std::string store_path() const;
  std::string store_uuid() const;

  // The ID that a URI string names in this store, or a null ID: the text must be exactly
  // "x-coredata://<this store's UUID>/<entity of the model>/p<decimal row id>".
  ManagedObjectID managed_object_id_for_uri(std::string_view uri) const;

  // --- For contexts ---
  ManagedObjectID permanent_id(const EntityDescription& entity, int64_t row_id) const;
  ManagedObjectID temporary_id(const EntityDescription& entity) const;
  // This store's ID for the same object, or a null ID for an ID of another store.
  ManagedObjectID canonical(const ManagedObjectID& id) const;
  // Makes the provisional IDs of the objects a save inserted permanent once their rows are
  // committed: each ID (which its object holds meanwhile) with its row id.
  void make_permanent(const std::vector<std::pair<const ManagedObjectID*, int64_t>>& ids) const;
  // A new connection to the store file, for a root context.
  std::shared_ptr<sql::Connection> open_connection(StoreError* error) const;

  // How long a connection waits for another connection's (or program's) write lock before its
  // statement fails: 15 s. Tests shorten it; it holds for connections opened afterwards.
  static constexpr int kBusyTimeoutMilliseconds = 15000;
  static void set_busy_timeout_for_testing(int milliseconds);

  std::string description() const override;

 private:
  explicit PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model);

  std::shared_ptr<const ManagedObjectModel> model_;
  mutable std::mutex mutex_;
  std::string path_;
  std::shared_ptr<const std::string> uuid_;
  // The permanent IDs handed out, per entity (by its index in the model).
  mutable std::vector<detail::IdTable> interned_;
};

// The SQL schema of one entity, shared by the coordinator and the contexts.
namespace schema {
std::string table(const EntityDescription& entity);
const char* column_type(AttributeType type);
// Columns in the order every SELECT of the store lists them: Z_PK, the attributes, the to-one
// relationship columns.
std::string select_list(const EntityDescription& entity, const std::string& alias);
}  // namespace schema

}  // namespace platform::store
