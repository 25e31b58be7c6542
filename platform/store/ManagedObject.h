#pragma once
// A managed object: one row of an entity as seen by one context. Its context hands out exactly
// one managed object per row (so objects may be compared by address within a context), keeps
// track of what was changed since the last save, and keeps both sides of every relationship in
// step. An object belongs to its context's queue; use it only there.

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/store/Model.h"
#include "platform/store/ObjectID.h"
#include "platform/store/PointerMap.h"

namespace platform::store {

class ManagedObjectContext;

namespace detail {
// Whether a stored value is unchanged: an integer and a float of the same amount are equal
// values but different stored ones, so the kinds must agree too.
inline bool is_same_value(const platform::foundation::Value& a,
                          const platform::foundation::Value& b) {
  return a.kind() == b.kind() && a == b;
}
}  // namespace detail
using ManagedObjectPtr = std::shared_ptr<class ManagedObject>;

class ManagedObject : public platform::foundation::Object {
 public:
  ManagedObject();
  ~ManagedObject() override;

  // Classes that stand for entities register a factory under the entity's class name; objects of
  // entities whose class has none are plain ManagedObjects.
  using Factory = std::function<ManagedObjectPtr()>;
  static void register_class(const std::string& class_name, Factory factory);
  // The factory for entities whose class has none registered (plain ManagedObjects without one).
  static void set_default_factory(Factory factory);
  static ManagedObjectPtr make_for(const EntityDescription& entity);
  // Moves with every `register_class` and `set_default_factory`: while it stays, `make_for` makes
  // objects of the same classes.
  static uint64_t classes_version();

  const EntityDescription& entity() const { return *entity_; }
  ManagedObjectID object_id() const;
  // The context, or nothing once the object was deleted and saved or its context is gone.
  std::shared_ptr<ManagedObjectContext> managed_object_context() const;

  bool is_inserted() const;
  bool is_updated() const;
  bool is_deleted() const;
  bool has_changes() const;

  // Attributes by name; a to-one relationship answers its object (or nil) and a to-many one the
  // list of its objects. Unknown names throw std::invalid_argument.
  platform::foundation::Value value(std::string_view key) const;
  // Sets an attribute (converted to its type; a wrong kind throws std::invalid_argument) or a
  // to-one relationship (an object of this context, or nil).
  void set_value(std::string_view key, const platform::foundation::Value& value);
  // Sets the attributes at these indexes of the entity's attributes to the values, in order,
  // exactly as set_value by their names does one after another, under one lock.
  void set_attribute_values(std::span<const size_t> attribute_indexes,
                            std::span<const platform::foundation::Value> values);
  bool has_attribute(std::string_view key) const { return entity_->attribute(key) != nullptr; }
  // Counts the object as changed until the next save even where no value differs, so that the
  // save stamps it (its update time) like any changed object. A set of a value an attribute
  // already holds changes nothing; this is for the saves that stand for a change all the same.
  void touch();

  ManagedObjectPtr to_one(std::string_view relationship) const;
  // The ID a to-one relationship holds (null for nil), without reading the object.
  ManagedObjectID to_one_id(std::string_view relationship) const;
  void set_to_one(std::string_view relationship, const ManagedObjectPtr& object);
  // The objects of a to-many relationship, in row order (unsaved ones last).
  std::vector<ManagedObjectPtr> to_many(std::string_view relationship) const;
  void add_to_many(std::string_view relationship, const ManagedObjectPtr& object);
  void remove_from_many(std::string_view relationship, const ManagedObjectPtr& object);

  // The attributes and to-one relationships changed since the last save, with their new values.
  platform::foundation::Dictionary changed_values() const;
  // The value an attribute had at the last fetch or save.
  platform::foundation::Value committed_value(std::string_view key) const;

  std::string description() const override;

 protected:
  // Called after the object was filled from the store, and after it was inserted.
  virtual void awake_from_fetch() {}
  virtual void awake_from_insert() {}

 private:
  friend class ManagedObjectContext;
  friend struct ContextAccess;

