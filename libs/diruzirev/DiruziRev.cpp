/*
 * Converts underscore names into platform method names, and tests, prints and calculates with
 * dynamic values. The name conversions from underscores share one splitter, while the text
 * functions rest on `inspect`, which calls itself for nested lists and dictionaries. The
 * arithmetic functions check their operands before use and report a wrong kind through one shared
 * throwing function.
 */
#include "libs/diruzirev/DiruziRev.h"

#include "platform/foundation/Color.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <vector>

namespace DiruziRev {

namespace {

// Cut at every "_"; empty segments at the end are dropped, others kept.
std::vector<std::string> segments(std::string_view name) {
  // `_a__b_` gives an empty segment, `a`, another empty one and `b`. An empty name, or one made
  // only of underscores, gives no segments at all.
  std::vector<std::string> out;
  std::string current;
  for (char c : name) {
    if (c == '_') {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  out.push_back(current);
  while (!out.empty() && out.back().empty())
    out.pop_back();
  return out;
}

// Lowers the letters after the first, so `URL` becomes `Url`. The casts to unsigned char are
// needed because toupper and tolower are undefined for most negative values.
std::string capitalise(const std::string& segment) {
  std::string out = segment;
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(out[i]))
                                      : std::tolower(static_cast<unsigned char>(out[i])));
  return out;
}

}  // namespace

std::string platform_method_name(std::string_view name) {
  std::string out;
  // A flag is used rather than a test for empty output because a leading underscore yields an
  // empty first segment: in `_foo`, `foo` counts as a later segment and the result is `Foo`.
  bool collected = false;
  for (const std::string& p : segments(name)) {
    out += collected ? capitalise(p) : p;
    collected = true;
  }
  return out;
}

std::string camel_case(std::string_view name) {
  std::string out;
  for (const std::string& p : segments(name))
    out += capitalise(p);
  return out;
}

std::string setter(std::string_view name) {
  std::string out = "set";
  // `at` throws std::out_of_range on an empty name. Only the first character changes, so inner
  // capitals survive: `backgroundColor` gives `setBackgroundColor:`.
  out += static_cast<char>(std::toupper(static_cast<unsigned char>(name.at(0))));
  out.append(name.substr(1));
  if (out.back() != ':') out += ':';
  return out;
}

pf::ClassInfo& appearance_class() {
  // Nameless in spirit: no code names it, and nothing is ever made of it.
  static pf::ClassInfo& c = pf::ClassRegistry::define("DiruziRev::<appearance>");
  return c;
}

pf::ClassInfo& base_view_class() {
  return ak::View::klass();
}

pf::ClassInfo& default_view_class() {
  return ak::View::klass();
}

pf::ClassInfo& color_class() {
  return pf::ColorObject::klass();
}

double no_intrinsic_metric() {
  return ak::kNoIntrinsicMetric;
}

bool is_sym(const pf::Value& v, std::string_view name) {
  return v.is_symbol() && v.as_symbol().name == name;
}

std::string inspect(const pf::Value& v) {
  switch (v.kind()) {
    case pf::Value::Kind::Float: {
      double d = v.as_float();
      // NaN and the infinities are handled before to_chars, whose `nan` and `inf` hold neither a
      // point nor an `e` and would get `.0` appended below.
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
      // The shortest text that reads back as the same number, with a decimal point whatever
      // the process's locale.
      char buf[64];
      auto written = std::to_chars(buf, buf + sizeof buf, d);
      std::string s(buf, written.ptr);
      // 1.0 is written as `1` and needs the suffix to read as floating-point; `1e+100` already
      // does.
      if (s.find_first_of(".e") == std::string::npos) s += ".0";
      return s;
    }
    case pf::Value::Kind::String: {
      std::string out = "\"";
      for (char c : v.as_string()) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
      }
      return out + "\"";
    }
    case pf::Value::Kind::Array: {
      std::string out = "[";
      bool first = true;
      for (const pf::Value& e : v.as_array()) {
        if (!first) out += ", ";
        first = false;
        out += inspect(e);
      }
      return out + "]";
    }
    case pf::Value::Kind::Dictionary: {
      std::string out = "{";
      bool first = true;
      for (const auto& [k, e] : v.as_dictionary()) {
        if (!first) out += ", ";
        first = false;
        out += k + ": " + inspect(e);
      }
      return out + "}";
    }
    default:
      return v.inspect();
  }
}

std::string to_s(const pf::Value& v) {
  // Only an outermost text loses its quotes: a list goes through `inspect`, so texts inside it
  // keep theirs.
  if (auto t = v.text()) return *t;
  return inspect(v);
}

namespace {
[[noreturn]] void not_a_number(const pf::Value& v, const char* op) {
  throw pf::ValueTypeError(inspect(v) + " can't be coerced into a number (" + op + ")");
}
}  // namespace

// The left operand is checked first, so it is the one named when both are wrong. 2 + 3 stays the
// integer 5, while 2 + 0.5 gives the float 2.5.
pf::Value add(const pf::Value& a, const pf::Value& b) {
  if (!a.is_number()) not_a_number(a, "+");
  if (!b.is_number()) not_a_number(b, "+");
  if (a.is_integer() && b.is_integer()) return pf::Value(a.as_integer() + b.as_integer());
  return pf::Value(a.as_number() + b.as_number());
}

pf::Value multiply(const pf::Value& a, const pf::Value& b) {
  if (!a.is_number()) not_a_number(a, "*");
  if (!b.is_number()) not_a_number(b, "*");
  if (a.is_integer() && b.is_integer()) return pf::Value(a.as_integer() * b.as_integer());
  return pf::Value(a.as_number() * b.as_number());
}

pf::Value negate(const pf::Value& a) {
  if (!a.is_number()) not_a_number(a, "-@");
  if (a.is_integer()) return pf::Value(-a.as_integer());
  return pf::Value(-a.as_float());
}

double to_float(const pf::Value& v) {
  if (!v.is_number()) not_a_number(v, "to_f");
  return v.as_number();
}

}  // namespace DiruziRev
