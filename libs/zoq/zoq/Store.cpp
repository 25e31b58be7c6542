/*
 * Builds a SQLite-backed coordinator on demand and holds it for later callers. current() runs the
 * chain: check for a model, create the coordinator, make the folder, add the store, queue the
 * notification. The folder has to come before the store, since SQLite creates a database file but
 * not its directories.
 */
#include "libs/zoq/zoq/Store.h"

#include <filesystem>
#include <system_error>

#include "libs/zoq/Zoq.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

namespace ZOQ {

ZOQStoreManager::ZOQStoreManager(StoreManagerOptions options)
    : config_(options.config ? std::move(options.config) : ZOQConfig::default_config()),
      model_manager_(std::move(options.model_manager)) {}

std::shared_ptr<ps::PersistentStoreCoordinator> ZOQStoreManager::current() {
  std::lock_guard lock(mutex_);
  // create_store() calls is_invalid(), which locks mutex_ again on this thread; a mutex that is
  // not recursive would deadlock here.
  if (!current_) current_ = create_store();
  return current_;
}

void ZOQStoreManager::set_current(std::shared_ptr<ps::PersistentStoreCoordinator> coordinator) {
  std::lock_guard lock(mutex_);
  current_ = std::move(coordinator);
}

bool ZOQStoreManager::is_invalid() const {
  std::lock_guard lock(mutex_);
  if (current_) return false;
  // A manager made without a model manager has no way to a model.
  return !model_manager_ || model_manager_->is_invalid();
}

std::shared_ptr<ps::PersistentStoreCoordinator> ZOQStoreManager::create_store() {
  if (is_invalid())
    throw std::runtime_error(
        "No model found.  Can't create a persistent store coordinator without it.");
  return create_local_store();
}

std::shared_ptr<ps::PersistentStoreCoordinator> ZOQStoreManager::create_local_store() {
  auto model = model_manager_->current();
  if (!model)
    throw std::runtime_error(
        "No model found.  Can't create a persistent store coordinator without it.");
  auto coordinator = ps::PersistentStoreCoordinator::create(model);
  ps::StoreError error;
  ps::StoreOptions options;
  options.migrate_automatically = true;
  options.infer_mapping_model = true;
  const std::string path = config_->database_url().path();
  mkdir_p(std::filesystem::path(path).parent_path().string());
  if (!coordinator->add_sqlite_store(path, options, &error)) {
    for (const auto& [key, value] : error.metadata)
      pf::Log::nslog(key + ": " + (value.is_string() ? value.as_string() : value.inspect()));
    // The unqualified name is this namespace's exception, wrapping the store's report; the
    // metadata is logged first because the report is moved away here.
    throw StoreError(std::move(error));
  }
  // Queued, so observers do not run inside this call; the captured pointer keeps the coordinator
  // alive until the post. An observer on the main thread that calls current() too early waits on
  // mutex_ until current_ is set.
  pf::DispatchQueue::main()->async([coordinator] {
    pf::NotificationCenter::default_center().post(STORE_DID_INITIALIZE_NOTIFICATION,
                                                  pf::Value(coordinator));
  });
  return coordinator;
}

void ZOQStoreManager::mkdir_p(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // create_directories answers false for a folder that already exists, so its result is ignored
  // and the error code and the path itself are examined.
  if (ec || !std::filesystem::is_directory(path)) {
    const std::string description = "The folder \"" + path + "\" could not be created: " +
                                    (ec ? ec.message() : std::string("a file is in the way"));
    pf::Log::nslog(description);
    ps::StoreError error =
        ps::StoreError::make(ps::StoreErrorCode::StoreOpenFailed, description, description, path);
    throw StoreError(std::move(error));
  }
}

bool ZOQStoreManager::reset_now() {
  const std::string path = config_->database_url().path();
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::filesystem::remove(path + "-shm", ec);
  ec.clear();
  // This call alone decides the answer; remove gives false without an error when there is no
  // "-wal" file.
  const bool removed = std::filesystem::remove(path + "-wal", ec);
  return removed && !ec;
}

std::shared_ptr<ZOQModelManager> ZOQStoreManager::new_(StoreManagerOptions options) {
  std::lock_guard lock(mutex_);
  // current_ is left as it is, so a coordinator already built keeps its old settings; the new ones
  // count when current() next has to build one.
  config_ = options.config ? std::move(options.config) : ZOQConfig::default_config();
  model_manager_ = options.model_manager ? std::move(options.model_manager) : ZOQ::zoq()->models();
  return model_manager_;
}

}  // namespace ZOQ
