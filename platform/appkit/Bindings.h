#pragma once
// Helpers for filling the operation tables of platform classes: argument checks and
// conversions, and a typed way to define an operation. Classes of this layer use them in their
// registration; views of the application can use them for their own tables.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/appkit/Geometry.h"
#include "platform/foundation/Object.h"

namespace platform::appkit::bind {

namespace pf = platform::foundation;

// std::invalid_argument unless exactly `count` arguments were given.
void expect_args(const pf::Args& args, size_t count, std::string_view operation);

// Argument conversions; each throws std::invalid_argument naming the operation on a wrong kind.
double number(const pf::Value& v, std::string_view operation);
int64_t integer(const pf::Value& v, std::string_view operation);
// A string, or a symbol's name (symbols stand for their names where text is expected).
std::string text(const pf::Value& v, std::string_view operation);
Rect rect(const pf::Value& v, std::string_view operation);
Size size(const pf::Value& v, std::string_view operation);
Point point(const pf::Value& v, std::string_view operation);

// An object of the C++ class T, or null for nil; another kind throws.
template <class T>
std::shared_ptr<T> object(const pf::Value& v, std::string_view operation) {
  if (v.is_nil()) return nullptr;
  if (auto o = v.object_as<T>()) return o;
  throw std::invalid_argument(std::string(operation) + ": unexpected argument " + v.inspect());
}

// Defines `name` on the class table, taking `arity` arguments, run on the C++ object.
template <class T, class F>
void method(pf::ClassInfo& cls, std::string name, size_t arity, F fn) {
  cls.define_method(
      name,
      [name, arity, fn](pf::Object& self, const pf::Args& args, const pf::Block&) -> pf::Value {
        expect_args(args, arity, name);
        T* typed = dynamic_cast<T*>(&self);
        if (!typed) throw pf::NoMethodError(name, self.description());
        return fn(*typed, args);
      });
}

// A reader and its "set…:" setter for a property of one value.
template <class T, class Get, class Set>
void property(pf::ClassInfo& cls, const std::string& name, Get get, Set set) {
  method<T>(cls, name, 0, [get](T& self, const pf::Args&) { return pf::Value(get(self)); });
  method<T>(cls,
            "set" + std::string(1, static_cast<char>(std::toupper(name[0]))) + name.substr(1) + ":",
            1, [set](T& self, const pf::Args& args) {
              set(self, args[0]);
              return pf::Value();
            });
}

// An object as a value (nil for none).
inline pf::Value object_value(const std::shared_ptr<pf::Object>& o) {
  return o ? pf::Value(o) : pf::Value();
}

// The class-level "new" that makes an object with T::make().
template <class T>
void define_new(pf::ClassInfo& cls) {
  cls.define_singleton_method("new", [](pf::ClassInfo&, const pf::Args& args, const pf::Block&) {
    expect_args(args, 0, "new");
    return pf::Value(std::static_pointer_cast<pf::Object>(T::make()));
  });
}

}  // namespace platform::appkit::bind
