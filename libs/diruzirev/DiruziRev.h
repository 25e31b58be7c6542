#pragma once
// The view-layout library: layouts that build a tree of views from element ids and style
// methods, and a constraint language that turns `constraints` blocks into platform layout
// constraints. `MK` is the same namespace under a short name.
//
// This header holds the module itself: its version, its error classes, the name conversions the
// forwarding of layout calls uses, the platform classes it builds on, and small helpers for
// dynamic values (symbols, the inspected text of a value).

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/appkit/View.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace DiruziRev {

namespace pf = platform::foundation;
namespace ak = platform::appkit;

inline constexpr const char* VERSION = "1.1.1";

// Errors of the library. Each is a type of its own carrying only its message.
#define DIRUZIREV_ERROR(Name)                                                  \
  class Name : public std::runtime_error {                                     \
   public:                                                                     \
    explicit Name(const std::string& message) : std::runtime_error(message) {} \
  }
DIRUZIREV_ERROR(NoContextError);
DIRUZIREV_ERROR(ContextConflictError);
DIRUZIREV_ERROR(InvalidRootError);
DIRUZIREV_ERROR(InvalidDeferredError);
DIRUZIREV_ERROR(ApplyError);
DIRUZIREV_ERROR(NoSuperviewError);
DIRUZIREV_ERROR(NoCommonAncestorError);
DIRUZIREV_ERROR(InvalidRelationshipError);
DIRUZIREV_ERROR(InvalidAttributeError);
DIRUZIREV_ERROR(InvalidPriorityError);
#undef DIRUZIREV_ERROR

// "background_color" -> "backgroundColor": later segments capitalised, the first kept.
std::string platform_method_name(std::string_view name);
// "background_color" -> "BackgroundColor".
std::string camel_case(std::string_view name);
// "frame" -> "setFrame:", "title:" -> "setTitle:". The name must not be empty.
std::string setter(std::string_view name);
// A class of which nothing makes instances (forwarding tests targets against it).
pf::ClassInfo& appearance_class();
// The platform's view class, as the constraint lookups and the default root use it.
pf::ClassInfo& base_view_class();
pf::ClassInfo& default_view_class();
// The platform's colour class: colour objects are its instances.
pf::ClassInfo& color_class();
// The marker of a side without a natural size.
double no_intrinsic_metric();

// A symbol value.
inline pf::Value sym(std::string name) {
  return pf::Value::symbol(std::move(name));
}
bool is_sym(const pf::Value& v, std::string_view name);
// The inspected text of a value in messages: a symbol as ":name", nil as "nil", a whole number
// in decimal, a floating-point number with at least one digit after the point, a text in double
// quotes (quotes and backslashes escaped), a list as "[a, b]".
std::string inspect(const pf::Value& v);
// The text form of a value: a text itself, a symbol its name, anything else its inspected text.
std::string to_s(const pf::Value& v);

// Number arithmetic that keeps integers integers (a float operand gives a float); other kinds
// throw pf::ValueTypeError.
pf::Value add(const pf::Value& a, const pf::Value& b);
pf::Value multiply(const pf::Value& a, const pf::Value& b);
pf::Value negate(const pf::Value& a);
double to_float(const pf::Value& v);

}  // namespace DiruziRev

namespace MK = DiruziRev;
