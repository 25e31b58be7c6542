/*
 * Forwards calls that a layout lacks to its target's helper object or to the target itself, and
 * keeps the nested current targets and the queue of deferred blocks. Helper classes are entered in
 * a process-wide registry, and layout_for() finds one by walking up the target's class chain.
 * Target, pushes and queue belong to the layout being served; a helper linked by
 * set_parent_layout() passes such requests on to it. apply() tries the helper before the target,
 * in up to two spellings of the name. context() swaps target, parent proxy and helper around a
 * body, and its outermost call runs the queue.
 */
#include "libs/diruzirev/BaseLayout.h"

#include "libs/diruzirev/Constraint.h"
#include "libs/diruzirev/Layout.h"
#include "libs/diruzirev/Meta.h"
#include "libs/diruzirev/Parent.h"
#include "platform/appkit/Messaging.h"
#include "platform/foundation/Log.h"

namespace DiruziRev {

namespace {

struct Registry {
  std::map<pf::ClassInfo*, pf::ClassInfo*> target_klasses;  // target class -> helper class
  std::map<pf::ClassInfo*, pf::ClassInfo*> targets;         // helper class -> its target class
  std::map<pf::ClassInfo*, std::map<pf::ClassInfo*, pf::ClassInfo*>> memos;  // per receiver
};

Registry& registry() {
  static Registry* r = new Registry;  // filled at start-up, read for the whole run
  return *r;
}

std::string printable(std::string_view name) {
  return inspect(pf::Value(std::string(name)));
}

std::string class_name_of(const pf::Value& v) {
  if (v.is_object()) return v.as_object()->object_class().name();
  return v.kind_name();
}

// Restores a field when the scope ends, however it ends.
template <class T>
struct Restore {
  // Initialised as {x, x}: this member binds the field, the next copies its present value. The
  // Restore therefore has to be declared before the field is assigned.
  T& field;
  T saved;
  ~Restore() { field = std::move(saved); }
};

}  // namespace

// An empty body gives an empty block rather than one that does nothing, because apply() chooses
// its path by whether a block is present.
pf::Block to_block(const Body& body) {
  if (!body) return {};
  return [body](const pf::Args&) {
    body();
    return pf::Value();
  };
}

Body to_body(const pf::Block& block) {
  if (!block) return {};
  return [block] { block({}); };
}

BaseLayout::BaseLayout(const pf::Dictionary& options) : layout_state_(sym("initial")) {
  preset_root_ = options.get("root");
}

BaseLayout::~BaseLayout() = default;

pf::ClassInfo& BaseLayout::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("DiruziRev::BaseLayout");
  return c;
}

std::shared_ptr<BaseLayout> BaseLayout::self() {
  return std::static_pointer_cast<BaseLayout>(shared_from_this());
}

// ---- Registry ---------------------------------------------------------------------------------

void BaseLayout::targets(pf::ClassInfo& helper, pf::ClassInfo* target) {
  if (!target) return;
  Registry& r = registry();
  // The two maps are not mirror images. Registering helper H for A and then for B leaves
  // targets[H] = B, while target_klasses maps both A and B to H, so both classes still get H.
  r.targets[&helper] = target;
  auto it = r.target_klasses.find(target);
  if (it != r.target_klasses.end() && it->second != &helper)
    pf::Log::nslog("WARNING!  The class \u201c" + target->name() +
                   "\u201d was registered with the layout class \u201c" + it->second->name() +
                   "\u201d");
  r.target_klasses[target] = &helper;
}

pf::ClassInfo* BaseLayout::targets(pf::ClassInfo& layout_class) {
  Registry& r = registry();
  for (pf::ClassInfo* c = &layout_class; c; c = c->superclass()) {
    if (c == &klass()) return nullptr;
    auto it = r.targets.find(c);
    if (it != r.targets.end()) return it->second;
  }
  return nullptr;
}

const std::map<pf::ClassInfo*, pf::ClassInfo*>& BaseLayout::target_klasses() {
  return registry().target_klasses;
}

