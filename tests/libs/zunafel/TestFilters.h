#pragma once
// Filters made for the tests: each is a class of its own, named by its template argument.

#include <algorithm>
#include <cstdint>

#include "libs/zunafel/pipeline/Filter.h"

namespace zunafel_test {

namespace pf = platform::foundation;
using Zunafel::Pipeline;
using Zunafel::RecordRef;

template <size_t N>
struct Name {
  char text[N];
  constexpr Name(const char (&in)[N]) { std::copy_n(in, N, text); }  // NOLINT
};

inline void append_to(const RecordRef& result, const std::string& key, pf::Value value) {
  pf::Value list = result->get(key);
  if (!list.is_array()) list = pf::Value(pf::Array{});
  list.mutable_array().push_back(std::move(value));
  result->set(key, list);
}

// Notes its name under "trace" and the address of its document under "documents", and returns
// its document.
template <Name N>
class Recorder : public Pipeline::Filter {
 public:
  static constexpr std::string_view kClassName{N.text};
  using Filter::Filter;
  std::string_view class_name() const override { return kClassName; }
  pf::Value call() override {
    append_to(result(), "trace", pf::Value(std::string(kClassName)));
    auto fragment = doc();
    append_to(result(), "documents",
              pf::Value(static_cast<int64_t>(reinterpret_cast<intptr_t>(fragment.get()))));
    return pf::Value(fragment);
  }
};

// Returns its input text with its name appended, without parsing anything.
template <Name N>
class Appender : public Pipeline::Filter {
 public:
  static constexpr std::string_view kClassName{N.text};
  using Filter::Filter;
  std::string_view class_name() const override { return kClassName; }
  pf::Value call() override { return pf::Value(html() + std::string(kClassName)); }
};

inline int64_t address_of(const Zunafel::FragmentRef& f) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(f.get()));
}

}  // namespace zunafel_test
