#pragma once
// The root of every layout and helper object: the helper-class registry, the current target
// and the nested `context` pushes, deferred blocks, and the forwarding of calls that a layout
// does not define to the helper object of the current target or to the target itself.
//
// Layout code calls operations by name (`send`, from pf::Object): a name that the layout's class
// table lacks reaches `apply`, which offers it to the helper object registered for the target's
// class and then to the target under the first name form it answers. Layouts are made with
// std::make_shared (helpers link to the layout they serve weakly).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/diruzirev/DiruziRev.h"

namespace DiruziRev {

class Constraint;
class Parent;

// An element: the object a layout works on (a view, a column, a constraints target); nil when
// none. It is a value because layout calls may push whatever a call answered.
using Element = pf::Value;
// The body of a block in layout code. Blocks keep their own receiver (the lambda's captures).
using Body = std::function<void()>;

struct DeferredBlock {
  pf::Value element;  // an element, or an element id resolved when the block runs
  Body body;
};

// The answer of `selector_version` / `plain_version`: a name (none for the selector form of a
// call that has none) and the arguments to go with it.
struct NameForm {
  std::optional<std::string> name;
  pf::Args args;
};

class BaseLayout : public pf::Object {
 public:
  // Options: "root" holds a ready root view.
  explicit BaseLayout(const pf::Dictionary& options = {});
  ~BaseLayout() override;
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // ---- The helper-class registry (class level) ----
  // Registers `helper` as the helper class for `target` (a warning is logged when another class
  // held it). A null target makes this the reading form.
  static void targets(pf::ClassInfo& helper, pf::ClassInfo* target);
  // The target class that serves a layout class: its own registration, else its superclass's.
  static pf::ClassInfo* targets(pf::ClassInfo& layout_class);
  static const std::map<pf::ClassInfo*, pf::ClassInfo*>& target_klasses();
  // The helper class for `looked_up` (walking its superclasses), remembered per receiver.
  static pf::ClassInfo* memoize(pf::ClassInfo& receiver, pf::ClassInfo& looked_up);
  // The receiver's memo: looked-up class to the helper class found, or null.
  static const std::map<pf::ClassInfo*, pf::ClassInfo*>& memo(pf::ClassInfo& receiver);
  // A new helper object for the class, or null.
  static std::shared_ptr<BaseLayout> layout_for(pf::ClassInfo& receiver, pf::ClassInfo& looked_up);

  // ---- Context stack and target ----
  void set_parent_layout(const std::shared_ptr<BaseLayout>& layout);
  // The layout this object serves (itself when it serves none). A helper whose layout has been
  // released fails with std::runtime_error.
  std::shared_ptr<BaseLayout> parent_layout();
  bool is_parent_layout() const;
  bool has_context();
  // The current target, made on demand while a build has no root yet.
  Element target();
  Element v() { return target(); }
  // Pushes the element (an element id is looked up) as current target while the body runs and
  // answers it; without a body, answers the element unchanged and pushes nothing. Whatever the
  // body does, the target, parent proxy, helper and deferred flag are back to what they were
  // afterwards, also when it fails.
  Element context(const Element& element, const Body& body);
  Element context(const Element& element) { return context(element, Body()); }
  const std::shared_ptr<Parent>& parent() const { return parent_; }
  const std::shared_ptr<BaseLayout>& layout_delegate() const { return layout_delegate_; }
  const pf::Value& layout_state() const { return layout_state_; }
  // The raw current-target field (no root is made).
  const Element& current_context() const { return context_; }

  // ---- Deferred blocks ----
  // Queues the body on the parent layout with the element (nil: the current target).
  BaseLayout& deferred(const pf::Value& element, const Body& body);
  BaseLayout& deferred(const Body& body) { return deferred(pf::Value(), body); }
  std::vector<DeferredBlock>& add_deferred_block(const pf::Value& element, const Body& body);
  std::vector<DeferredBlock>& deferred_blocks();
  bool has_deferred_blocks() const { return deferred_blocks_.has_value(); }
  // Runs the queue pass after pass until no block queues another; a queue that still refills
  // itself after kMaxDeferredPasses passes is dropped with InvalidDeferredError.
  void run_deferred(const Element& element);
  static constexpr int kMaxDeferredPasses = 100;

  // ---- Forwarding ----
  pf::Value apply(std::string_view name, const pf::Args& args = {}, const pf::Block& block = {});
  pf::Value apply_with_context(std::string_view name, const pf::Args& args, const pf::Block& block);
  pf::Value apply_with_target(std::string_view name, const pf::Args& args,
                              const pf::Block& block = {});
  static NameForm selector_version(std::string_view name, const pf::Args& args);
  static NameForm plain_version(std::string_view name, const pf::Args& args);
  // Gives the class an operation `name` that forwards like a call the class does not define,
  // guarded against recursion through helper objects.
  static void delegate_method_fix(pf::ClassInfo& cls, const std::string& name);

