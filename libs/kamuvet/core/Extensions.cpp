#include "libs/kamuvet/core/Extensions.h"

#include <stdexcept>

namespace Kamuvet {

int64_t at(const pf::IndexPath& path, const pf::Value& position) {
  if (!position.is_integer()) throw std::invalid_argument("ArgumentError");
  const int64_t p = position.as_integer();
  if (p < 0) return static_cast<int64_t>(pf::kIndexNotFound);
  return static_cast<int64_t>(path.index_at_position(static_cast<size_t>(p)));
}

const pf::IndexPath& each(const pf::IndexPath& path, const std::function<void(int64_t)>& block) {
  for (size_t i = 0; i < path.length(); ++i)
    block(static_cast<int64_t>(path.index_at_position(i)));
  return path;
}

pf::Value at(const pf::UserDefaults& defaults, const pf::Value& key) {
  return defaults.object_for_key(key.to_s());
}

bool set(pf::UserDefaults& defaults, const pf::Value& key, const pf::Value& value) {
  if (value.is_nil()) {
    defaults.remove_object(key.to_s());
  } else if (!defaults.set_object(value, key.to_s())) {
    return false;
  }
  return defaults.synchronize();
}

std::string to_s(const pf::UrlRequest& request) {
  const auto& headers = request.all_http_header_fields();
  std::string out =
      "#<" + request.object_class().name() + ":" + std::to_string(request.identity_number()) +
      " - url: " + request.url().absolute_string() +
      ",\n    headers: " + (headers ? pf::Value(*headers).inspect() : pf::Value().inspect()) +
      ",\n    cache policy: " + std::to_string(static_cast<int64_t>(request.cache_policy())) +
      ", Pipelining: " + (request.http_should_use_pipelining() ? "true" : "false") +
      ", main doc url: " +
      (request.main_document_url() ? request.main_document_url()->absolute_string()
                                   : std::string()) +
      ",    timeout: " + pf::Value(request.timeout_interval()).to_s() + ", network service type: " +
      std::to_string(static_cast<int64_t>(request.network_service_type())) + " >";
  return out;
}

}  // namespace Kamuvet