pf::ClassInfo* BaseLayout::memoize(pf::ClassInfo& receiver, pf::ClassInfo& looked_up) {
  Registry& r = registry();
  auto& memo = r.memos[&receiver];
  // A remembered null doesn't count as a hit: the chain is walked again, so a helper registered
  // after a failed lookup is still found. A remembered helper is answered without another look at
  // the registry.
  if (auto it = memo.find(&looked_up); it != memo.end() && it->second) return it->second;
  pf::ClassInfo* c = &looked_up;
  pf::ClassInfo* found = nullptr;
  while (c) {
    auto t = r.target_klasses.find(c);
    if (t != r.target_klasses.end()) {
      found = t->second;
      break;
    }
    c = c->superclass();
  }
  // Here c is the class that held the registration. With a helper on A and a lookup of C, where C
  // derives from B and B from A, entries are stored for A and C but not for B.
  if (found) memo[c] = found;
  memo[&looked_up] = found;
  return found;
}

const std::map<pf::ClassInfo*, pf::ClassInfo*>& BaseLayout::memo(pf::ClassInfo& receiver) {
  return registry().memos[&receiver];
}

std::shared_ptr<BaseLayout> BaseLayout::layout_for(pf::ClassInfo& receiver,
                                                   pf::ClassInfo& looked_up) {
  pf::ClassInfo* helper = memoize(receiver, looked_up);
  if (!helper) return nullptr;
  return helper->send("new").object_as<BaseLayout>();
}

// ---- Context ----------------------------------------------------------------------------------

void BaseLayout::set_parent_layout(const std::shared_ptr<BaseLayout>& layout) {
  layout_link_ = layout;
  // A weak pointer reads the same whether it was never set or its layout is gone. The flag tells
  // the two apart: an unlinked object serves itself, while a helper whose layout was released gets
  // an error from parent_layout().
  has_link_ = layout != nullptr;
}

std::shared_ptr<BaseLayout> BaseLayout::parent_layout() {
  if (!has_link_) return self();
  auto layout = layout_link_.lock();
  if (!layout)
    throw std::runtime_error("The layout that " + description() + " serves has been released");
  return layout;
}

bool BaseLayout::is_parent_layout() const {
  if (!has_link_) return true;
  auto layout = layout_link_.lock();
  return layout.get() == this;
}

bool BaseLayout::has_context() {
  if (!is_parent_layout()) return parent_layout()->has_context();
  return !context_.is_nil();
}

// Without a current target one is made and kept in context_, so later calls answer the same root.
// The base create_default_root_context() throws NoContextError, which leaves context_ nil.
Element BaseLayout::target() {
  if (!is_parent_layout()) return parent_layout()->target();
  if (!context_.is_nil()) return context_;
  context_ = create_default_root_context();
  return context_;
}

std::shared_ptr<BaseLayout> BaseLayout::helper_for(const Element& element) {
  if (!element.is_object()) return nullptr;
  MetaTable& meta = diruzi_rev_meta(element);
  const pf::Value key = sym("delegate");
  pf::Value helper = meta.get(key);
  if (helper.is_nil()) {
    auto made = layout_for(Layout::klass(), element.as_object()->object_class());
    helper = made ? pf::Value(std::static_pointer_cast<pf::Object>(made)) : pf::Value();
    meta.set(key, helper);
  }
  return helper.object_as<BaseLayout>();
}

