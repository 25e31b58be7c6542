/*
 * Looks up a message name in an object's class table and sends it under the table name that was
 * found. `resolve_message` does the lookup for both `answers` and `perform`, so the two agree on
 * what a name designates.
 */
#include "platform/appkit/Messaging.h"

#include <cctype>

namespace platform::appkit {

pf::ClassInfo& PlatformObject::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSObject");
  return c;
}

bool is_platform_object(const pf::Object& object) {
  return object.is_kind_of(PlatformObject::klass());
}

std::string setter_message(std::string_view name) {
  std::string out = "set";
  if (!name.empty()) {
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    out.append(name.substr(1));
  }
  // The test keeps a name that already ends in a colon from getting a second one: "title:" gives
  // "setTitle:". An empty name gives "set:".
  if (out.back() != ':') out += ':';
  return out;
}

std::optional<std::string> resolve_message(const pf::Object& object, std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (object.responds_to(name)) return std::string(name);
  std::string with_colon = std::string(name) + ":";
  if (object.responds_to(with_colon)) return with_colon;
  if (!is_platform_object(object)) return std::nullopt;

  // For "title=:" the colon goes first, then the "=", and "setTitle:" is looked up. The size tests
  // keep a bare "=" or "?" from being renamed.
  std::string_view base = name;
  if (base.back() == ':') base.remove_suffix(1);
  if (base.size() > 1 && base.back() == '=') {
    std::string setter = setter_message(base.substr(0, base.size() - 1));
    if (object.responds_to(setter)) return setter;
  } else if (base.size() > 1 && base.back() == '?') {
    std::string query = "is";
    query += static_cast<char>(std::toupper(static_cast<unsigned char>(base[0])));
    query.append(base.substr(1, base.size() - 2));
    if (object.responds_to(query)) return query;
  }
  return std::nullopt;
}

bool answers(const pf::Object& object, std::string_view name) {
  return resolve_message(object, name).has_value();
}

pf::Value perform(pf::Object& object, std::string_view name, const pf::Args& args,
                  const pf::Block& block) {
  if (auto resolved = resolve_message(object, name)) return object.send(*resolved, args, block);
  return object.send(name, args, block);
}

}  // namespace platform::appkit
