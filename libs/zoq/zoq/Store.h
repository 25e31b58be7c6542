#pragma once
// The store manager: builds the store coordinator on first use from the model manager's model,
// creates the store file's folder, adds the SQLite store with automatic migration, and announces
// the coordinator on the main queue. It also deletes the store's files on request.

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "libs/zoq/zoq/Config.h"
#include "libs/zoq/zoq/Model.h"
#include "platform/store/Coordinator.h"

namespace ZOQ {

// A failure of the store itself: the message is the store's reason; the whole report (path,
// metadata, sub-errors) comes along.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(ps::StoreError error)
      : std::runtime_error(error.reason.empty() ? error.description : error.reason),
        error_(std::move(error)) {}
  const ps::StoreError& error() const { return error_; }

 private:
  ps::StoreError error_;
};

struct StoreManagerOptions {
  std::shared_ptr<ZOQConfig> config;  // the default configuration when absent
  std::shared_ptr<ZOQModelManager> model_manager;
};

class ZOQStoreManager : public pf::Object {
 public:
  static constexpr const char* STORE_DID_INITIALIZE_NOTIFICATION =
      "com.quillorn.zoq.store.did_initialize";

  explicit ZOQStoreManager(StoreManagerOptions options = {});

  // The coordinator, built on first use; a failure throws (nothing is kept, the next call tries
  // again).
  std::shared_ptr<ps::PersistentStoreCoordinator> current();
  void set_current(std::shared_ptr<ps::PersistentStoreCoordinator> coordinator);
  bool is_invalid() const;
  // Deletes the store file and its "-shm" and "-wal" companions; answers whether the last
  // deletion succeeded. The coordinator stays.
  bool reset_now();
  // Sets the configuration and the model manager again (the default configuration and the
  // facade's model manager when absent); answers the model manager.
  std::shared_ptr<ZOQModelManager> new_(StoreManagerOptions options = {});

  const std::shared_ptr<ZOQConfig>& config() const { return config_; }
  std::string description() const override { return "<ZOQ::ZOQStoreManager>"; }

 private:
  std::shared_ptr<ps::PersistentStoreCoordinator> create_store();
  std::shared_ptr<ps::PersistentStoreCoordinator> create_local_store();
  static void mkdir_p(const std::string& path);

  std::shared_ptr<ZOQConfig> config_;
  std::shared_ptr<ZOQModelManager> model_manager_;
  mutable std::recursive_mutex mutex_;
  std::shared_ptr<ps::PersistentStoreCoordinator> current_;
};

}  // namespace ZOQ