Element BaseLayout::context(const Element& given, const Body& body) {
  if (!body) return given;
  if (!is_parent_layout()) return parent_layout()->context(given, body);
  Element element = given.is_symbol() ? get_view(given) : given;

  // The saved values come back however the body ends.
  Restore<std::optional<bool>> deferred_flag{should_run_deferred_, should_run_deferred_};
  // An unset flag marks the outermost push, which gets true; a nested push finds a value and gets
  // false. That way the queue waits until the outermost body has ended.
  should_run_deferred_ = !should_run_deferred_.has_value();
  {
    Restore<Element> saved_context{context_, context_};
    Restore<std::shared_ptr<Parent>> saved_parent{parent_, parent_};
    Restore<std::shared_ptr<BaseLayout>> saved_delegate{layout_delegate_, layout_delegate_};
    parent_ = std::make_shared<Parent>(saved_context.saved);
    context_ = element;
    layout_delegate_ = helper_for(element);
    // The helper is cached on the element and may have served another layout last, so it is linked
    // anew at each push.
    if (layout_delegate_) layout_delegate_->set_parent_layout(parent_layout());
    body();
  }
  // The inner scope has closed, so target and helper are the outer ones again, but the flag is
  // still set. Contexts opened by the deferred blocks therefore count as nested and don't start a
  // run of their own.
  if (should_run_deferred_ == true) run_deferred(element);
  return element;
}

// ---- Deferred blocks --------------------------------------------------------------------------

BaseLayout& BaseLayout::deferred(const pf::Value& element, const Body& body) {
  pf::Value e = element.truthy() ? element : context_;
  parent_layout()->add_deferred_block(e, body);
  return *this;
}

std::vector<DeferredBlock>& BaseLayout::add_deferred_block(const pf::Value& element,
                                                           const Body& body) {
  pf::Value e = element;
  if (!e.truthy()) e = context_;
  if (!e.truthy() && dynamic_cast<TreeLayout*>(this) &&
      static_cast<TreeLayout*>(this)->is_assigning_root())
    e = create_default_root_context();
  if (!e.truthy()) throw InvalidDeferredError("deferred must be run inside of a context");
  if (!body) throw std::invalid_argument("Block required");
  deferred_blocks().push_back(DeferredBlock{e, body});
  return *deferred_blocks_;
}

std::vector<DeferredBlock>& BaseLayout::deferred_blocks() {
  if (!deferred_blocks_) deferred_blocks_.emplace();
  return *deferred_blocks_;
}

void BaseLayout::run_deferred(const Element&) {
  for (int pass = 0; deferred_blocks_; ++pass) {
    // A block that keeps queuing itself runs in passes 0 to 99; at pass 100 the one left is
    // counted, the queue is cleared and the error is thrown. Clearing first keeps the leftovers
    // out of the next run.
    if (pass == kMaxDeferredPasses) {
      size_t left = deferred_blocks_->size();
      deferred_blocks_.reset();
      throw InvalidDeferredError("The deferred blocks of " + description() +
                                 " kept queuing new ones after " +
                                 std::to_string(kMaxDeferredPasses) + " passes; " +
                                 std::to_string(left) + " queued blocks were dropped");
    }
    // The queue is moved out and unset before anything runs: blocks queued meanwhile start a new
    // vector, which leaves this loop's iterators valid and makes the outer loop take another pass.
    std::vector<DeferredBlock> blocks = std::move(*deferred_blocks_);
    deferred_blocks_.reset();
    for (const DeferredBlock& b : blocks)
      parent_layout()->context(b.element, b.body);
  }
}

// ---- Forwarding -------------------------------------------------------------------------------

NameForm BaseLayout::selector_version(std::string_view name, const pf::Args& args) {
  // For "add" with [x, {at: 3}] the result is "add:at:" with [x, 3]. Keywords and values are read
  // from the same dictionary, so their order matches. A name that already has two or more colons
  // is kept, and only a dictionary among its arguments is flattened.
  NameForm form;
  size_t colons = std::count(name.begin(), name.end(), ':');
  if (colons > 1) {
    form.name = std::string(name);
  } else if (args.size() == 2 && args[1].is_dictionary() && !args[1].as_dictionary().empty()) {
    std::string n(name);
    n += ':';
    for (const auto& [key, value] : args[1].as_dictionary())
      n += key + ":";
    form.name = n;
  } else {
    return NameForm{};
  }
  if (args.size() >= 2 && args[1].is_dictionary()) {
    form.args.push_back(args[0]);
    for (const auto& [key, value] : args[1].as_dictionary())
      form.args.push_back(value);
  } else {
    form.args = args;
  }
  return form;
}

