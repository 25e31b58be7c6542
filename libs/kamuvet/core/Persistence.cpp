#include "libs/kamuvet/core/Persistence.h"

#include <mutex>

#include "libs/kamuvet/core/App.h"

namespace Kamuvet::Persistence {

namespace {
std::mutex g_mutex;
std::optional<std::string> g_app_key;
}  // namespace

std::optional<std::string> app_key() {
  std::lock_guard lock(g_mutex);
  if (!g_app_key) g_app_key = App::identifier();
  return g_app_key;
}

std::string storage_key(const pf::Value& key) {
  return app_key().value_or("") + "_" + key.to_s();
}

std::shared_ptr<pf::UserDefaults> storage() {
  return pf::UserDefaults::standard();
}

bool set(const pf::Value& key, const pf::Value& value) {
  auto defaults = storage();
  if (value.is_nil())
    defaults->remove_object(storage_key(key));
  else
    defaults->set_object(value, storage_key(key));
  return defaults->synchronize();
}

pf::Value get(const pf::Value& key) {
  return storage()->object_for_key(storage_key(key));
}

bool merge(const pf::Dictionary& values) {
  auto defaults = storage();
  for (const auto& [key, value] : values) {
    if (value.is_nil())
      defaults->remove_object(storage_key(pf::Value(key)));
    else
      defaults->set_object(value, storage_key(pf::Value(key)));
  }
  return defaults->synchronize();
}

pf::Value delete_(const pf::Value& key) {
  auto defaults = storage();
  const std::string stored = storage_key(key);
  pf::Value value = defaults->object_for_key(stored);
  defaults->remove_object(stored);
  defaults->synchronize();
  return value;
}

pf::Dictionary all() {
  pf::Dictionary out;
  const auto prefix = app_key();
  if (!prefix) return out;
  const std::string scoped = *prefix + "_";
  for (const auto& [key, value] : storage()->dictionary_representation()) {
    if (key.compare(0, prefix->size(), *prefix) != 0) continue;
    std::string short_key = key;
    if (auto at = short_key.find(scoped); at != std::string::npos)
      short_key.erase(at, scoped.size());
    out.set(std::move(short_key), value);
  }
  return out;
}

void reset_for_testing() {
  std::lock_guard lock(g_mutex);
  g_app_key.reset();
}

}  // namespace Kamuvet::Persistence