  // What a save reads of every changed object lies together at the start: the entity, the
  // flags (packed into one word), the ID, the values and the to-one IDs.
  const EntityDescription* entity_ = nullptr;
  bool inserted_ = false;
  bool deleted_ = false;
  bool tracked_ = false;              // listed among the context's changed objects
  bool committed_current_ = false;    // see `committed_`
  bool to_many_known_empty_ = false;  // see `to_many_`
  bool touched_ = false;              // see `touch`; cleared with the committed state
  ManagedObjectID id_;
  std::vector<platform::foundation::Value> values_;  // attributes
  std::vector<ManagedObjectID> to_one_;              // per to-one relationship (`to_one_index`)
  std::weak_ptr<ManagedObjectContext> context_;
  // The attributes and to-one IDs at the last save or fetch. Right after one they equal the
  // current ones and are not copied (`committed_current_`) until something changes; no copy
  // stands for all nil (a new object). Kept apart, as few objects change at a time.
  struct Committed {
    std::vector<platform::foundation::Value> values;
    std::vector<ManagedObjectID> to_one;
  };
  std::unique_ptr<Committed> committed_;
  const platform::foundation::Value& committed_at(size_t i) const {
    static const platform::foundation::Value nil;
    return committed_current_ ? values_[i] : committed_ ? committed_->values[i] : nil;
  }
  const ManagedObjectID& to_one_committed_at(size_t i) const {
    static const ManagedObjectID none;
    return committed_current_ ? to_one_[i] : committed_ ? committed_->to_one[i] : none;
  }
  // Called before `values_` or `to_one_` change: keeps what was committed.
  void keep_committed() {
    if (!committed_current_) return;
    committed_ = std::make_unique<Committed>(Committed{values_, to_one_});
    committed_current_ = false;
  }
  // The committed values as vectors of their own, to be written to in place.
  void own_committed() {
    keep_committed();
    if (!committed_) committed_ = std::make_unique<Committed>();
    committed_->values.resize(values_.size());
    committed_->to_one.resize(to_one_.size());
  }
  // After a save or a fetch: what the object holds now is what is committed.
  void commit_current() {
    committed_current_ = true;
    committed_.reset();
    touched_ = false;
  }
  // The objects of a to-many relationship, in the order they joined, with a set for quick
  // membership tests (IDs are interned, so a node stands for its row).
  struct RelatedIds {
    std::vector<ManagedObjectID> ids;
    detail::PointerSet<const detail::IdNode*> members;
    void add(const ManagedObjectID& id) {
      if (members.insert(id.node())) ids.push_back(id);
    }
    void remove(const ManagedObjectID& id) {
      if (members.erase(id.node()))
        ids.erase(std::find_if(ids.begin(), ids.end(),
                               [&](const ManagedObjectID& x) { return x.node() == id.node(); }));
    }
  };
  // One slot per to-many relationship (`to_many_index`), loaded on first use. Most objects never
  // need theirs, so no slots at all stand for every slot alike: known to be empty (a new object)
  // when `to_many_known_empty_`, else not loaded.
  std::vector<std::optional<RelatedIds>> to_many_;
  // The slot, the slots made first when there are none.
  std::optional<RelatedIds>& to_many_slot(size_t i) {
    if (to_many_.empty())
      to_many_.assign(entity_->to_many_count(), to_many_known_empty_
                                                    ? std::optional<RelatedIds>(RelatedIds())
                                                    : std::optional<RelatedIds>());
    return to_many_[i];
  }
  // The relationship's objects when they are loaded or known to be none (to add to); makes the
  // slots only in the second case.
  RelatedIds* known_to_many(size_t i) {
    if (to_many_.empty() && !to_many_known_empty_) return nullptr;
    auto& slot = to_many_slot(i);
    return slot ? &*slot : nullptr;
  }
  // The relationship's objects when they are loaded and not known to be none (nothing to
  // remove from otherwise); makes no slots.
  RelatedIds* loaded_to_many(size_t i) {
    return to_many_.empty() || !to_many_[i] ? nullptr : &*to_many_[i];
  }
  // Every slot empty (a new object) or not loaded.
  void reset_to_many(bool known_empty) {
    std::vector<std::optional<RelatedIds>>().swap(to_many_);
    to_many_known_empty_ = known_empty;
  }
};

}  // namespace platform::store