// Each branch sets a name, possibly an empty one, so callers read it without a test, unlike that
// of selector_version().
NameForm BaseLayout::plain_version(std::string_view name, const pf::Args& args) {
  NameForm form;
  size_t colons = std::count(name.begin(), name.end(), ':');
  if (colons > 1) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : name) {
      if (c == ':') {
        parts.push_back(current);
        current.clear();
      } else {
        current += c;
      }
    }
    // For "add:at:in:" with [x, 3, y] the parts are add, at, in and an empty one after the last
    // colon, which is removed. The result is "add" with [x, {at: 3, in: y}]; with only [x, 3],
    // "in" is given nil.
    parts.push_back(current);
    while (!parts.empty() && parts.back().empty())
      parts.pop_back();
    form.name = parts.empty() ? std::string() : parts[0];
    if (args.size() >= 2 && args[1].is_dictionary()) {
      form.args = args;
    } else {
      pf::Dictionary named;
      for (size_t i = 1; i < parts.size(); ++i)
        named.set(parts[i], i < args.size() ? args[i] : pf::Value());
      form.args = {args.empty() ? pf::Value() : args[0], pf::Value(std::move(named))};
    }
  } else if (colons == 1) {
    form.name = std::string(name.substr(0, name.find(':')));
    form.args = args;
  } else {
    form.name = std::string(name);
    form.args = args;
  }
  return form;
}

pf::Value BaseLayout::apply(std::string_view name, const pf::Args& args, const pf::Block& block) {
  if (name.empty())
    throw ApplyError("Cannot apply " + printable(name) + " to instance of " +
                     class_name_of(target()));
  Element t;
  try {
    t = target();
  } catch (const NoContextError&) {
    // Without a target nothing can be forwarded, so an unknown operation outside a build is
    // reported as an undefined method of this layout rather than as a missing root view.
    throw pf::NoMethodError::with_message(name, "undefined method `" + std::string(name) +
                                                    "' for " + description() + ":" +
                                                    object_class().name());
  }
  NameForm selector = selector_version(name, args);
  NameForm plain = plain_version(name, args);
  if (!layout_delegate_ && t.is_object())
    layout_delegate_ = layout_for(Layout::klass(), t.as_object()->object_class());
  if (layout_delegate_) {
    // Linked before the first call, since the helper's own target() and context() go through the
    // layout it serves. When this object is itself a helper, parent_layout() names the layout
    // behind it, so the new helper links to that one directly.
    layout_delegate_->set_parent_layout(parent_layout());
    if (selector.name && ak::answers(*layout_delegate_, *selector.name))
      return ak::perform(*layout_delegate_, *selector.name, selector.args, block);
    if (ak::answers(*layout_delegate_, *plain.name))
      return ak::perform(*layout_delegate_, *plain.name, plain.args, block);
  }
  // A block turns the call into a push: what the target answers becomes the current target while
  // the block runs. Without one it is a plain send, where setters are considered too.
  if (block) return apply_with_context(name, args, block);
  return apply_with_target(name, args);
}

pf::Value BaseLayout::apply_with_context(std::string_view name, const pf::Args& args,
                                         const pf::Block& block) {
  Element t = target();
  NameForm selector = selector_version(name, args);
  NameForm plain = plain_version(name, args);
  pf::Object* object = t.is_object() ? t.as_object().get() : nullptr;
  if (object && selector.name && ak::answers(*object, *selector.name))
    return context(ak::perform(*object, *selector.name, selector.args), to_body(block));
  if (object && ak::answers(*object, *plain.name))
    return context(ak::perform(*object, *plain.name, plain.args), to_body(block));
  if (plain.name->find('_') != std::string::npos)
    return apply(platform_method_name(*plain.name), args, block);
  throw ApplyError("Cannot apply " + printable(*plain.name) + " to instance of " +
                   class_name_of(t));
}

