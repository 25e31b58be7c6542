/*
 * Builds a tree of elements once, on the first request for its root, and keeps a table from id to
 * the elements named with it. During a build `root`, `create` and `add` share one path: make or
 * take the element, name it, then run its style method and body in a context. Lookups, neighbour
 * searches and removals read that table, and a helper passes them to the layout it serves. Reapply
 * blocks recorded along the way can be run again later on the built tree. The flags `assign_root_`
 * and `building_` control when a root may be made.
 */
#include "libs/diruzirev/TreeLayout.h"

#include <cstdio>

#include "libs/diruzirev/ConstraintsTarget.h"
#include "libs/diruzirev/Layout.h"
#include "libs/diruzirev/Meta.h"
#include "libs/diruzirev/TreeWalk.h"
#include "platform/foundation/Log.h"

namespace DiruziRev {

TreeLayout::TreeLayout(const pf::Dictionary& options) : BaseLayout(options) {}

pf::ClassInfo& TreeLayout::klass() {
  static pf::ClassInfo& c =
      pf::ClassRegistry::define("DiruziRev::TreeLayout", &BaseLayout::klass());
  return c;
}

// The prefix keeps kinds of id apart: the symbol `title` becomes "s:title" and the string "title"
// becomes "t:title", so an element named with one is not found with the other.
std::string TreeLayout::id_key(const pf::Value& id) {
  if (id.is_symbol()) return "s:" + id.as_symbol().name;
  if (id.is_string()) return "t:" + id.as_string();
  return std::string(id.kind_name()) + ":" + inspect(id);
}

namespace {

// The current root: held strongly, or weakly once a preset root has been built into.
Element root_of(const Element& strong, const std::weak_ptr<pf::Object>& weak, bool is_weak) {
  if (!is_weak) return strong;
  // An expired weak root reads as nil, just like a root that was not made yet; `view()` tells the
  // two apart by `view_is_weak_`.
  auto o = weak.lock();
  return o ? pf::Value(o) : pf::Value();
}

std::string id_text(const pf::Value& id) {
  // A nil or false id gives empty text, which makes the style method's name plain "_style".
  if (!id.truthy()) return "";
  return to_s(id);
}

}  // namespace

// ---- Building ---------------------------------------------------------------------------------

Element TreeLayout::view() {
  if (!is_parent_layout()) return parent_layout()->view();
  Element root = root_of(view_strong_, view_weak_, view_is_weak_);
  if (!root.is_nil()) return root;
  // A preset root that its owner has let go of is gone with its tree: nothing is built again.
  if (view_is_weak_) return pf::Value();
  return build_view();
}

std::shared_ptr<TreeLayout> TreeLayout::build() {
  view();
  return std::static_pointer_cast<TreeLayout>(self());
}

bool TreeLayout::is_built() const {
  return !root_of(view_strong_, view_weak_, view_is_weak_).is_nil();
}

Element TreeLayout::build_view() {
  // Asking for the root (or a declared element) inside `layout` before the root exists would
  // start the same build again.
  if (building_)
    throw InvalidRootError(
        "The root view was asked for while the layout builds it, before a root exists (use "
        "`target` inside 'layout')");
  // Whatever `layout` does, the build flags come back afterwards, so that a failed build can be
  // retried and later contexts run their deferred blocks.
  struct Flags {
    TreeLayout& t;
    std::optional<bool> saved_deferred;
    bool done = false;
    ~Flags() {
      // After a normal end the flags have already been put back below, so the destructor acts just
      // when an exception leaves the build.
      if (done) return;
      t.should_run_deferred_ = saved_deferred;
      t.assign_root_ = false;
      t.building_ = false;
    }
  } flags{*this, should_run_deferred_};

  building_ = true;
  assign_root_ = true;
  should_run_deferred_ = true;
  layout();
  if (root_of(view_strong_, view_weak_, view_is_weak_).is_nil()) {
    // Still true means that no `root` call came during `layout`, so the default root is made now.
    // False with a nil root means that a `root` call ran but yielded nothing; that is logged and
    // the build goes on with nil.
    if (assign_root_ == true) {
      create_default_root_context();
    } else {
      pf::Log::nslog(
          "Warning! No root view was set in TreeLayout#layout. Did you mean to call `root`?");
    }
  }
  // The stage in which a second build must be refused is over, while `should_run_deferred_` keeps
  // its build value until the deferred blocks have run.
  building_ = false;
  run_deferred(root_of(view_strong_, view_weak_, view_is_weak_));
  should_run_deferred_ = flags.saved_deferred;
  assign_root_ = false;
  flags.done = true;
  // `create_default_root_context` leaves the root in `context_` after it returns. Without this
  // reset, code running after the build would still find the root as current target.
  context_ = pf::Value();
  // Both strong references to a preset root, `view_strong_` and `preset_root_`, are given up and a
  // weak one stays. The local `root` keeps the object alive during the exchange.
  if (preset_root_.truthy()) {
    Element root = root_of(view_strong_, view_weak_, view_is_weak_);
    if (root.is_object()) {
      view_weak_ = root.as_object();
      view_is_weak_ = true;
      view_strong_ = pf::Value();
    }
    preset_root_ = pf::Value();
  }
  return root_of(view_strong_, view_weak_, view_is_weak_);
}

void TreeLayout::check_root_allowed() {
  if (!root_of(view_strong_, view_weak_, view_is_weak_).is_nil())
    throw ContextConflictError("Already created the root view");
  // The flag is optional, so unset and false are both refused. It is true from the start of a
  // build until the first `root` call.
  if (assign_root_ != true)
    throw InvalidRootError(
        "You should only create a 'root' view from inside the 'layout' method (use 'create' "
        "elsewhere)");
}

Element TreeLayout::root(const pf::Value& element, const pf::Value& id, const Body& body) {
  check_root_allowed();
  // Cleared before the element is made, so that a `root` call made during its creation is refused
  // instead of giving a second root.
  assign_root_ = false;
  pf::Value given = element;
  pf::Value name = id;
  // A symbol in first place is taken as the id and replaces the `id` argument.
  if (given.is_symbol()) {
    name = given;
    given = preset_root_.truthy() ? preset_root_ : default_root();
  } else if (preset_root_.truthy() && !(given == preset_root_)) {
    throw ContextConflictError("Already created the root view");
  }
  return root_from(initialize_element(given, name), name, body);
}

Element TreeLayout::root(pf::ClassInfo& cls, const pf::Value& id, const Body& body) {
  check_root_allowed();
  assign_root_ = false;
  // A class would make a new object, which cannot be the preset root, so the two exclude each
  // other.
  if (preset_root_.truthy()) throw ContextConflictError("Already created the root view");
  return root_from(initialize_element(cls, id), id, body);
}

Element TreeLayout::root_from(const Element& made, const pf::Value& id, const Body& body) {
  // Stored before styling, so that the style method and the body can ask for `view()` without
  // starting another build.
  view_strong_ = made;
  view_is_weak_ = false;
  if (body && !context_.is_nil()) throw ContextConflictError("Already in a context");
  style_and_context(made, id, body);
  return made;
}

Element TreeLayout::create_default_root_context() {
  // Serves an `add` outside a context: the first one in `layout` makes the root here, and later
  // ones find it in `context_`. The call to `root` clears `assign_root_`, so this works once per
  // build.
  if (assign_root_ == true) {
    Element r = root(preset_root_.truthy() ? preset_root_ : default_root());
    context_ = r;
    return r;
  }
  throw NoContextError("No top level view specified (missing outer 'create' method?)");
}

Element TreeLayout::default_root() {
  throw pf::NoMethodError("default_root", description());
}

Element TreeLayout::create(const pf::Value& element, const pf::Value& id, const Body& body) {
  Element e = initialize_element(element, id);
  style_and_context(e, id, body);
  return e;
}

Element TreeLayout::create(pf::ClassInfo& cls, const pf::Value& id, const Body& body) {
  Element e = initialize_element(cls, id);
  style_and_context(e, id, body);
  return e;
}

Element TreeLayout::add(const pf::Value& element, const pf::Value& id,
                        const pf::Dictionary& options, const Body& body) {
  target();
  // The target is settled before the element is made, so a call that can have no target fails
  // before it creates or names an element.
  if (context_.is_nil()) create_default_root_context();
  Element e = initialize_element(element, id);
  // The child is added before it is styled, so its style method and body run with the element
  // already handed to its container.
  apply("add_child", {e, pf::Value(options)});
  style_and_context(e, id, body);
  return e;
}

Element TreeLayout::add(pf::ClassInfo& cls, const pf::Value& id, const pf::Dictionary& options,
                        const Body& body) {
  target();
  if (context_.is_nil()) create_default_root_context();
  Element e = initialize_element(cls, id);
  apply("add_child", {e, pf::Value(options)});
  style_and_context(e, id, body);
  return e;
}

Element TreeLayout::take_element(const Element& element, const std::shared_ptr<TreeLayout>& layout,
                                 const pf::Value& id) {
  if (layout) {
    // The id names the layout object, not its view: `get` then answers the layout and `get_view`
    // its root view. The entry in `child_layouts_` lets `reapply_now` reach it.
    if (id.truthy()) name_element(pf::Value(std::static_pointer_cast<pf::Object>(layout)), id);
    child_layouts_.push_back(layout);
    return element;
  }
  if (id.truthy()) name_element(element, id);
  return element;
}

Element TreeLayout::initialize_element(const pf::Value& element, const pf::Value& id) {
  if (auto layout = element.object_as<TreeLayout>())
    return take_element(layout->view(), layout, id);
  return take_element(element, nullptr, id);
}

Element TreeLayout::initialize_element(pf::ClassInfo& cls, const pf::Value& id) {
  pf::Value made = cls.send("new");
  // A strict subclass of TreeLayout is built at once and represented by its root view. An instance
  // of TreeLayout itself takes the plain path below and is used as the element.
  if (&cls != &TreeLayout::klass() && cls.is_subclass_of(TreeLayout::klass())) {
    auto layout = made.object_as<TreeLayout>();
    return take_element(layout->view(), layout, id);
  }
  return take_element(made, nullptr, id);
}

std::shared_ptr<pf::Array> TreeLayout::name_element(const Element& element, const pf::Value& id) {
  if (element.is_object()) set_diruzi_rev_id(*element.as_object(), id);
  auto& list = elements_[id_key(id)];
  // `forget` leaves null lists behind, so a list is made for those ids as well as for new ones.
  // Duplicates are not filtered: an element named twice with one id is listed twice.
  if (!list) list = std::make_shared<pf::Array>();
  list->push_back(element);
  return list;
}

pf::Value TreeLayout::style_and_context(const Element& element, const pf::Value& id,
                                        const Body& body) {
  const std::string name = id_text(id) + "_style";
  // The style method is looked up on the parent layout, so what a helper adds is styled by the
  // layout it serves. For the id `title` it is "title_style", and it runs before the body, which
  // can therefore override it.
  std::shared_ptr<BaseLayout> layout = parent_layout();
  if (!layout->responds_to(name) && !body) return pf::Value();
  return layout->context(element, [layout, name, body] {
    if (layout->responds_to(name)) layout->send(name);
    if (body) body();
  });
}

// ---- Lookup -----------------------------------------------------------------------------------

namespace {

// Null for a layout that keeps no element table. The lookups below then answer nil or an empty
// list, whereas the neighbour and removal methods throw through `owner`.
TreeLayout* tree_of(const std::shared_ptr<BaseLayout>& layout) {
  return dynamic_cast<TreeLayout*>(layout.get());
}

Element view_of(const Element& e) {
  if (auto layout = e.object_as<Layout>()) return layout->view();
  return e;
}

}  // namespace

Element TreeLayout::get(const pf::Value& id) {
  if (!is_parent_layout()) {
    auto* t = tree_of(parent_layout());
    return t ? t->get(id) : pf::Value();
  }
  auto it = elements_.find(id_key(id));
  // Three states mean that there is nothing to find: the id has no entry, `forget` set its list to
  // null, or `forget_view` emptied it.
  if (it == elements_.end() || !it->second || it->second->empty()) return pf::Value();
  return it->second->front();
}

Element TreeLayout::last(const pf::Value& id) {
  if (!is_parent_layout()) {
    auto* t = tree_of(parent_layout());
    return t ? t->last(id) : pf::Value();
  }
  auto it = elements_.find(id_key(id));
  if (it == elements_.end() || !it->second || it->second->empty()) return pf::Value();
  return it->second->back();
}

std::shared_ptr<pf::Array> TreeLayout::all(const pf::Value& id) {
  if (!is_parent_layout()) {
    auto* t = tree_of(parent_layout());
    return t ? t->all(id) : std::make_shared<pf::Array>();
  }
  auto it = elements_.find(id_key(id));
  if (it == elements_.end() || !it->second) return std::make_shared<pf::Array>();
  // This is the shared list, so elements named later appear in it and `forget_view` shrinks it.
  // The empty list above is not stored, and pushing to it names nothing.
  return it->second;
}

Element TreeLayout::nth(const pf::Value& id, int64_t index) {
  auto list = all(id);
  int64_t n = static_cast<int64_t>(list->size());
  // Negative indexes count from the end: with 3 elements, -1 becomes 2 and -3 becomes 0, while -4
  // becomes -1 and answers nil.
  int64_t i = index < 0 ? n + index : index;
  if (i < 0 || i >= n) return pf::Value();
  return (*list)[static_cast<size_t>(i)];
}

Element TreeLayout::get_view(const pf::Value& id) {
  return view_of(get(id));
}

Element TreeLayout::last_view(const pf::Value& id) {
  return view_of(last(id));
}

pf::Array TreeLayout::all_views(const pf::Value& id) {
  pf::Array out;
  const auto list = all(id);  // a temporary in the range expression would die before the loop
  for (const pf::Value& e : *list)
    out.push_back(view_of(e));
  return out;
}

Element TreeLayout::nth_view(const pf::Value& id, int64_t index) {
  return view_of(nth(id, index));
}

// ---- Neighbours ---------------------------------------------------------------------------------

TreeLayout& TreeLayout::owner() {
  if (is_parent_layout()) return *this;
  auto layout = parent_layout();
  if (auto* t = dynamic_cast<TreeLayout*>(layout.get())) return *t;
  throw ApplyError(description() + " serves " + layout->description() +
                   ", which keeps no elements");
}

std::shared_ptr<pf::Array> TreeLayout::listed(const pf::Value& id) const {
  auto it = elements_.find(id_key(id));
  return it == elements_.end() ? nullptr : it->second;
}

Element TreeLayout::start_of(const pf::Value& from) {
  Element start = from;
  if (start.is_symbol() || start.is_string()) start = get(start);
  if (auto constraints_target = start.object_as<ConstraintsTarget>())
    start = pf::Value(std::static_pointer_cast<pf::Object>(constraints_target->view()));
  return start;
}

namespace {

bool contains(const pf::Array& list, const pf::Value& element) {
  for (const pf::Value& e : list)
    if (e == element) return true;
  return false;
}

}  // namespace

Element TreeLayout::next(const pf::Value& id) {
  return next(id, target());
}

Element TreeLayout::next(const pf::Value& id, const pf::Value& from) {
  if (!is_parent_layout()) return owner().next(id, from);
  auto list = listed(id);
  if (!list || list->empty()) return pf::Value();
  const Element start = start_of(from);
  if (!start.truthy()) return pf::Value();
  bool passed = false;
  // Tree order decides here, not naming order. With siblings a, b, c, d, start b, and a and d
  // listed, a is passed over because it comes before the start, c because it is not listed, and d
  // is the answer.
  for (const pf::Value& sibling : siblings(start)) {
    if (sibling == start) {
      passed = true;
    } else if (passed && contains(*list, sibling)) {
      return sibling;
    }
  }
  return pf::Value();
}

Element TreeLayout::prev(const pf::Value& id) {
  return prev(id, target());
}

Element TreeLayout::prev(const pf::Value& id, const pf::Value& from) {
  if (!is_parent_layout()) return owner().prev(id, from);
  auto list = listed(id);
  if (!list || list->empty()) return pf::Value();
  const Element start = start_of(from);
  if (!start.truthy()) return pf::Value();
  // Overwritten along the way, so the last listed sibling before the start remains: with a, b, c
  // all listed and c as start, it ends as b.
  pf::Value candidate;
  for (const pf::Value& sibling : siblings(start)) {
    if (sibling == start) break;
    if (contains(*list, sibling)) candidate = sibling;
  }
  return candidate;
}

Element TreeLayout::nearest(const pf::Value& id) {
  return nearest(id, target());
}

Element TreeLayout::nearest(const pf::Value& id, const pf::Value& from) {
  if (!is_parent_layout()) return owner().nearest(id, from);
  auto list = listed(id);
  if (!list || list->empty()) return pf::Value();
  // Qualified, because the plain name would find the member. The start is tested too, so a start
  // listed under the id is its own answer, unlike in `next` and `prev`.
  return DiruziRev::nearest(
      start_of(from), [list](const pf::Value& candidate) { return contains(*list, candidate); });
}

// ---- Forgetting and removing ------------------------------------------------------------------

std::shared_ptr<pf::Array> TreeLayout::forget(const pf::Value& id) {
  if (!is_parent_layout()) return owner().forget(id);
  std::shared_ptr<pf::Array> former;
  context(view(), [&] {
    former = all(id);
    // The entry stays with a null list, while `former` keeps the old list alive for the caller.
    // Ids stored on the elements themselves are not touched.
    elements_[id_key(id)] = nullptr;
  });
  return former;
}

Element TreeLayout::forget_view(const pf::Value& id, const pf::Value& element) {
  if (!is_parent_layout()) return owner().forget_view(id, element);
  pf::Value found;
  context(view(), [&] {
    auto list = listed(id);
    if (!list) return;
    // The sizes tell whether something was erased, since the list may have held the view several
    // times or not at all.
    const size_t before = list->size();
    std::erase_if(*list, [&](const pf::Value& e) { return e == element; });
    if (list->size() != before) found = element;
  });
  return found;
}

Element TreeLayout::forget_tree(const pf::Value& id, const pf::Value& element) {
  // No parent check is needed, as `forget_view` passes the call to the owner. The answer concerns
  // `element` alone; its subviews are walked even when it was not listed.
  Element answer = forget_view(id, element);
  for (const pf::Value& sub : children(element)) {
    pf::Value ids = diruzi_rev_meta(sub).get(sym("diruzi_rev_ids"));
    if (!ids.is_array()) continue;
    // A copy, so that the recursion cannot disturb the array being looped over.
    const pf::Array each = ids.as_array();
    for (const pf::Value& sub_id : each)
      forget_tree(sub_id, sub);
  }
  return answer;
}

std::shared_ptr<pf::Array> TreeLayout::remove(const pf::Value& id) {
  if (!is_parent_layout()) return owner().remove(id);
  // Unlike `remove_view`, this drops just the list of the given id; entries for subviews of the
  // removed elements stay in the table.
  auto former = forget(id);
  context(view(), [&] {
    const pf::Array each = *former;
    for (const pf::Value& element : each)
      apply("remove_child", {element});
  });
  return former;
}

Element TreeLayout::remove_view(const pf::Value& id, const pf::Value& element) {
  if (!is_parent_layout()) return owner().remove_view(id, element);
  Element answer = forget_tree(id, element);
  if (!answer.truthy()) return answer;
  context(view(), [&] { apply("remove_child", {answer}); });
  return answer;
}

// ---- Reapplying -------------------------------------------------------------------------------

bool TreeLayout::is_reapply() const {
  return is_sym(layout_state_, "reapply");
}

bool TreeLayout::is_initial() const {
  return is_sym(layout_state_, "initial");
}

std::shared_ptr<TreeLayout> TreeLayout::reapply_now() {
  // The tree is built before the state changes, so that a first build still runs as `initial`.
  view();
  // The state is back to `initial` however the run ends, so that a failed run does not leave the
  // layout running its blocks at once forever after.
  struct Back {
    pf::Value& state;
    ~Back() { state = sym("initial"); }
  } back{layout_state_};
  layout_state_ = sym("reapply");
  run_reapply_blocks();
  // The copy is taken after the layout's own blocks, so child layouts they add to it are included,
  // while additions during the loop cannot invalidate the iteration.
  for (const auto& child : std::vector(child_layouts_))
    child->reapply_now();
  return std::static_pointer_cast<TreeLayout>(self());
}

void TreeLayout::run_reapply_blocks() {
  const size_t recorded = reapply_blocks_.size();
  // With 4 blocks recorded at the start, the pass is stopped when it reaches index 4 + 4 *
  // kMaxDeferredPasses.
  const size_t bound = recorded + std::max<size_t>(recorded, 1) * kMaxDeferredPasses;
  // The list is read as it grows: a block recorded during the pass runs in it.
  for (size_t i = 0; i < reapply_blocks_.size(); ++i) {
    if (i >= bound) {
      // Counted before the resize, which cuts the list back to the blocks recorded before the
      // pass.
      const size_t dropped = reapply_blocks_.size() - recorded;
      reapply_blocks_.resize(recorded);
      throw InvalidDeferredError("The reapply blocks of " + description() +
                                 " kept recording new ones during one run; " +
                                 std::to_string(dropped) + " blocks recorded in it were dropped");
    }
    // Copied, because a body that records a block can make the vector move its storage while this
    // one is still running.
    ReapplyBlock pair = reapply_blocks_[i];
    if (!pair.receiver.lock()) continue;
    context(pair.element, pair.body);
  }
}

TreeLayout& TreeLayout::reapply(const Body& body) {
  if (!body) throw std::invalid_argument("Block required");
  Element element = context_;
  // A helper without a context of its own borrows the current target of the layout it serves.
  if (element.is_nil() && !is_parent_layout()) element = parent_layout()->current_context();
  if (element.is_nil()) throw InvalidDeferredError("reapply must be run inside of a context");
  if (is_reapply()) {
    // A body run at once may call `reapply` again, which runs at once too; the depth limit turns
    // endless nesting into an error.
    if (reapply_depth_ >= kMaxDeferredPasses)
      throw InvalidDeferredError("The reapply blocks of " + description() +
                                 " kept running one another at once");
    ++reapply_depth_;
    struct Lower {
      int& depth;
      ~Lower() { --depth; }
    } lower{reapply_depth_};
    body();
  }
  // Recorded after the immediate run, so a body that throws there is not kept. The list belongs to
  // the owner, but the lifetime of this receiver decides whether the block still runs.
  owner().reapply_blocks_.push_back(ReapplyBlock{element, body, std::weak_ptr<BaseLayout>(self())});
  return *this;
}

TreeLayout& TreeLayout::always(const Body& body) {
  if (!body) throw std::invalid_argument("Block required");
  // During a reapply run `is_initial()` is false and `reapply` runs the body itself, so the body
  // is not run twice by this call.
  if (is_initial()) body();
  return reapply(body);
}

TreeLayout& TreeLayout::initial(const Body& body) {
  if (!body) throw std::invalid_argument("Block required");
  std::fputs(
      "the `initial` method is no longer necessary!  all code that *isn't in a `reapply` block is "
      "now only applied during initial setup.\n",
      stdout);
  std::fflush(stdout);
  // Nothing is recorded, so `reapply_now` does not repeat this body.
  if (is_initial()) body();
  return *this;
}

void TreeLayout::declare_views(pf::ClassInfo& cls, const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    // The name is captured by copy because the methods outlive the vector it came from.
    cls.define_method(n, [n](pf::Object& self, const pf::Args&, const pf::Block&) {
      auto& t = dynamic_cast<TreeLayout&>(self);
      auto it = t.declared_views_.find(n);
      // A cached element, or one set by the writer, wins over the table, even after its id was
      // forgotten.
      if (it != t.declared_views_.end() && it->second.truthy()) return it->second;
      // Tried before building, so that the reader works inside `layout` for elements already
      // added. The id is a symbol, so an element named with a string is not found.
      pf::Value v = t.get_view(sym(n));
      if (!v.truthy()) {
        if (!t.is_built()) t.build_view();
        // Searched again because the build may have filled the slot through the writer, and an
        // insertion may have invalidated the earlier iterator.
        auto again = t.declared_views_.find(n);
        v = (again != t.declared_views_.end() && again->second.truthy()) ? again->second
                                                                         : t.get_view(sym(n));
      }
      // A nil is stored too but fails the truthy test above, so the next read searches again.
      t.declared_views_[n] = v;
      return v;
    });
    cls.define_method(n + "=", [n](pf::Object& self, const pf::Args& args, const pf::Block&) {
      auto& t = dynamic_cast<TreeLayout&>(self);
      t.declared_views_[n] = args.empty() ? pf::Value() : args[0];
      return t.declared_views_[n];
    });
  }
}

}  // namespace DiruziRev
