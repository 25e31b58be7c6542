/*
 * Loads a compiled model from the URL its configuration gives and keeps it in one slot behind a
 * mutex. `current` fills the slot when it is empty, `set_current` replaces what it holds, and
 * `is_invalid` looks without loading. `log` takes the model from `current` and counts the objects
 * of its entities through the library's entry operation.
 */
#include "libs/zoq/zoq/Model.h"

#include <cstdio>
#include <stdexcept>

#include "libs/zoq/Zoq.h"
#include "libs/zoq/zoq/Query.h"
#include "platform/foundation/Log.h"

namespace ZOQ {

// The default configuration is read once, here; installing another default later does not change
// the one this manager uses.
ZOQModelManager::ZOQModelManager(ModelManagerOptions options)
    : config_(options.config ? std::move(options.config) : ZOQConfig::default_config()) {}

std::shared_ptr<const ps::ManagedObjectModel> ZOQModelManager::current() {
  std::lock_guard lock(mutex_);
  if (!current_) current_ = load_model();
  return current_;
}

void ZOQModelManager::set_current(std::shared_ptr<const ps::ManagedObjectModel> model) {
  std::lock_guard lock(mutex_);
  // Setting nothing empties the slot, so the next `current` loads from the configuration again.
  current_ = std::move(model);
}

bool ZOQModelManager::is_invalid() const {
  std::lock_guard lock(mutex_);
  return !current_ && !config_->model_url();
}

// Runs while `current` holds `mutex_`, which is not recursive: calling `current`, `set_current` or
// `is_invalid` from here would deadlock.
std::shared_ptr<const ps::ManagedObjectModel> ZOQModelManager::load_model() {
  const auto url = config_->model_url();
  if (!url)
    throw std::runtime_error("No model file.  Cannot create an NSManagedObjectModel without one.");
  ps::StoreError error;
  auto model = ps::ManagedObjectModel::load(url->path(), &error);
  if (!model) pf::Log::nslog("ZOQ: the model cannot be read: " + error.debug_description());
  return model;
}

std::optional<std::string> ZOQModelManager::log(bool as_string) {
  // Pads without cutting, so a name longer than 25 characters pushes its row's bars to the right.
  auto pad_right = [](std::string s, size_t n) {
    if (s.size() < n) s.append(n - s.size(), ' ');
    return s;
  };
  auto pad_left = [](std::string s, size_t n) {
    if (s.size() < n) s.insert(0, n - s.size(), ' ');
    return s;
  };
  const auto model = current();
  std::string text = "\n\n                MODELS";
  text += "\n  Model                    |     count |";
  const std::string separator = "\n - - - - - - - - - - - - - | - - - - - |";
  text += separator;
  if (model) {
    for (const auto& entity : model->entities()) {
      text += "\n  " + pad_right(entity->name(), 25) + "|";
      // The name is resolved in the shared manager's model, not in `model`; one unknown there ends
      // the report with an exception.
      auto query = std::dynamic_pointer_cast<ZOQTargetedQuery>(zoq(pf::Value(entity->name())));
      text += " " + pad_left(std::to_string(query->count()), 9) + " |";
    }
  }
  text += separator;
  const auto shared = ZOQ::zoq()->models()->current();
  if (shared && !shared->entities().empty()) {
    text += "\n" + std::to_string(shared->entities().size()) + " models";
    text += "\n\nYou can log a model like so: " +
            (model && !model->entities().empty() ? model->entities().front()->name() : "") + ".log";
  }
  if (as_string) return text;
  pf::Log::nslog(text);
  return std::nullopt;
}

}  // namespace ZOQ
