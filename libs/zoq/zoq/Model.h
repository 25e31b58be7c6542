#pragma once
// The model manager: loads the compiled model named by its configuration on first use and keeps
// it.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "libs/zoq/zoq/Config.h"
#include "platform/store/Model.h"

namespace ZOQ {

namespace ps = platform::store;

struct ModelManagerOptions {
  std::shared_ptr<ZOQConfig> config;  // the default configuration of the moment when absent
};

class ZOQModelManager : public pf::Object {
 public:
  explicit ZOQModelManager(ModelManagerOptions options = {});

  // The model, loaded on first use. Throws std::runtime_error "No model file.  Cannot create an
  // NSManagedObjectModel without one." when the resource is missing; answers nothing when the
  // resource cannot be read (and tries again next time).
  std::shared_ptr<const ps::ManagedObjectModel> current();
  void set_current(std::shared_ptr<const ps::ManagedObjectModel> model);
  // No model held and no model resource.
  bool is_invalid() const;

  // The entity report: its text with `as_string`, otherwise written to the process log.
  std::optional<std::string> log(bool as_string = false);

  std::string description() const override { return "<ZOQ::ZOQModelManager>"; }

 private:
  std::shared_ptr<const ps::ManagedObjectModel> load_model();

  std::shared_ptr<ZOQConfig> config_;
  mutable std::mutex mutex_;
  std::shared_ptr<const ps::ManagedObjectModel> current_;
};

}  // namespace ZOQ