pf::Value BaseLayout::apply_with_target(std::string_view name, const pf::Args& args,
                                        const pf::Block& block) {
  Element t = target();
  if (!t.is_object()) throw pf::NoMethodError(name, inspect(t) + ":" + class_name_of(t));
  pf::Object& object = *t.as_object();
  NameForm selector = selector_version(name, args);
  NameForm plain = plain_version(name, args);
  std::optional<std::string> selector_setter;
  if (selector.name) selector_setter = setter(*selector.name);
  std::string setter_form = plain.name->empty() ? std::string() : setter(*plain.name);
  std::string assignment = *plain.name + "=";

  if (selector.name && ak::answers(object, *selector.name))
    return ak::perform(object, *selector.name, selector.args, block);
  // A plain name without arguments is a read and comes before the setters. With arguments the
  // setters come first: for "title" with one argument, "title=" is tried ahead of "title" itself.
  if (args.empty() && ak::answers(object, *plain.name))
    return ak::perform(object, *plain.name, plain.args, block);
  if (selector_setter && ak::answers(object, *selector_setter))
    return ak::perform(object, *selector_setter, selector.args, block);
  if (!setter_form.empty() && ak::answers(object, setter_form))
    return ak::perform(object, setter_form, args, block);
  if (ak::answers(object, assignment)) return ak::perform(object, assignment, args, block);
  if (ak::answers(object, *plain.name)) return ak::perform(object, *plain.name, plain.args, block);
  // From here on the target has answered to none of the forms. An appearance object is sent the
  // setter form regardless, ahead of the name conversion that other targets get for names with an
  // underscore.
  if (object.is_kind_of(appearance_class())) return ak::perform(object, setter_form, args, block);
  if (name.find('_') != std::string_view::npos)
    return apply(platform_method_name(name), args, block);
  return ak::perform(object, setter_form, args, block);
}

void BaseLayout::delegate_method_fix(pf::ClassInfo& cls, const std::string& name) {
  const std::string flag = "diruzi_rev_is_calling_" + name;
  cls.define_method(
      name,
      [name, flag](pf::Object& self, const pf::Args& args, const pf::Block& block) -> pf::Value {
        auto& layout = dynamic_cast<BaseLayout&>(self);
        Element t = layout.target();
        const pf::Value key(flag);
        // A raised flag means that this name is already being forwarded for the same target, for
        // example because the helper's method called it on the layout. Going straight to the
        // target skips the helper and ends the loop. The flag carries the name, so other
        // operations on that target are unaffected.
        if (diruzi_rev_meta(t).get(key).truthy()) {
          if (block) return layout.apply_with_context(name, args, block);
          return layout.apply_with_target(name, args);
        }
        // The flag is down again when the call ends, also when it fails.
        diruzi_rev_meta(t).set(key, true);
        struct Lower {
          Element t;
          pf::Value key;
          ~Lower() { diruzi_rev_meta(t).set(key, false); }
        } lower{t, key};
        return layout.apply(name, args, block);
      });
}

// ---- What tree layouts answer -----------------------------------------------------------------

Element BaseLayout::view() {
  if (!is_parent_layout()) return parent_layout()->view();
  return pf::Value();
}

Element BaseLayout::get_view(const pf::Value& id) {
  if (!is_parent_layout()) return parent_layout()->get_view(id);
  return pf::Value();
}

Element BaseLayout::create_default_root_context() {
  throw NoContextError("No top level view specified (missing outer 'create' method?)");
}

Constraint& BaseLayout::word(std::string_view name, const pf::Value& value,
                             const pf::Value& relationship) {
  // A nil value is still passed when a relationship is given, so that the relationship stays the
  // second argument. When both are nil the word is sent without arguments.
  pf::Args args;
  if (!relationship.is_nil()) {
    args = {value, relationship};
  } else if (!value.is_nil()) {
    args = {value};
  }
  return word_with(name, args);
}

Constraint& BaseLayout::word_with(std::string_view name, const pf::Args& args) {
  pf::Value made = send(name, args);
  auto record = made.object_as<Constraint>();
  if (!record)
    throw ApplyError("`" + std::string(name) + "' made no constraint (it answered " +
                     inspect(made) + "); constraint words belong inside a constraints block");
  return *record;
}

}  // namespace DiruziRev