  // ---- What tree layouts answer (a helper asks its parent layout) ----
  virtual Element view();
  virtual Element get_view(const pf::Value& id);
  virtual Element create_default_root_context();

  // ---- Constraint words for C++ layout code ----
  // Sends the word by name (it is forwarded like any call) and answers the record it made.
  Constraint& word(std::string_view name, const pf::Value& value = {},
                   const pf::Value& relationship = {});
  Constraint& left(const pf::Value& v = {}, const pf::Value& r = {}) { return word("left", v, r); }
  Constraint& right(const pf::Value& v = {}, const pf::Value& r = {}) {
    return word("right", v, r);
  }
  Constraint& leading(const pf::Value& v = {}, const pf::Value& r = {}) {
    return word("leading", v, r);
  }
  Constraint& trailing(const pf::Value& v = {}, const pf::Value& r = {}) {
    return word("trailing", v, r);
  }
  Constraint& top(const pf::Value& v = {}, const pf::Value& r = {}) { return word("top", v, r); }
  Constraint& bottom(const pf::Value& v = {}, const pf::Value& r = {}) {
    return word("bottom", v, r);
  }
  Constraint& center_x(const pf::Value& v = {}, const pf::Value& r = {}) {
    return word("center_x", v, r);
  }
  Constraint& center_y(const pf::Value& v = {}, const pf::Value& r = {}) {
    return word("center_y", v, r);
  }
  Constraint& baseline(const pf::Value& v = {}, const pf::Value& r = {}) {
    return word("baseline", v, r);
  }
  Constraint& width(const pf::Value& v = {}, const pf::Value& r = {}) {
    return word("width", v, r);
  }
  Constraint& height(const pf::Value& v = {}) { return word("height", v); }
  Constraint& size(const pf::Value& v = {}, const pf::Value& r = {}) { return word("size", v, r); }
  Constraint& center(const pf::Value& v = {}, const pf::Value& r = {}) {
    return word("center", v, r);
  }
  Constraint& above(const pf::Value& other) { return word_with("above", {other}); }
  Constraint& below(const pf::Value& other) { return word_with("below", {other}); }
  Constraint& before(const pf::Value& other) { return word_with("before", {other}); }
  Constraint& after(const pf::Value& other) { return word_with("after", {other}); }
  // The same with the arguments as given.
  Constraint& word_with(std::string_view name, const pf::Args& args);

 protected:
  const Element& preset_root() const { return preset_root_; }
  // The target class this layout's class registered (through its superclasses), else `fallback`:
  // the class of the roots that tree layouts make.
  pf::ClassInfo& registered_class_or(pf::ClassInfo& fallback) const {
    pf::ClassInfo* cls = targets(object_class());
    return cls ? *cls : fallback;
  }
  std::shared_ptr<BaseLayout> self();
  // The element's helper object: cached in its metadata under `delegate`, made on first need.
  static std::shared_ptr<BaseLayout> helper_for(const Element& element);

  std::weak_ptr<BaseLayout> layout_link_;
  bool has_link_ = false;
  std::shared_ptr<BaseLayout> layout_delegate_;
  pf::Value layout_state_;
  Element preset_root_;
  Element context_;
  std::shared_ptr<Parent> parent_;
  std::optional<bool> should_run_deferred_;
  std::optional<std::vector<DeferredBlock>> deferred_blocks_;
};

// A block of layout code as a dynamic block, and back.
pf::Block to_block(const Body& body);
Body to_body(const pf::Block& block);

// Logs the notice for a class defined with a retired helper name among its ancestors
// (Retired.h).
void notice_retired_ancestor(pf::ClassInfo& defined);

// Defines a layout class in the class registry (once) with a `new` that makes a T.
template <class T>
pf::ClassInfo& layout_class(const std::string& name, pf::ClassInfo& superclass) {
  static pf::ClassInfo& cls = [&]() -> pf::ClassInfo& {
    pf::ClassInfo& c = pf::ClassRegistry::define(name, &superclass);
    c.define_singleton_method("new", [](pf::ClassInfo&, const pf::Args&, const pf::Block&) {
      return pf::Value(std::static_pointer_cast<pf::Object>(std::make_shared<T>()));
    });
    notice_retired_ancestor(c);
    return c;
  }();
  return cls;
}

// Defines the style method of an element id: `<id>_style`, run with the element as target.
template <class T>
void define_style(pf::ClassInfo& cls, const std::string& id, void (T::*method)()) {
  cls.define_method(id + "_style", [method](pf::Object& self, const pf::Args&, const pf::Block&) {
    (dynamic_cast<T&>(self).*method)();
    return pf::Value();
  });
}

}  // namespace DiruziRev
