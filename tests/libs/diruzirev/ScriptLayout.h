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

class ScriptLayout : public DiruziRev::Layout {
 public:
  explicit ScriptLayout(const pf::Dictionary& options = {})
      : Layout(options), class_(&fresh_class()) {}

  static std::shared_ptr<ScriptLayout> make(const pf::Dictionary& options = {}) {
    return std::make_shared<ScriptLayout>(options);
  }

  pf::ClassInfo& object_class() const override { return *class_; }

  // The body of `layout`.
  std::function<void(ScriptLayout&)> script;
  // Defines the style method of an id ("" for elements without one).
  void style(const std::string& id, std::function<void(ScriptLayout&)> body) {
    styles_[id] = std::move(body);
    class_->define_method(id + "_style", [id](pf::Object& self, const pf::Args&, const pf::Block&) {
      auto& layout = dynamic_cast<ScriptLayout&>(self);
      layout.styles_.at(id)(layout);
      return pf::Value();
    });
  }
  int layout_runs = 0;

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
    return pf::ClassRegistry::define("Test::ScriptLayout#" + std::to_string(++counter),
                                     &DiruziRev::Layout::klass());
  }
  pf::ClassInfo* class_;
  std::map<std::string, std::function<void(ScriptLayout&)>> styles_;
};

inline pf::Value sym(const char* name) {
  return pf::Value::symbol(name);
}

template <class T>
std::shared_ptr<T> as(const pf::Value& v) {
  return v.object_as<T>();
}

}  // namespace diruzirev_test
