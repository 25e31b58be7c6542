/*
 * Swaps an operation of a class for a wrapper that checks the library version on each call and
 * then runs the former body. The swap happens once, when deprecated() is called, while check()
 * runs later, inside the wrapper. Class-level and instance-level operations go through the same
 * three steps on different tables.
 */
#include "libs/kamuvet/util/Deprecated.h"

#include "platform/foundation/Log.h"

namespace Kamuvet::Deprecated {

namespace {

// Returns the removal text when the call may go on, after logging the warning.
void check(const std::string& name, const std::string& removal) {
  const std::string current = to_s(pf::Value(Kamuvet::version()));
  // Reaching the removal version is enough: with removal "1.5", version "1.5" throws and "1.4"
  // logs.
  if (current >= removal)
    throw DeprecatedError(name + " was deprecated and removed in Kamuvet " + removal);
  pf::Log::nslog(name + " is deprecated -- it will be removed in Kamuvet " + removal);
}

}  // namespace

void deprecated(pf::ClassInfo& owner, const pf::Value& method_name, const pf::Value& version) {
  if (!method_name.is_symbol())
    throw std::invalid_argument("deprecated() requires symbols for its first argument.");
  const std::string name = method_name.as_symbol().name;
  const std::string with = name + "_with_deprecation";
  const std::string without = name + "_without_deprecation";
  const std::string removal = to_s(version);

  if (owner.responds_to(name)) {
    owner.define_singleton_method(
        with,
        [name, removal, without](pf::ClassInfo& cls, const pf::Args& args, const pf::Block& block) {
          check(name, removal);
          return cls.send(without, args, block);
        });
    // The order matters. The former body must get its second name before the plain name is pointed
    // at the wrapper; the other way round, the wrapper would send to itself without end.
    owner.alias_singleton_method(without, name);
    owner.alias_singleton_method(name, with);
  } else if (owner.has_instance_method(name)) {
    owner.define_method(with, [name, removal, without](pf::Object& self, const pf::Args& args,
                                                       const pf::Block& block) {
      check(name, removal);
      return self.send(without, args, block);
    });
    owner.alias_method(without, name);
    owner.alias_method(name, with);
  } else {
    throw std::invalid_argument("Method not found for deprecated() - " + name);
  }
}

}  // namespace Kamuvet::Deprecated
