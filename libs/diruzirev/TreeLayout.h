#pragma once
// A layout that builds a tree of elements once, from its `layout` method: `root` makes the root,
// `add` makes an element, names it with an id, adds it to the current target through the
// target's helper (`add_child`) and runs the style method named after the id followed by
// "_style" with the element as current target. Elements are found again by id.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "libs/diruzirev/BaseLayout.h"

namespace DiruziRev {

class TreeLayout : public BaseLayout {
 public:
  explicit TreeLayout(const pf::Dictionary& options = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // The root element, building the tree on first use. A preset root is held weakly once built:
  // when its owner has let it go, this answers nil (the tree is not built again).
  Element view() override;
  std::shared_ptr<TreeLayout> build();
  bool is_built() const;
  bool is_build() const { return is_built(); }
  bool is_assigning_root() const { return assign_root_ == true; }

  // Inside `layout` only, once. A symbol alone is the id (the root is then the preset root or
  // the default root); an element or a class makes the root, named with `id` when given.
  Element root(const pf::Value& element, const pf::Value& id = {}, const Body& body = {});
  Element root(pf::ClassInfo& cls, const pf::Value& id = {}, const Body& body = {});
  // Makes (a class) or takes (an element or a layout) an element, names it and styles it
  // without adding it anywhere.
  Element create(const pf::Value& element, const pf::Value& id = {}, const Body& body = {});
  Element create(pf::ClassInfo& cls, const pf::Value& id = {}, const Body& body = {});
  // Makes or takes an element, names it, adds it to the current target and styles it. For a
  // layout (class or object) the element is its root view and the layout becomes a child layout.
  Element add(const pf::Value& element, const pf::Value& id = {},
              const pf::Dictionary& options = {}, const Body& body = {});
  Element add(pf::ClassInfo& cls, const pf::Value& id = {}, const pf::Dictionary& options = {},
              const Body& body = {});
  Element add(pf::ClassInfo& cls, const pf::Value& id, const Body& body) {
    return add(cls, id, pf::Dictionary{}, body);
  }
  Element add(const pf::Value& element, const pf::Value& id, const Body& body) {
    return add(element, id, pf::Dictionary{}, body);
  }
  template <class V>
  Element add(const pf::Value& id = {}, const pf::Dictionary& options = {}, const Body& body = {}) {
    return add(V::klass(), id, options, body);
  }
  template <class V>
  Element add(const pf::Value& id, const Body& body) {
    return add(V::klass(), id, pf::Dictionary{}, body);
  }

  // Appends the element to the id's list (and the id to the element's ids); answers the list.
  std::shared_ptr<pf::Array> name_element(const Element& element, const pf::Value& id);
  const std::vector<std::shared_ptr<TreeLayout>>& child_layouts() const { return child_layouts_; }
  Element create_default_root_context() override;

  // ---- Lookup by id (a helper asks its parent layout) ----
  Element get(const pf::Value& id);
  Element first(const pf::Value& id) { return get(id); }
  Element last(const pf::Value& id);
  // The table's own list for the id (a new empty one when the id has none).
  std::shared_ptr<pf::Array> all(const pf::Value& id);
  Element nth(const pf::Value& id, int64_t index);
  // The same, with a child layout replaced by its root view.
  Element get_view(const pf::Value& id) override;
  Element last_view(const pf::Value& id);
  pf::Array all_views(const pf::Value& id);
  Element nth_view(const pf::Value& id, int64_t index);

  // ---- Neighbours in the tree (a helper asks its parent layout) ----
  // The element of the id that follows (`next`) or closest precedes (`prev`) the start among the
  // start's siblings, or that `DiruziRev::nearest` meets first from the start. The start is an
  // element, an element id (its first element) or a constraints target (its view); without one,
  // the current target. A start that is nil (or names nothing) answers nil.
  Element next(const pf::Value& id);
  Element next(const pf::Value& id, const pf::Value& from);
  Element prev(const pf::Value& id);
  Element prev(const pf::Value& id, const pf::Value& from);
  Element nearest(const pf::Value& id);
  Element nearest(const pf::Value& id, const pf::Value& from);

  // ---- Forgetting and removing (a helper asks its parent layout; each builds the tree first) ----
  // Leaves the id with no list; answers the list it had (the table's own) or a new empty one.
  std::shared_ptr<pf::Array> forget(const pf::Value& id);
  // Takes every occurrence of the view out of the id's list; answers the view when it was there.
  Element forget_view(const pf::Value& id, const pf::Value& view);
  // `forget_view`, then the same for every subview that carries ids, under each of its ids,
  // depth first; the walk does not go below a subview without ids.
  Element forget_tree(const pf::Value& id, const pf::Value& view);
  // `forget`, then each forgotten element leaves the tree (`remove_child` of the root's helper),
  // in naming order.
  std::shared_ptr<pf::Array> remove(const pf::Value& id);
  // `forget_tree`, then the view leaves the tree when it was listed under the id.
  Element remove_view(const pf::Value& id, const pf::Value& view);

  // ---- Reapplying ----
  // Builds the layout when needed, then runs every recorded reapply block again, each with its
  // element as current target, then the same for the child layouts. `is_reapply()` is true only
  // meanwhile. A pass whose blocks keep recording new ones beyond a bound stops with
  // InvalidDeferredError; the blocks recorded before the pass stay.
  std::shared_ptr<TreeLayout> reapply_now();
  bool is_reapply() const;
  bool is_initial() const;
  // Records the body with the current target (of the receiver, else of its parent layout) on the
  // parent layout; runs it at once during the receiver's reapply run. The record holds the
  // receiver weakly: once the receiver is gone, its blocks are skipped. Answers the receiver.
  TreeLayout& reapply(const Body& body);
  // Runs the body now outside reapply runs, then records it as `reapply` does.
  TreeLayout& always(const Body& body);
  // Prints that the word is no longer needed and runs the body now outside reapply runs.
  TreeLayout& initial(const Body& body);
  struct ReapplyBlock {
    pf::Value element;
    Body body;
    std::weak_ptr<BaseLayout> receiver;
  };
  const std::vector<ReapplyBlock>& reapply_blocks() const { return reapply_blocks_; }
  void run_reapply_blocks();

  // Gives the class a reader per name that answers the element of that id (building the tree
  // when it is not built yet), and a writer "<name>=".
  static void declare_views(pf::ClassInfo& cls, const std::vector<std::string>& names);

 protected:
  // The hook that layouts override to build their tree.
  virtual void layout() {}
  // The root made when `layout` names none; tree layouts for a kind of element supply it.
  virtual Element default_root();
  Element build_view();
  Element initialize_element(const pf::Value& element, const pf::Value& id);
  Element initialize_element(pf::ClassInfo& cls, const pf::Value& id);
  pf::Value style_and_context(const Element& element, const pf::Value& id, const Body& body);

 private:
  friend class BaseLayout;
  // The id's list as the table holds it (null when the id is absent or has no list).
  std::shared_ptr<pf::Array> listed(const pf::Value& id) const;
  // The start of a neighbour lookup, resolved.
  Element start_of(const pf::Value& from);
  // The tree layout the receiver serves (itself when it serves none).
  TreeLayout& owner();
  Element take_element(const Element& element, const std::shared_ptr<TreeLayout>& layout,
                       const pf::Value& id);
  Element root_from(const Element& made_or_given, const pf::Value& id, const Body& body);
  void check_root_allowed();
  static std::string id_key(const pf::Value& id);

  Element view_strong_;
  std::weak_ptr<pf::Object> view_weak_;
  bool view_is_weak_ = false;
  std::optional<bool> assign_root_;
  std::unordered_map<std::string, std::shared_ptr<pf::Array>> elements_;
  std::vector<std::shared_ptr<TreeLayout>> child_layouts_;
  std::vector<ReapplyBlock> reapply_blocks_;
  // How deep blocks recorded during a reapply run run one another at once.
  int reapply_depth_ = 0;
  std::unordered_map<std::string, pf::Value> declared_views_;
  bool building_ = false;
};

}  // namespace DiruziRev
