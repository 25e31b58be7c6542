#pragma once
// A layout whose `layout` body and style methods are given by the test. Each instance has a
// class of its own, so that style methods defined by one test never leak into another.

#include <atomic>
#include <functional>
#include <map>
#include <string>

#include "libs/diruzirev/Layout.h"

namespace diruzirev_test {

namespace pf = platform::foundation;

// Over any tree layout class (`Layout` by default: `ScriptLayout`).
template <class Base>
class ScriptOf : public Base {
 public:
  explicit ScriptOf(const pf::Dictionary& options = {}) : Base(options), class_(&fresh_class()) {}

  static std::shared_ptr<ScriptOf> make(const pf::Dictionary& options = {}) {
    return std::make_shared<ScriptOf>(options);
  }

  pf::ClassInfo& object_class() const override { return *class_; }

  // The body of `layout`.
  std::function<void(ScriptOf&)> script;
  // Defines the style method of an id ("" for elements without one).
  void style(const std::string& id, std::function<void(ScriptOf&)> body) {
    styles_[id] = std::move(body);
    class_->define_method(id + "_style", [id](pf::Object& self, const pf::Args&, const pf::Block&) {
      auto& layout = dynamic_cast<ScriptOf&>(self);
      layout.styles_.at(id)(layout);
      return pf::Value();
    });
  }
  int layout_runs = 0;

  using Base::default_root;
  using DiruziRev::TreeLayout::build_view;
  using DiruziRev::TreeLayout::style_and_context;

 protected:
  void layout() override {
    ++layout_runs;
    if (script) script(*this);
  }

 private:
  static pf::ClassInfo& fresh_class() {
    static std::atomic<int> counter{0};
    return pf::ClassRegistry::define(
        "Test::ScriptLayout#" + Base::klass().name() + "#" + std::to_string(++counter),
        &Base::klass());
  }
  pf::ClassInfo* class_;
  std::map<std::string, std::function<void(ScriptOf&)>> styles_;
};

using ScriptLayout = ScriptOf<DiruziRev::Layout>;

inline pf::Value sym(const char* name) {
  return pf::Value::symbol(name);
}

template <class T>
std::shared_ptr<T> as(const pf::Value& v) {
  return v.object_as<T>();
}

}  // namespace diruzirev_test
