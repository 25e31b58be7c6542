#include "platform/appkit/Bindings.h"

namespace platform::appkit::bind {

namespace {
[[noreturn]] void wrong(std::string_view operation, const pf::Value& v, const char* wanted) {
  throw std::invalid_argument(std::string(operation) + ": expected " + wanted + ", got " +
                              v.inspect());
}
}  // namespace

void expect_args(const pf::Args& args, size_t count, std::string_view operation) {
  if (args.size() != count)
    throw std::invalid_argument("wrong number of arguments for " + std::string(operation) +
                                " (given " + std::to_string(args.size()) + ", expected " +
                                std::to_string(count) + ")");
}

double number(const pf::Value& v, std::string_view operation) {
  if (!v.is_number()) wrong(operation, v, "a number");
  return v.as_number();
}

int64_t integer(const pf::Value& v, std::string_view operation) {
  if (v.is_integer()) return v.as_integer();
  if (v.is_float() && v.as_float() == static_cast<double>(static_cast<int64_t>(v.as_float())))
    return static_cast<int64_t>(v.as_float());
  wrong(operation, v, "an integer");
}

std::string text(const pf::Value& v, std::string_view operation) {
  if (auto t = v.text()) return *t;
  wrong(operation, v, "a text");
}

Rect rect(const pf::Value& v, std::string_view operation) {
  if (auto r = rect_from(v)) return *r;
  wrong(operation, v, "a rectangle");
}

Size size(const pf::Value& v, std::string_view operation) {
  if (auto s = size_from(v)) return *s;
  wrong(operation, v, "a size");
}

Point point(const pf::Value& v, std::string_view operation) {
  if (auto p = point_from(v)) return *p;
  wrong(operation, v, "a point");
}

}  // namespace platform::appkit::bind
