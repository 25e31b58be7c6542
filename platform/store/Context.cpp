/*
 * Keeps one in-memory object per ID and carries changes between those objects, parent contexts and
 * an SQLite store. Reads go through `plan`, which looks for unsaved objects up the parent chain
 * and so decides whether SQL can answer alone or part of the work must be done in memory. Writes
 * to objects call `keep_committed` and `track`, which fill the `dirty` list that saving, rollback
 * and the change queries all work from. `save` validates that list, then copies it into the parent
 * or writes it to the store in one transaction, and finally makes the current values the committed
 * ones. The public methods that touch objects lock the context's recursive mutex before they enter
 * `Impl`; locks are taken from child to parent, and the connection's mutex comes after them.
 */
#include "platform/store/Context.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "platform/store/ContextImpl.h"

namespace platform::store {

namespace pf = platform::foundation;

namespace {

// Numbers the labels of the private queues, so that two contexts made on different threads still
// get different labels.
std::atomic<uint64_t> g_queue_counter{0};
// A null ID with a lasting address: `set_to_one` binds a reference to it when there is no
// destination.
const ManagedObjectID kNoId;

// Reads one column as the attribute's declared type. SQL NULL gives nil whatever the type is, so a
// missing number stays distinct from 0 and a missing boolean from false.
pf::Value decode_column(const sql::Statement& st, int col, AttributeType type) {
  if (st.column_is_null(col)) return {};
  switch (type) {
    case AttributeType::String:
      return pf::Value(st.column_text(col));
    case AttributeType::Integer:
      return pf::Value(st.column_int(col));
    case AttributeType::Double:
      return pf::Value(st.column_double(col));
    case AttributeType::Boolean:
      return pf::Value(st.column_int(col) != 0);
    case AttributeType::Date:
      return pf::Value(pf::Date(st.column_double(col)));
    case AttributeType::Binary:
      return pf::Value(pf::Data(st.column_blob(col)));
  }
  return {};
}

// Runs `body` with the connection's mutex held, turning SQLite failures into store errors.
template <class F>
bool with_sql(sql::Connection& c, StoreErrorCode code, const char* what, StoreError* error,
              F&& body) {
  // Held for the whole body, so that the statements of a transaction are not mixed with those of
  // another user of the same connection. The body may call functions that lock it again only if
  // that mutex allows it.
  std::lock_guard lock(c.mutex());
  try {
    body();
    return true;
  } catch (const sql::SqliteFailure& f) {
    // Just SQLite failures become store errors here; any other exception leaves through the
    // caller, after `body` has done its own cleanup.
    report(error, StoreError::make(code, what, f.message, c.path()));
    return false;
  }
}

}  // namespace

// Decodes the current row of a statement whose columns follow `schema::select_list`: the row id at
// 0, the attributes from 1, then the relationships that have a column. With two attributes and one
// such relationship, the attributes are columns 1 and 2 and the relationship is column 3. A change
// to the order of the select list has to be matched here.
RowState decode_row(const PersistentStoreCoordinator& store, const EntityDescription& entity,
                    const sql::Statement& st) {
  RowState state;
  int col = 1;
  state.attributes.reserve(entity.attributes().size());
  for (const auto& a : entity.attributes())
    state.attributes.push_back(decode_column(st, col++, a.type));
  // Sized up front, since the slots are filled by `to_one_index` and not in column order; a slot
  // whose column is NULL keeps its null ID.
  state.to_one.resize(entity.to_one_count());
  for (const auto& r : entity.relationships()) {
    // A relationship without a column takes no place in the select list, so `col` must not move
    // for it.
    if (!r.has_column()) continue;
    if (!st.column_is_null(col))
      state.to_one[r.to_one_index] = store.permanent_id(*r.destination, st.column_int(col));
    // Advances for a NULL column too; otherwise the relationships after it would read their
    // neighbour's column.
    ++col;
  }
  return state;
}

// ---------------------------------------------------------------------------------------------
// Impl

PersistentStoreCoordinator& ManagedObjectContext::Impl::store() const {
  // The root context's coordinator, found by walking up the parents. Throws `std::logic_error`
  // when the chain ends without one, so callers that want to report this case instead check
  // `persistent_store_coordinator()` first.
  if (coordinator) return *coordinator;
  if (parent) return parent->d_->store();
  throw std::logic_error("the context has neither a store coordinator nor a parent context");
}

// The whole chain shares the root's connection: a child asks its parent, under the parent's mutex,
// until a context without a parent answers.
sql::Connection& ManagedObjectContext::Impl::root_connection() {
  if (parent) {
    std::lock_guard lock(parent->d_->mutex);
    return parent->d_->root_connection();
  }
  // Opened at first use and kept until the coordinator changes. A failure to open is thrown as an
  // `SqliteFailure`, so the same catch blocks that handle failing statements turn it into a store
  // error.
  if (!connection) {
    StoreError error;
    connection = store().open_connection(&error);
    if (!connection) throw sql::SqliteFailure{SQLITE_CANTOPEN, error.reason};
  }
  return *connection;
}

// Looks in this context's memory alone, without reading the store or the parent. The table is
// keyed by the address of the ID's node; a null ID is answered before the lookup.
ManagedObjectPtr ManagedObjectContext::Impl::registered_object(const ManagedObjectID& id) const {
  if (id.is_null()) return nullptr;
  auto it = registered.find(id.node());
  return it == registered.end() ? nullptr : it->second;
}

// Puts the object on the `dirty` list once. `tracked_` mirrors membership of that list, so code
// that takes an object off the list also has to clear the flag; left set, it would make later
// changes to the object go unnoticed by a save.
void ManagedObjectContext::Impl::track(const ManagedObjectPtr& object) {
  if (object->tracked_) return;
  object->tracked_ = true;
  dirty.push_back(object);
}

void ManagedObjectContext::Impl::track(ManagedObject& object) {
  if (object.tracked_) return;
  object.tracked_ = true;
  // The list holds shared pointers, so a changed object stays alive until it is saved or rolled
  // back, even when the caller has let go of it.
  dirty.push_back(std::static_pointer_cast<ManagedObject>(object.shared_from_this()));
}

// Reads one row from the store, past any unsaved state in memory. Gives nothing when the row does
// not exist.
std::optional<RowState> ManagedObjectContext::Impl::load_row(const EntityDescription& entity,
                                                             int64_t row_id) {
  sql::Connection& c = root_connection();
  // The cached statement belongs to the connection, so the lock has to cover binding, stepping and
  // decoding; another thread could otherwise rebind it halfway.
  std::lock_guard lock(c.mutex());
  sql::Statement& st = c.cached("SELECT " + schema::select_list(entity, "t0") + " FROM " +
                                schema::table(entity) + " t0 WHERE t0.Z_PK = ?");
  st.bind_int(1, row_id);
  if (!st.step()) return std::nullopt;
  RowState state = decode_row(store(), entity, st);
  st.reset();
  return state;
}

// The state of an object as this context's source has it: the nearest ancestor that has it
// registered answers from memory, unsaved changes included, and the store's row counts only when
// none does.
std::optional<RowState> ManagedObjectContext::Impl::row_state(const ManagedObjectID& id) {
  if (parent) {
    Impl& p = *parent->d_;
    std::lock_guard lock(p.mutex);
    if (auto object = p.registered_object(id)) {
      // A deletion in the parent that is not saved yet already hides the object from its children,
      // although its row is still in the store.
      if (object->deleted_) return std::nullopt;
      return RowState{object->values_, object->to_one_};
    }
    return p.row_state(id);
  }
  // At the root a temporary ID that is not in memory has no row to look for.
  if (id.is_temporary_id()) return std::nullopt;
  return load_row(id.entity(), id.row_id());
}

// Turns a row's state into a registered object. If the ID already has an object, that one is
// returned and the state is dropped, which keeps one object per ID and protects its unsaved
// changes from being overwritten.
ManagedObjectPtr ManagedObjectContext::Impl::materialize(const ManagedObjectID& id,
                                                         RowState state) {
  if (auto existing = registered_object(id)) return existing;
  const EntityDescription& entity = id.entity();
  ManagedObjectPtr object = ManagedObject::make_for(entity);
  object->entity_ = &entity;
  object->id_ = id;
  object->context_ = self;
  object->values_ = std::move(state.attributes);
  object->to_one_ = std::move(state.to_one);
  // The values just loaded become the committed state, so the new object does not count as
  // changed.
  object->commit_current();
  registered.emplace(id.node(), object);
  // Runs after registration, so a hook that looks up the same ID finds this object instead of
  // making a second one.
  object->awake_from_fetch();
  return object;
}

// Finds the object in this context or brings it in, from the parent chain or from the store. Null
// means a null ID, no such row, or an object deleted in an ancestor; an object deleted in this
// very context is still returned, so callers test `deleted_` themselves.
ManagedObjectPtr ManagedObjectContext::Impl::object_for_id(const ManagedObjectID& id) {
  if (id.is_null()) return nullptr;
  if (auto existing = registered_object(id)) return existing;
  auto state = row_state(id);
  if (!state) return nullptr;
  return materialize(id, std::move(*state));
}

// Sets a to-one relationship and keeps its inverse in step. For a to-many inverse, the object's ID
// moves from the old owner's list to the new one's. For a one-to-one inverse up to four objects
// change: with A-X and B-Y linked, pointing A at Y clears X's link to A and B's link to Y, then
// links Y and A to one another.
void ManagedObjectContext::Impl::set_to_one(ManagedObject& object, const RelationshipDescription& r,
                                            ManagedObject* destination) {
  const ManagedObjectID& new_id = destination ? destination->id_ : kNoId;
  const ManagedObjectID& current = object.to_one_[r.to_one_index];
  // Nothing is recorded when the link stays as it is, so setting the same destination again does
  // not make the object dirty. The null test goes with the comparison here as in the other places
  // that compare links.
  if (current == new_id && current.is_null() == new_id.is_null()) return;
  // A copy: the slot changes below while the old object is still looked for.
  const ManagedObjectID old_id = current;
  if (r.inverse) {
    const RelationshipDescription& inv = *r.inverse;
    if (inv.to_many) {
      // The old owner is looked for in memory alone: if it is not registered it has no list to
      // correct, and a list loaded later comes from the current links.
      if (auto old = registered_object(old_id))
        if (auto* related = old->loaded_to_many(inv.to_many_index)) related->remove(object.id_);
      if (destination)
        if (auto* related = destination->known_to_many(inv.to_many_index)) related->add(object.id_);
    } else {
      // Here the old partner is loaded if need be, since its own link is stored and has to be
      // changed. It is cleared only while it still points back at this object.
      if (auto old = object_for_id(old_id); old && old->to_one_[inv.to_one_index] == object.id_) {
        // `keep_committed` goes before the write: saves compare with the committed state and
        // rollback restores it, so it must be kept before the value is replaced.
        old->keep_committed();
        old->to_one_[inv.to_one_index] = ManagedObjectID();
        track(old);
      }
      if (destination) {
        // Copied, because the destination's slot is overwritten further down while the partner's
        // ID is still in use.
        const ManagedObjectID partner_id = destination->to_one_[inv.to_one_index];
        // The destination's present partner would be left pointing at an object that no longer
        // points back, so its link is cleared first. When that partner is this object there is
        // nothing to undo.
        if (!partner_id.is_null() && !(partner_id == object.id_)) {
          if (auto partner = object_for_id(partner_id)) {
            partner->keep_committed();
            partner->to_one_[r.to_one_index] = ManagedObjectID();
            track(partner);
          }
        }
        destination->keep_committed();
        destination->to_one_[inv.to_one_index] = object.id_;
        track(*destination);
      }
    }
  }
  // The object's own side comes last, because the steps above still compare with its old link.
  object.keep_committed();
  object.to_one_[r.to_one_index] = new_id;
  track(object);
}

// Fills a to-many slot at first use by fetching the objects whose inverse points at this one, then
// answers from the slot. The reference returned points into the object: code that changes links or
// deletes objects while it walks the list must take a copy, as `delete_object` does.
const std::vector<ManagedObjectID>& ManagedObjectContext::Impl::load_to_many(
    ManagedObject& object, const RelationshipDescription& r) {
  if (!object.to_many_slot(r.to_many_index)) {
    FetchRequest request;
    request.entity_name = r.destination->name();
    request.predicate = Predicate::comparison(r.inverse->name, Predicate::Op::Equal,
                                              pf::Value(object.shared_from_this()));
    ManagedObject::RelatedIds related;
    for (const auto& o : fetch(request))
      related.add(o->id_);
    object.to_many_[r.to_many_index] = std::move(related);
  }
  return object.to_many_[r.to_many_index]->ids;
}

// For each owner, the IDs of its related objects and the asked attributes, without making objects
// for plain rows. `out` runs parallel to `owners`. The values of a group lie flat, one run per ID:
// with two attributes and IDs a and b they are a0, a1, b0, b1.
std::vector<ManagedObjectContext::RelatedValues> ManagedObjectContext::Impl::related_values(
    const std::vector<ManagedObjectID>& owners, const RelationshipDescription& r,
    const std::vector<size_t>& attributes) {
  std::vector<ManagedObjectContext::RelatedValues> out(owners.size());
  const EntityDescription& destination = *r.destination;
  auto add_object = [&](ManagedObjectContext::RelatedValues& related, const ManagedObject& o) {
    related.ids.push_back(o.id_);
    for (const size_t a : attributes)
      related.values.push_back(o.values_[a]);
  };
  // The unsaved objects of the destination, up the chain: they answer from memory, their rows
  // (if any) do not count.
  FetchRequest probe;
  probe.entity_name = destination.name();
  // This condition is not run. The probe just has `plan` collect the unsaved objects of the
  // destination entity.
  probe.predicate = Predicate::comparison(r.inverse->name, Predicate::Op::Equal, pf::Value());
  const Plan p = plan(probe);

  // Owners whose relationship is in memory, that are not saved, or that read through a parent
  // answer from their objects; the others from the store's rows, a group of them a statement.
  std::unordered_map<int64_t, size_t> by_row;
  for (size_t i = 0; i < owners.size(); ++i) {
    const ManagedObjectID& id = owners[i];
    if (id.is_null()) continue;
    ManagedObjectPtr owner = registered_object(id);
    // Rows may answer only at the root, for a saved owner whose list is not in memory. A list in
    // memory can hold unsaved changes, and a parent can hold changes that the rows do not show.
    if (!parent && !id.is_temporary_id() && !(owner && owner->loaded_to_many(r.to_many_index))) {
      by_row.emplace(id.row_id(), i);
      continue;
    }
    if (!owner) owner = object_for_id(id);
    if (!owner) continue;
    // Copied, since bringing the members in can run hooks and further fetches while the loop walks
    // the list.
    const std::vector<ManagedObjectID> members = load_to_many(*owner, r);
    for (const auto& m : members)
      if (auto o = object_for_id(m); o && !o->deleted_) add_object(out[i], *o);
  }
  if (by_row.empty()) return out;

  std::vector<int64_t> rows;
  rows.reserve(by_row.size());
  for (const auto& [row, i] : by_row)
    rows.push_back(row);
  // Sorted so that the groups follow row order and equal sets of owners give the same bindings,
  // whatever order the hash map has.
  std::sort(rows.begin(), rows.end());
  std::string columns;
  for (const size_t a : attributes)
    columns += ", t0." + sql::quote(destination.attributes()[a].name);
  const std::string owner_column = "t0." + sql::quote(r.inverse->column_name());
  sql::Connection& c = root_connection();
  PersistentStoreCoordinator& coordinator = store();
  for (size_t at = 0; at < rows.size(); at += Predicate::kRowIdGroup) {
    const size_t n = std::min(Predicate::kRowIdGroup, rows.size() - at);
    // Filled up to a power of two with its last row, so that a few statement texts serve.
    const size_t slots = std::bit_ceil(n);
    std::string listed;
    for (size_t k = 0; k < slots; ++k)
      listed += k ? ", ?" : "?";
    const std::string sql_text = "SELECT t0.Z_PK, " + owner_column + columns + " FROM " +
                                 schema::table(destination) + " t0 WHERE " + owner_column +
                                 " IN (" + listed + ")";
    std::lock_guard lock(c.mutex());
    sql::Statement& st = c.cached(sql_text);
    // `min(k, n - 1)` is what repeats the last row in the spare slots.
    for (size_t k = 0; k < slots; ++k)
      st.bind_int(static_cast<int>(k + 1), rows[at + std::min(k, n - 1)]);
    try {
      // Rows of one owner come together: its group is looked up once.
      int64_t last_owner = 0;
      ManagedObjectContext::RelatedValues* related = nullptr;
      while (st.step()) {
        ManagedObjectID id = coordinator.permanent_id(destination, st.column_int(0));
        // A row with an unsaved object is left out here and answered from memory after the loop,
        // since its link in the store may be out of date.
        if (p.pending_set.count(id.node())) continue;
        // The test of `related` covers the first row, when `last_owner` holds no real owner yet.
        // `at` cannot miss, because the statement asks just for owners listed in `by_row`.
        if (const int64_t owner = st.column_int(1); !related || owner != last_owner) {
          related = &out[by_row.at(owner)];
          last_owner = owner;
        }
        // An object already in this context answers with the values it has in memory, so the
        // result agrees with what the caller sees on the object itself.
        if (const ManagedObjectPtr o = registered_object(id)) {
          add_object(*related, *o);
          continue;
        }
        related->ids.push_back(std::move(id));
        // The asked attributes start at column 2, after the row id and the owner.
        for (size_t k = 0; k < attributes.size(); ++k)
          related->values.push_back(decode_column(st, static_cast<int>(k + 2),
                                                  destination.attributes()[attributes[k]].type));
      }
    } catch (...) {
      // Ends the read before the exception travels on, so the cached statement is not left in the
      // middle of its rows.
      st.reset();
      throw;
    }
    st.reset();
  }
  // Places the unsaved objects by the link they have now: one moved from owner 3 to owner 7
  // appears under 7 alone, its row having been skipped above.
  for (const auto& pending : p.pending) {
    const ManagedObjectPtr o = object_for_id(pending);
    if (!o || o->deleted_) continue;
    const ManagedObjectID& owner = o->to_one_[r.inverse->to_one_index];
    // Row ids are numbered per table, so an owner of another entity could share a number with one
    // of ours. The entity is checked before `by_row` is searched.
    if (owner.is_null() || owner.is_temporary_id() || &owner.entity() != r.inverse->destination)
      continue;
    if (auto found = by_row.find(owner.row_id()); found != by_row.end())
      add_object(out[found->second], *o);
  }
  // In the relationship's order, by row (the store gives an owner's rows in that order as a rule).
  for (const auto& [row, i] : by_row) {
    auto& related = out[i];
    // Groups already in order are left alone; usually just those that gained unsaved objects need
    // sorting.
    if (std::is_sorted(related.ids.begin(), related.ids.end(), in_row_order)) continue;
    // Sorts positions instead of the IDs, so that each ID's run of values can be moved with it.
    std::vector<size_t> order(related.ids.size());
    for (size_t k = 0; k < order.size(); ++k)
      order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return in_row_order(related.ids[a], related.ids[b]);
    });
    ManagedObjectContext::RelatedValues sorted;
    sorted.ids.reserve(order.size());
    sorted.values.reserve(related.values.size());
    for (const size_t k : order) {
      sorted.ids.push_back(std::move(related.ids[k]));
      // The values of position k start at `k * attributes.size()`: with two attributes, those of
      // position 3 are at 6 and 7.
      for (size_t a = 0; a < attributes.size(); ++a)
        sorted.values.push_back(std::move(related.values[k * attributes.size() + a]));
    }
    related = std::move(sorted);
  }
  return out;
}

// Takes a deleted object out of the other ends of its to-one relationships. Just registered
// destinations are corrected, so nothing is loaded for it. The object's own links are left as they
// are, and its to-many relationships belong to the delete rules.
void ManagedObjectContext::Impl::detach_from_inverses(ManagedObject& object) {
  for (const auto& r : object.entity().relationships()) {
    if (r.to_many || !r.inverse) continue;
    const ManagedObjectID dest_id = object.to_one_[r.to_one_index];
    auto dest = registered_object(dest_id);
    if (!dest) continue;
    if (r.inverse->to_many) {
      if (auto* related = dest->loaded_to_many(r.inverse->to_many_index))
        related->remove(object.id_);
    } else if (dest->to_one_[r.inverse->to_one_index] == object.id_) {
      // A one-to-one partner has a stored link of its own, so it is kept, changed and tracked like
      // any other edit; a to-many list is derived from links and needs no saving.
      dest->keep_committed();
      dest->to_one_[r.inverse->to_one_index] = ManagedObjectID();
      track(dest);
    }
  }
}

// Cuts the tie in both directions. The object itself lives on while somebody holds it, but it no
// longer leads to this context.
void ManagedObjectContext::Impl::unregister(const ManagedObjectPtr& object) {
  registered.erase(object->id_.node());
  object->context_.reset();
}

// Deletes an object, with its delete rules when `apply_rules` is set. A save into a parent passes
// false: the child has applied the rules already, and their effects reach the parent as changes of
// their own. A saved object stays registered and tracked until the save removes its row.
void ManagedObjectContext::Impl::delete_object(const ManagedObjectPtr& object, bool apply_rules) {
  if (object->deleted_) return;
  if (apply_rules) {
    // Mark first, so that a cascade that comes back to this object stops here.
    object->deleted_ = true;
    for (const auto& r : object->entity().relationships()) {
      if (r.to_many) {
        // A copy, because `set_to_one` takes each related object out of this very list while the
        // loop runs.
        const std::vector<ManagedObjectID> ids = load_to_many(*object, r);
        for (const auto& id : ids) {
          auto related = object_for_id(id);
          if (!related || related->deleted_) continue;
          if (r.delete_rule == DeleteRule::Cascade)
            delete_object(related, true);
          else if (r.delete_rule != DeleteRule::NoAction)
            set_to_one(*related, *r.inverse, nullptr);
        }
      } else if (r.delete_rule == DeleteRule::Cascade) {
        // A to-one relationship acts on its destination for Cascade alone; with other rules
        // `detach_from_inverses` clears the way back.
        if (auto related = object_for_id(object->to_one_[r.to_one_index]); related && !related->deleted_)
          delete_object(related, true);
      }
    }
    object->deleted_ = false;
  }
  // Done while the object is still registered and its links are intact, as they are what leads to
  // the other ends.
  detach_from_inverses(*object);
  if (object->inserted_) {
    // Never saved anywhere: it simply goes away.
    dirty.erase(std::remove(dirty.begin(), dirty.end(), object), dirty.end());
    object->tracked_ = false;
    object->deleted_ = true;
    unregister(object);
    return;
  }
  object->deleted_ = true;
  track(object);
}

// Asks the processor for the object eight places ahead, so that it is at hand when the loop gets
// there. It only computes addresses and changes nothing, so calling it is never needed for
// correctness. With 10 objects it acts at indexes 0 and 1 and does nothing from 2 on.
void ManagedObjectContext::Impl::prefetch_ahead(const std::vector<ManagedObjectPtr>& objects,
                                                size_t i, bool whole) {
  constexpr size_t kAhead = 8;
  if (i + kAhead >= objects.size()) return;
  const ManagedObject* o = objects[i + kAhead].get();
  __builtin_prefetch(&o->entity_, 1);
  __builtin_prefetch(&o->to_one_, 1);
  // `whole` is for loops that write most of the object, such as `commit_locally`; the others spare
  // the extra requests.
  if (!whole) return;
  __builtin_prefetch(o, 1);
  __builtin_prefetch(&o->committed_, 1);
}

// Checks that the tracked objects have their required attributes, and gathers the missing ones
// before it reports. A single problem is reported as it is, several as the `detailed_errors` of
// one error. Deleted objects are passed over, since their values will not be written.
bool ManagedObjectContext::Impl::validate(StoreError* error) const {
  std::vector<StoreError> problems;
  for (size_t i = 0; i < dirty.size(); ++i) {
    prefetch_ahead(dirty, i);
    const auto& o = dirty[i];
    if (o->deleted_) continue;
    const EntityDescription& entity = o->entity();
    for (const size_t index : entity.required_attributes()) {
      if (!o->values_[index].is_nil()) continue;
      const AttributeDescription& a = entity.attributes()[index];
      StoreError e = StoreError::make(
          StoreErrorCode::ValidationFailed,
          "The operation couldn't be completed. (" + a.name + " is a required value.)",
          a.name + " is a required value.");
      // The metadata names the object, the entity and the key, so that a caller can find the field
      // without taking the message apart.
      e.metadata.set("object", pf::Value(o->id_.uri_representation()));
      e.metadata.set("entity", pf::Value(o->entity().name()));
      e.metadata.set("key", pf::Value(a.name));
      problems.push_back(std::move(e));
    }
  }
  if (problems.empty()) return true;
  if (problems.size() == 1) {
    report(error, std::move(problems.front()));
  } else {
    StoreError e =
        StoreError::make(StoreErrorCode::ValidationFailed, "Multiple validation errors occurred.",
                         std::to_string(problems.size()) + " objects are not valid.");
    e.detailed_errors = std::move(problems);
    report(error, std::move(e));
  }
  return false;
}

// Closes a successful save: current values become the committed ones, new objects count as saved,
// and deleted ones leave the context. It empties `dirty`, so whatever still needs that list must
// come before it.
void ManagedObjectContext::Impl::commit_locally() {
  for (size_t i = 0; i < dirty.size(); ++i) {
    prefetch_ahead(dirty, i, true);
    // Let go while the object is at hand, not in a second pass over them all.
    const ManagedObjectPtr o = std::move(dirty[i]);
    o->tracked_ = false;
    if (o->deleted_) {
      // The local pointer keeps the object alive through `unregister`, which drops the table's own
      // reference.
      unregister(o);
      continue;
    }
    o->inserted_ = false;
    o->commit_current();
  }
  dirty.clear();
}

// Hands the changes to the parent, in memory alone; the store sees them when the root saves. Three
// passes over `dirty`: new objects, then values and links, then deletions. The objects in the
// parent become dirty there in turn.
bool ManagedObjectContext::Impl::save_to_parent(StoreError*) {
  Impl& p = *parent->d_;
  std::lock_guard lock(p.mutex);
  // New objects first, so that relationships between them can be set in the parent.
  for (const auto& o : dirty) {
    // An object the parent already has under this ID is not copied again; the next pass brings its
    // values up to date.
    if (!o->inserted_ || o->deleted_ || p.registered_object(o->id_)) continue;
    const EntityDescription& entity = o->entity();
    ManagedObjectPtr copy = ManagedObject::make_for(entity);
    copy->entity_ = &entity;
    // The copy carries the same ID as the child's object, temporary as it may be, and that is how
    // both contexts recognise it.
    copy->id_ = o->id_;
    copy->context_ = p.self;
    copy->values_ = o->values_;
    // Links start empty and are set in the next pass through `set_to_one`, so that the parent's
    // inverses are kept in step as well.
    copy->to_one_.assign(entity.to_one_count(), ManagedObjectID());
    // New: every to-many relationship is known to be empty.
    copy->reset_to_many(true);
    copy->inserted_ = true;
    p.registered.emplace(copy->id_.node(), copy);
    p.track(copy);
    copy->awake_from_insert();
  }
  for (const auto& o : dirty) {
    if (o->deleted_) continue;
    ManagedObjectPtr target = p.object_for_id(o->id_);
    // If the parent no longer has the object, or has deleted it, the child's changes to it are
    // dropped without an error.
    if (!target || target->deleted_) continue;
    bool changed = false;
    for (size_t i = 0; i < o->values_.size(); ++i) {
      // For a saved object just the values this child changed are copied, so changes the parent
      // made to other attributes survive. A new object has no committed state to compare with, so
      // its values are all copied.
      if (!o->inserted_ && detail::is_same_value(o->values_[i], o->committed_at(i))) continue;
      target->keep_committed();
      target->values_[i] = o->values_[i];
      changed = true;
    }
    if (changed) p.track(target);
    for (const auto& r : o->entity().relationships()) {
      if (r.to_many) continue;
      const ManagedObjectID& id = o->to_one_[r.to_one_index];
      if (!o->inserted_ && id == o->to_one_committed_at(r.to_one_index) &&
          id.is_null() == o->to_one_committed_at(r.to_one_index).is_null())
        continue;
      // The destination is looked up anew in the parent: an object of the child must not be linked
      // into the parent's objects.
      p.set_to_one(*target, r, p.object_for_id(id).get());
    }
  }
  // Deletions come last, once the links that were moved away from the deleted objects have been
  // moved in the parent too.
  for (const auto& o : dirty) {
    if (!o->deleted_) continue;
    if (ManagedObjectPtr target = p.object_for_id(o->id_)) p.delete_object(target, false);
  }
  commit_locally();
  return true;
}

// Writes the tracked changes of a root context in one transaction. The work is sorted into
// inserts, updates and deletes first; row ids are given out before a row is written; IDs and
// objects change only after the commit. A failure therefore leaves the objects dirty as they were,
// and the save can be tried again.
bool ManagedObjectContext::Impl::save_to_store(StoreError* error) {
  PersistentStoreCoordinator& coordinator = store();
  sql::Connection* c = nullptr;
  try {
    c = &root_connection();
  } catch (const sql::SqliteFailure& f) {
    report(error, StoreError::make(StoreErrorCode::SaveFailed, "The store could not be saved.",
                                   f.message, coordinator.store_path()));
    return false;
  }
  // What the save writes, in one look at each object: the new objects per entity (entities in
  // the order their first new object comes), the others that may have changed, the deleted rows.
  struct NewRows {
    const EntityDescription* entity = nullptr;
    std::vector<size_t> objects;  // indexes into `dirty`
    int64_t next_row = 0;
  };
  std::vector<NewRows> inserts;
  // Maps an entity's index to its place in `inserts`, with -1 for none yet, so finding the batch
  // of a new object costs no search.
  std::vector<size_t> entity_slot(coordinator.managed_object_model()->entities().size(),
                                  static_cast<size_t>(-1));
  std::vector<size_t> updates, deletes;
  for (size_t i = 0; i < dirty.size(); ++i) {
    prefetch_ahead(dirty, i);
    const ManagedObject& o = *dirty[i];
    if (o.deleted_) {
      // A deleted object with a temporary ID has no row, so there is nothing to remove.
      if (!o.id_.is_temporary_id()) deletes.push_back(i);
    } else if (o.inserted_) {
      size_t& slot = entity_slot[o.entity_->index()];
      if (slot == static_cast<size_t>(-1)) {
        slot = inserts.size();
        inserts.push_back({o.entity_, {}, 0});
      }
      inserts[slot].objects.push_back(i);
    } else {
      updates.push_back(i);
    }
  }
  // The row of each new object, beside `dirty` (0 for the others), and by its ID.
  std::vector<int64_t> rows(dirty.size(), 0);
  // Row ids of this save by ID node. The temporary IDs are exchanged for permanent ones just at
  // the end, so links between new objects are resolved through this map until then.
  detail::PointerMap<const detail::IdNode*, int64_t> assigned;
  assigned.reserve(dirty.size() - updates.size() - deletes.size());
  auto row_id_of = [&](const ManagedObjectID& id) -> std::optional<int64_t> {
    if (id.is_null()) return std::nullopt;
    if (!id.is_temporary_id()) return id.row_id();
    auto it = assigned.find(id.node());
    // An object that was inserted and deleted again before this save has no row.
    if (it == assigned.end()) return std::nullopt;
    return it->second;
  };
  auto row_of = [&](const ManagedObjectID& id) -> pf::Value {
    const auto row = row_id_of(id);
    return row ? pf::Value(*row) : pf::Value();
  };
  const bool ok =
      with_sql(*c, StoreErrorCode::SaveFailed, "The store could not be saved.", error, [&] {
        // IMMEDIATE takes SQLite's write lock at the start. No other writer can add rows between
        // reading the highest id and inserting the new ones.
        c->exec("BEGIN IMMEDIATE");
        try {
          // Row ids for the new objects: above every id the table ever used, so that a deleted
          // object's ID never names a new row.
          for (NewRows& batch : inserts) {
            // Example: if the sequence stands at 12 and the highest row left is 9, three new
            // objects get 13, 14 and 15; an empty table that was never used starts at 1. Every
            // batch gets its ids before the first INSERT, so that a row can refer to a new object
            // of an entity written later.
            const EntityDescription& e = *batch.entity;
            sql::Statement& seq = c->cached(
                "SELECT max(ifnull((SELECT seq FROM sqlite_sequence WHERE name = ?), 0), "
                "ifnull((SELECT max(Z_PK) FROM " +
                schema::table(e) + "), 0))");
            seq.bind(1, pf::Value(e.name()));
            seq.step();
            batch.next_row = seq.column_int(0) + 1;
            seq.reset();
            for (const size_t i : batch.objects) {
              rows[i] = batch.next_row++;
              assigned.emplace(dirty[i]->id_.node(), rows[i]);
            }
          }
          // New rows go in per entity, many to a statement: one statement's fixed cost (its
          // start, its end, the sequence update) is paid once per batch, not once per row.
          // Foreign keys are checked at the commit, so the order of the entities does not matter.
          for (const NewRows& batch : inserts) {
            const EntityDescription* e = batch.entity;
            std::string cols = "Z_PK", marks = "(?";
            for (const auto& a : e->attributes()) {
              cols += ", " + sql::quote(a.name);
              marks += ", ?";
            }
            for (const auto& r : e->relationships())
              if (r.has_column()) {
                cols += ", " + sql::quote(r.column_name());
                marks += ", ?";
              }
            marks += ")";
            // At most 64 rows, and never more parameters than the smallest SQLite limit (999).
            const size_t columns =
                1 + static_cast<size_t>(std::count(marks.begin(), marks.end(), ','));
            // With 12 columns 83 rows would fit and the cap of 64 holds; with 20 columns it is 49.
            // The outer `max` keeps an entity of more than 999 columns at one row.
            const size_t rows_per_insert = std::max<size_t>(1, std::min<size_t>(64, 999 / columns));
            const std::string head = "INSERT INTO " + schema::table(*e) + " (" + cols + ") VALUES ";
            const std::string single_text = head + marks;
            std::string batch_text = single_text;
            for (size_t n = 1; n < rows_per_insert; ++n)
              batch_text += ", " + marks;
            const std::vector<size_t>& list = batch.objects;
            sql::Statement* many = nullptr;
            sql::Statement* single = nullptr;
            // Full batches first, then the rest one by one. For 150 objects at 64 a batch, that is
            // two batches and 22 single inserts, so two statement texts per entity are enough.
            for (size_t from = 0; from < list.size();) {
              const size_t count = list.size() - from >= rows_per_insert ? rows_per_insert : 1;
              // Picks the statement for this size and looks it up in the cache once per entity.
              sql::Statement*& slot = count == 1 ? single : many;
              if (!slot) slot = &c->cached(count == 1 ? single_text : batch_text);
              sql::Statement& ins = *slot;
              // The objects lie scattered in memory and SQLite's work between batches pushes
              // them out of the caches: the batch's objects are asked for at once, then their
              // values and relationships, rather than waited for one after another.
              for (size_t j = from; j < from + count; ++j)
                __builtin_prefetch(dirty[list[j]].get());
              for (size_t j = from; j < from + count; ++j) {
                const auto& values = dirty[list[j]]->values_;
                const char* first = reinterpret_cast<const char*>(values.data());
                const char* end = reinterpret_cast<const char*>(values.data() + values.size());
                for (const char* line = first; line < end; line += 64)
                  __builtin_prefetch(line);
                __builtin_prefetch(dirty[list[j]]->to_one_.data());
              }
              // The parameter number runs on across the rows of a batch, and the order must be
              // that of `cols`: row id, attributes, relationships with a column. It advances for
              // nil values and null links too, as their marks are still in the text.
              int k = 1;
              for (size_t j = from; j < from + count; ++j) {
                const auto& o = dirty[list[j]];
                ins.bind_int(k++, rows[list[j]]);
                // The objects' own values outlive the step, so SQLite need not copy them. Nil
                // values are not bound: every parameter is NULL after a reset.
                for (const auto& v : o->values_) {
                  if (!v.is_nil()) ins.bind_borrowed(k, v);
                  ++k;
                }
                for (const auto& r : e->relationships()) {
                  if (!r.has_column()) continue;
                  // A link to a new object binds the row given out above. A null link, or one to
                  // an object that never got a row, stays NULL.
                  if (const auto row = row_id_of(o->to_one_[r.to_one_index])) ins.bind_int(k, *row);
                  ++k;
                }
              }
              ins.step();
              // Drops the borrowed values before anything else can change them, and makes every
              // parameter NULL again.
              ins.reset();
              from += count;
            }
          }
          // Updates name just the columns that differ from the committed state, so columns another
          // writer changed in the meantime are not overwritten with old values.
          for (const size_t i : updates) {
            const auto& o = dirty[i];
            const EntityDescription& e = o->entity();
            std::string sets;
            std::vector<pf::Value> params;
            for (const auto& a : e.attributes()) {
              const auto& v = o->values_[a.index];
              const auto& was = o->committed_at(a.index);
              if (detail::is_same_value(v, was)) continue;
              sets += (sets.empty() ? "" : ", ") + sql::quote(a.name) + " = ?";
              params.push_back(v);
            }
            for (const auto& r : e.relationships()) {
              if (!r.has_column()) continue;
              const auto& id = o->to_one_[r.to_one_index];
              const auto& was = o->to_one_committed_at(r.to_one_index);
              if (id == was && id.is_null() == was.is_null()) continue;
              sets += (sets.empty() ? "" : ", ") + sql::quote(r.column_name()) + " = ?";
              // `row_of` turns a link to an object inserted in this save into its new row, and a
              // missing target into NULL.
              params.push_back(row_of(id));
            }
            // An object can be tracked and yet hold its committed values again; it needs no
            // statement.
            if (sets.empty()) continue;
            sql::Statement& upd =
                c->cached("UPDATE " + schema::table(e) + " SET " + sets + " WHERE Z_PK = ?");
            int k = 1;
            for (const auto& v : params)
              upd.bind(k++, v);
            // The row id follows the changed columns, so `k` already stands at the last mark.
            upd.bind_int(k, o->id_.row_id());
            upd.step();
          }
          for (const size_t i : deletes) {
            const auto& o = dirty[i];
            sql::Statement& del =
                c->cached("DELETE FROM " + schema::table(o->entity()) + " WHERE Z_PK = ?");
            del.bind_int(1, o->id_.row_id());
            del.step();
          }
          // Inside the `try`, because a broken foreign key shows up here and the transaction then
          // still has to be rolled back.
          c->exec("COMMIT");
        } catch (...) {
          // SQLite ends a transaction by itself on some errors, and ROLLBACK then fails. That
          // second failure is swallowed so that the first one, which tells the cause, is the one
          // reported.
          try {
            c->exec("ROLLBACK");
          } catch (const sql::SqliteFailure&) {
          }
          throw;
        }
      });
  if (!ok) {
    if (error) error->path = coordinator.store_path();
    return false;
  }
  // The IDs stay with their objects, which `dirty` keeps alive until the end.
  std::vector<std::pair<const ManagedObjectID*, int64_t>> made;
  made.reserve(assigned.size());
  for (const NewRows& batch : inserts)
    for (const size_t i : batch.objects)
      made.emplace_back(&dirty[i]->id_, rows[i]);
  // Must come before `commit_locally`, which moves the objects out of `dirty`: `made` points at
  // IDs inside them.
  coordinator.make_permanent(made);
  commit_locally();
  return true;
}

// Works out what a request depends on before it runs: its entity, the unsaved objects of that
// entity (`pending`), and whether unsaved objects exist in an entity its key paths reach
// (`related_pending`). `fetch`, `count` and `aggregate` choose between SQL and memory by this. An
// unknown entity throws `std::invalid_argument`.
ManagedObjectContext::Impl::Plan ManagedObjectContext::Impl::plan(const FetchRequest& request) {
  const ManagedObjectModel& model = *store().managed_object_model();
  Plan plan;
  plan.entity = model.entity(request.entity_name);
  if (!plan.entity) throw std::invalid_argument("no entity named '" + request.entity_name + "'");
  const EntityDescription* entity = plan.entity;

  // The entities that the key paths reach through relationships: a change to one of their
  // objects can change which rows match, so SQL cannot be trusted with the condition then.
  // Resolving them also refuses every key the model lacks, before anything runs.
  std::vector<const EntityDescription*> reached;
  request.predicate.collect_entities(*entity, reached);
  for (const auto& s : request.sort_descriptors) {
    // Called for its checks; the text it returns is not used here.
    sort_sql(*entity, s);
    Predicate::comparison(s.key, Predicate::Op::Equal, pf::Value())
        .collect_entities(*entity, reached);
  }

  // Unsaved changes anywhere up the chain, for the entities the request reads.
  if (request.includes_pending_changes) {
    // Goes from this context up to the root. The callers hold this context's own mutex; each
    // ancestor's is held just while its list is read.
    for (Impl* ctx = this; ctx; ctx = ctx->parent ? ctx->parent->d_.get() : nullptr) {
      std::unique_lock<std::recursive_mutex> lock(ctx->mutex, std::defer_lock);
      if (ctx != this) lock.lock();
      for (const auto& o : ctx->dirty) {
        const EntityDescription* e = &o->entity();
        if (std::find(reached.begin(), reached.end(), e) != reached.end())
          plan.related_pending = true;
        // An object changed in both a child and its parent has the same node in each list, so the
        // set lets it into `pending` once.
        if (e == entity && plan.pending_set.insert(o->id_.node()).second)
          plan.pending.push_back(o->id_);
      }
    }
  }
  return plan;
}

// Example: under a limit of 999, 997 values fit and 998 do not.
bool ManagedObjectContext::Impl::fits_one_statement(const std::vector<pf::Value>& params) {
  // Two more for a limit and an offset.
  return params.size() + 2 <= root_connection().parameter_limit();
}

// Counts the matches. With unsaved changes that matter, or too many parameters, it falls back to a
// full fetch and takes its size, so both ways give the same number.
int64_t ManagedObjectContext::Impl::count(const FetchRequest& request) {
  const Plan p = plan(request);
  if (!p.fast()) return static_cast<int64_t>(fetch(request).size());
  // Nothing unsaved bears on the answer: the store counts without reading any object.
  std::vector<pf::Value> params;
  std::string inner = "SELECT t0.Z_PK FROM " + schema::table(*p.entity) + " t0";
  if (!request.predicate.is_true_constant()) {
    inner += " WHERE " + request.predicate.to_sql(*p.entity, params);
    if (!fits_one_statement(params)) return static_cast<int64_t>(fetch(request).size());
  }
  if (request.fetch_limit > 0 || request.fetch_offset > 0) {
    inner += " LIMIT ? OFFSET ?";
    // SQLite needs a LIMIT before an OFFSET; -1 stands for no limit when just an offset is asked
    // for.
    params.push_back(pf::Value(request.fetch_limit > 0 ? request.fetch_limit : int64_t(-1)));
    params.push_back(pf::Value(std::max<int64_t>(0, request.fetch_offset)));
  }
  sql::Connection& c = root_connection();
  std::lock_guard lock(c.mutex());
  // The limit sits in the inner query because it must cut the rows before they are counted; beside
  // `count(*)` it would act on the single result row.
  sql::Statement& st = c.cached("SELECT count(*) FROM (" + inner + ")");
  for (size_t i = 0; i < params.size(); ++i)
    st.bind(static_cast<int>(i + 1), params[i]);
  int64_t n = 0;
  try {
    if (st.step()) n = st.column_int(0);
  } catch (...) {
    st.reset();
    throw;
  }
  st.reset();
  return n;
}

// The order used when no sort key decides: saved objects by row id, then unsaved ones by their
// provisional tag. Rows 4 and 9 thus come before any new object. Row ids are compared without the
// entity, so both IDs should be of the same one.
bool ManagedObjectContext::Impl::in_row_order(const ManagedObjectID& a, const ManagedObjectID& b) {
  if (a.is_temporary_id() != b.is_temporary_id()) return !a.is_temporary_id();
  if (!a.is_temporary_id()) return a.row_id() < b.row_id();
  return a.node()->provisional_tag < b.node()->provisional_tag;
}

// Runs a request in one of two ways. When nothing unsaved matters, SQL filters, sorts and cuts,
// and its rows are the answer. Otherwise SQL gives the candidate rows, unsaved objects are tested
// in memory and added, and sorting, offset and limit are applied at the end. Limit and offset stay
// out of the SQL in that case, since an unsaved object may push a row in or out of the range.
std::vector<ManagedObjectPtr> ManagedObjectContext::Impl::fetch(const FetchRequest& request) {
  Plan p = plan(request);
  const EntityDescription* entity = p.entity;
  std::vector<ManagedObjectID>& pending = p.pending;
  std::unordered_set<const detail::IdNode*>& pending_set = p.pending_set;
  // The condition is left to memory when unsaved objects its key paths reach could change the
  // answer, and when it binds more than one statement may (a membership of very many objects).
  bool condition_in_memory = p.related_pending;
  std::vector<pf::Value> params;
  std::string where;
  if (!condition_in_memory && !request.predicate.is_true_constant()) {
    where = " WHERE " + request.predicate.to_sql(*entity, params);
    if (!fits_one_statement(params)) {
      condition_in_memory = true;
      where.clear();
      params.clear();
    }
  }
  // Decided anew here: a condition moved to memory for its many parameters rules out the SQL limit
  // too, even with nothing unsaved.
  const bool fast = p.fast() && !condition_in_memory;

  std::string sql_text = "SELECT " + schema::select_list(*entity, "t0") + " FROM " +
                         schema::table(*entity) + " t0" + where;
  if (fast) {
    std::string order;
    for (const auto& s : request.sort_descriptors)
      order += sort_sql(*entity, s) + ", ";
    // The row id closes the sort, so equal keys come in a fixed order and pages cut by limit and
    // offset do not overlap.
    sql_text += " ORDER BY " + order + "t0.Z_PK";
    if (request.fetch_limit > 0 || request.fetch_offset > 0) {
      sql_text += " LIMIT ? OFFSET ?";
      params.push_back(pf::Value(request.fetch_limit > 0 ? request.fetch_limit : int64_t(-1)));
      params.push_back(pf::Value(request.fetch_offset));
    }
  }

  // The rows are read to the end and the statement is reset before objects are made from them:
  // `awake_from_fetch` and the predicate can start other reads on this connection. An empty state
  // means that the object was already registered.
  std::vector<std::pair<ManagedObjectID, std::optional<RowState>>> rows;
  {
    sql::Connection& c = root_connection();
    std::lock_guard lock(c.mutex());
    sql::Statement& st = c.cached(sql_text);
    for (size_t i = 0; i < params.size(); ++i)
      st.bind(static_cast<int>(i + 1), params[i]);
    PersistentStoreCoordinator& coordinator = store();
    try {
      while (st.step()) {
        ManagedObjectID id = coordinator.permanent_id(*entity, st.column_int(0));
        // Rows with unsaved changes are left to the pass over `pending`, where the values in
        // memory decide whether they match.
        if (pending_set.count(id.node())) continue;
        // A registered object is answered as it is: no need to read its columns.
        if (registered_object(id))
          rows.emplace_back(std::move(id), std::nullopt);
        else
          rows.emplace_back(std::move(id), decode_row(coordinator, *entity, st));
      }
    } catch (...) {
      st.reset();
      throw;
    }
    st.reset();
  }

  std::vector<ManagedObjectPtr> result;
  result.reserve(rows.size() + pending.size());
  for (auto& [id, state] : rows) {
    // Looked up again, since hooks run for earlier rows may have registered this one meanwhile;
    // that object then wins over the decoded row.
    ManagedObjectPtr o = registered_object(id);
    if (!o) {
      // A row that a parent changed (or deleted) must be seen as the parent has it.
      if (parent && !fast) {
        o = object_for_id(id);
      } else {
        o = materialize(id, std::move(*state));
      }
    }
    if (!o || o->deleted_) continue;
    // Needed just when SQL did not test the condition; otherwise the rows were filtered already.
    if (condition_in_memory && !request.predicate.evaluate(*o)) continue;
    result.push_back(std::move(o));
  }
  if (fast) return result;

  // Unsaved objects were skipped in the rows, so each is tested here whatever SQL did. One that is
  // dirty only in a parent is brought into this context by `object_for_id`.
  for (const auto& id : pending) {
    ManagedObjectPtr o = object_for_id(id);
    if (!o || o->deleted_) continue;
    if (!request.predicate.evaluate(*o)) continue;
    result.push_back(std::move(o));
  }
  // The same order as the SQL one: the sort keys, then the row id (unsaved objects last).
  std::vector<std::vector<pf::Value>> keys(result.size());
  std::vector<size_t> order(result.size());
  for (size_t i = 0; i < result.size(); ++i) {
    order[i] = i;
    for (const auto& s : request.sort_descriptors)
      keys[i].push_back(sort_value(*result[i], s.key));
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (size_t k = 0; k < request.sort_descriptors.size(); ++k) {
      const auto& s = request.sort_descriptors[k];
      int c = compare_values(keys[a][k], keys[b][k], s.case_insensitive);
      // `ascending` turns round this key alone. Objects equal in every key still come in rising
      // row order, as the SQL text has it.
      if (c != 0) return s.ascending ? c < 0 : c > 0;
    }
    return in_row_order(result[a]->id_, result[b]->id_);
  });
  std::vector<ManagedObjectPtr> sorted;
  // Example: of 5 matches with offset 2 and limit 2, the objects at positions 2 and 3 are
  // returned. An offset past the end gives an empty result, and a limit of 0 or less means none.
  const size_t from = static_cast<size_t>(std::max<int64_t>(0, request.fetch_offset));
  for (size_t i = from; i < order.size(); ++i) {
    if (request.fetch_limit > 0 && sorted.size() >= static_cast<size_t>(request.fetch_limit)) break;
    sorted.push_back(result[order[i]]);
  }
  return sorted;
}

// ---------------------------------------------------------------------------------------------
// Aggregates

namespace {
// Each function's name and SQLite's function for it, in the order of the enum: the SQL one is the
// only text of a calculation that reaches a statement.
struct AggregateNames {
  const char* name;
  const char* sql;
};
constexpr AggregateNames kAggregates[] = {
    {"sum", "sum"}, {"average", "avg"}, {"min", "min"}, {"max", "max"}};

// Indexes the table by the enum's value, so a new function needs its entry at the matching place.
const AggregateNames& names_of(AggregateFunction function) {
  return kAggregates[static_cast<size_t>(function)];
}
}  // namespace

const char* aggregate_function_name(AggregateFunction function) {
  return names_of(function).name;
}

namespace {

// Finds the attribute and refuses a function that does not suit its type: sums take integers and
// doubles, averages take dates as well, and the extremes take anything but binary data. It throws
// before a statement is built, so a wrong request fails alike whether SQL or memory would have
// answered.
const AttributeDescription& aggregated_attribute(const EntityDescription& entity,
                                                 AggregateFunction function,
                                                 std::string_view name) {
  const AttributeDescription* a = entity.attribute(name);
  if (!a)
    throw std::invalid_argument("entity " + entity.name() + " has no attribute '" +
                                std::string(name) + "'");
  const AttributeType t = a->type;
  const bool number = t == AttributeType::Integer || t == AttributeType::Double;
  bool takes = false;
  switch (function) {
    case AggregateFunction::Sum:
      takes = number;
      break;
    case AggregateFunction::Average:
      takes = number || t == AttributeType::Date;
      break;
    case AggregateFunction::Min:
    case AggregateFunction::Max:
      takes = t != AttributeType::Binary;
      break;
  }
  if (!takes)
    throw std::invalid_argument(std::string("cannot calculate the ") +
                                aggregate_function_name(function) + " of the " +
                                attribute_type_name(t) + " attribute '" + a->name + "'");
  return *a;
}

// SQLite's `sum` over no values is NULL; this gives a zero in the attribute's own type instead, as
// `aggregate_objects` does.
pf::Value zero_of(AttributeType type) {
  return type == AttributeType::Double ? pf::Value(0.0) : pf::Value(int64_t(0));
}

// An average in the attribute's type.
pf::Value average_of(double value, AttributeType type) {
  switch (type) {
    case AttributeType::Integer:
      // Drops the fraction toward zero: 1, 2 and 4 average to 2, and -2.5 becomes -2.
      return pf::Value(static_cast<int64_t>(value));
    case AttributeType::Date:
      return pf::Value(pf::Date(value));
    default:
      return pf::Value(value);
  }
}

// The same aggregate over objects in hand, as SQLite computes it: missing values left out, whole
// numbers summed exactly (an overflow fails as in SQLite), averages from a floating-point sum.
pf::Value aggregate_objects(const std::vector<ManagedObjectPtr>& objects,
                            AggregateFunction function, const AttributeDescription& a) {
  std::optional<pf::Value> extreme;
  int64_t whole_sum = 0;
  double sum = 0;
  int64_t count = 0;
  bool overflow = false;
  for (const auto& o : objects) {
    const pf::Value v = o->value(a.name);
    if (v.is_nil()) continue;
    ++count;
    if (function == AggregateFunction::Min || function == AggregateFunction::Max) {
      const int c = extreme ? compare_values(v, *extreme, false) : 0;
      // The first value starts the search, and a later equal one does not replace it.
      if (!extreme || (function == AggregateFunction::Min ? c < 0 : c > 0)) extreme = v;
      continue;
    }
    if (v.is_integer()) {
      sum += static_cast<double>(v.as_integer());
      // Once set, the flag stays and the exact sum is no longer added to. It matters for a sum
      // alone; an average is taken from `sum` and does not fail.
      overflow = overflow || __builtin_add_overflow(whole_sum, v.as_integer(), &whole_sum);
    } else {
      sum += v.is_date() ? v.as_date().seconds_since_1970() : v.as_number();
    }
  }
  switch (function) {
    case AggregateFunction::Sum:
      if (a.type != AttributeType::Integer) return pf::Value(sum);
      if (overflow) throw sql::SqliteFailure{SQLITE_ERROR, "integer overflow"};
      return pf::Value(whole_sum);
    case AggregateFunction::Average:
      // Without any value there is no average, and dividing by a zero count is avoided.
      return count ? average_of(sum / static_cast<double>(count), a.type) : pf::Value();
    default:
      return extreme ? *extreme : pf::Value();
  }
}

}  // namespace

// Calculates over the rows the request selects. SQL does it when nothing unsaved matters and the
// parameters fit; otherwise the objects are fetched and `aggregate_objects` follows the same
// rules.
pf::Value ManagedObjectContext::Impl::aggregate(const FetchRequest& request,
                                                AggregateFunction function,
                                                std::string_view attribute) {
  const Plan p = plan(request);
  const AttributeDescription& a = aggregated_attribute(*p.entity, function, attribute);
  // The fetch applies the limit and the offset too, so the calculation sees the same objects on
  // either way.
  if (!p.fast()) return aggregate_objects(fetch(request), function, a);
  std::vector<pf::Value> params;
  std::string from = " FROM " + schema::table(*p.entity) + " t0";
  if (!request.predicate.is_true_constant()) {
    from += " WHERE " + request.predicate.to_sql(*p.entity, params);
    if (!fits_one_statement(params)) return aggregate_objects(fetch(request), function, a);
  }
  const std::string column = "t0." + sql::quote(a.name);
  std::string text;
  if (request.fetch_limit > 0 || request.fetch_offset > 0) {
    // Exactly the rows a fetch reads: in its order, past its offset, up to its limit.
    std::string order;
    for (const auto& s : request.sort_descriptors)
      order += sort_sql(*p.entity, s) + ", ";
    // The calculation wraps an ordered inner query, since the limit has to choose the rows before
    // they are combined. The sort keys matter here because they decide which rows fall within it.
    text = std::string("SELECT ") + names_of(function).sql + "(v) FROM (SELECT " + column +
           " AS v" + from + " ORDER BY " + order + "t0.Z_PK LIMIT ? OFFSET ?)";
    params.push_back(pf::Value(request.fetch_limit > 0 ? request.fetch_limit : int64_t(-1)));
    params.push_back(pf::Value(std::max<int64_t>(0, request.fetch_offset)));
  } else {
    text = std::string("SELECT ") + names_of(function).sql + "(" + column + ")" + from;
  }
  sql::Connection& c = root_connection();
  std::lock_guard lock(c.mutex());
  sql::Statement& st = c.cached(text);
  for (size_t i = 0; i < params.size(); ++i)
    st.bind(static_cast<int>(i + 1), params[i]);
  pf::Value result;
  try {
    if (st.step()) {
      // NULL means that no row had a value: a sum is then zero, the other functions give nil.
      if (st.column_is_null(0))
        result = function == AggregateFunction::Sum ? zero_of(a.type) : pf::Value();
      else if (function == AggregateFunction::Average)
        result = average_of(st.column_double(0), a.type);
      else
        result = decode_column(st, 0, a.type);
    }
  } catch (...) {
    st.reset();
    throw;
  }
  st.reset();
  return result;
}

// ---------------------------------------------------------------------------------------------
// ManagedObjectContext

ManagedObjectContext::ManagedObjectContext() : d_(std::make_unique<Impl>()) {}

// Objects can outlive their context in a caller's hands, so their references back to it are
// dropped here.
ManagedObjectContext::~ManagedObjectContext() {
  std::lock_guard lock(d_->mutex);
  for (auto& [node, object] : d_->registered)
    object->context_.reset();
}

// The constructor is followed by wiring that needs the shared pointer: `self` is what new objects
// receive as their context. A main-queue context shares the main queue, any other gets a serially
// numbered queue label of its own.
std::shared_ptr<ManagedObjectContext> ManagedObjectContext::create(ConcurrencyType type) {
  std::shared_ptr<ManagedObjectContext> c(new ManagedObjectContext);
  c->d_->type = type;
  c->d_->self = c;
  c->d_->queue = type == ConcurrencyType::MainQueue
                     ? pf::DispatchQueue::main()
                     : pf::DispatchQueue::create("platform.store.context." +
                                                 std::to_string(++g_queue_counter));
  return c;
}

ConcurrencyType ManagedObjectContext::concurrency_type() const {
  return d_->type;
}

const std::shared_ptr<pf::DispatchQueue>& ManagedObjectContext::queue() const {
  return d_->queue;
}

// Makes this a root context; one that has a parent is refused. A different coordinator drops the
// open connection, and `root_connection` opens one for the new store when it is next needed.
void ManagedObjectContext::set_persistent_store_coordinator(
    std::shared_ptr<PersistentStoreCoordinator> coordinator) {
  std::lock_guard lock(d_->mutex);
  if (d_->parent) throw std::logic_error("a child context takes its parent's coordinator");
  if (coordinator != d_->coordinator) d_->connection.reset();
  d_->coordinator = std::move(coordinator);
}

// Answers null when the chain has no coordinator, unlike `Impl::store`, which throws.
std::shared_ptr<PersistentStoreCoordinator> ManagedObjectContext::persistent_store_coordinator()
    const {
  std::lock_guard lock(d_->mutex);
  if (d_->coordinator) return d_->coordinator;
  if (d_->parent) return d_->parent->persistent_store_coordinator();
  return nullptr;
}

// Makes this a child context. A coordinator and a parent exclude each other, and the two setters
// enforce that from both sides.
void ManagedObjectContext::set_parent_context(std::shared_ptr<ManagedObjectContext> parent) {
  std::lock_guard lock(d_->mutex);
  if (d_->coordinator) throw std::logic_error("a root context has no parent");
  // Walks up from the proposed parent. A loop in the chain would send every walk to the root round
  // without end.
  for (auto p = parent; p; p = p->parent_context())
    if (p.get() == this) throw std::invalid_argument("a context cannot be its own ancestor");
  d_->parent = std::move(parent);
}

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::parent_context() const {
  std::lock_guard lock(d_->mutex);
  return d_->parent;
}

MergePolicy ManagedObjectContext::merge_policy() const {
  std::lock_guard lock(d_->mutex);
  return d_->merge_policy;
}

void ManagedObjectContext::set_merge_policy(MergePolicy policy) {
  std::lock_guard lock(d_->mutex);
  d_->merge_policy = policy;
}

std::string ManagedObjectContext::name() const {
  std::lock_guard lock(d_->mutex);
  return d_->name;
}

void ManagedObjectContext::set_name(std::string name) {
  std::lock_guard lock(d_->mutex);
  d_->name = std::move(name);
}

// Queues the block and returns at once; the context's mutex is not taken here, but by the calls
// that the block makes.
void ManagedObjectContext::perform(std::function<void()> block) {
  d_->queue->async(std::move(block));
}

// Returns when the block has run on the context's queue. The block is taken by reference, which is
// enough because the caller waits.
void ManagedObjectContext::perform_and_wait(const std::function<void()>& block) {
  d_->queue->sync(block);
}

// Makes a new object with a temporary ID, registered and tracked from the start. With `given`, the
// values must have been checked beforehand, as `insert_new_object` does; the indexes are used here
// without a range check.
ManagedObjectPtr ManagedObjectContext::Impl::insert(const EntityDescription& entity,
                                                    const NewObjectValues* given) {
  ManagedObjectPtr object = ManagedObject::make_for(entity);
  object->entity_ = &entity;
  object->id_ = store().temporary_id(entity);
  object->context_ = self;
  if (!given) {
    object->values_ = entity.default_values();
  } else {
    // Each attribute's given value, or its default: the given values land in place, not over a
    // copy of the defaults.
    const auto& defaults = entity.default_values();
    constexpr size_t kPlaces = 64;
    // For each attribute, the position of its given value, or -1 for the default. Given attributes
    // 2 and 0 of three, `place` is {1, -1, 0}. If an attribute is given twice, the later value
    // wins, here as in the fallback below.
    int16_t place[kPlaces];
    // Entities of more than 64 attributes do not fit the table on the stack; they start from the
    // defaults and have the given values written over them.
    const bool placed = defaults.size() <= kPlaces && given->values.size() <= INT16_MAX;
    if (placed) {
      std::fill_n(place, defaults.size(), int16_t(-1));
      for (size_t i = 0; i < given->attribute_indexes.size(); ++i)
        place[given->attribute_indexes[i]] = static_cast<int16_t>(i);
    }
    auto& values = object->values_;
    values.reserve(defaults.size());
    for (size_t a = 0; a < defaults.size(); ++a) {
      if (placed && place[a] >= 0)
        values.push_back(
            entity.attributes()[a].coerce(given->values[static_cast<size_t>(place[a])]));
      else
        values.push_back(defaults[a]);
    }
    if (!placed)
      for (size_t i = 0; i < given->attribute_indexes.size(); ++i)
        values[given->attribute_indexes[i]] =
            entity.attributes()[given->attribute_indexes[i]].coerce(given->values[i]);
  }
  object->to_one_.assign(entity.to_one_count(), ManagedObjectID());
  // Nothing can point at an object this new, so its to-many lists are known to be empty and need
  // no fetch.
  object->reset_to_many(true);
  object->inserted_ = true;
  registered.emplace(object->id_.node(), object);
  track(object);
  // The hook comes last, when the object is complete, registered and tracked, so changes it makes
  // are part of the insert.
  object->awake_from_insert();
  return object;
}

ManagedObjectPtr ManagedObjectContext::insert_new_object(std::string_view entity_name) {
  std::lock_guard lock(d_->mutex);
  const EntityDescription* entity = d_->store().managed_object_model()->entity(entity_name);
  if (!entity) throw std::invalid_argument("no entity named '" + std::string(entity_name) + "'");
  return d_->insert(*entity);
}

// Checks one link before it is made. The entity is compared by address, so a like-named entity of
// another model instance does not pass.
void check_destination(const RelationshipDescription& relationship,
                       const ManagedObject& destination, bool same_context) {
  if (!same_context)
    throw std::invalid_argument("relationship '" + relationship.name +
                                "' cannot point to an object of another context");
  if (&destination.entity() != relationship.destination)
    throw std::invalid_argument("relationship '" + relationship.name + "' takes " +
                                relationship.destination->name() + " objects, not " +
                                destination.entity().name());
}

// Inserts an object with values and links in one call. The two pairs of vectors run in parallel:
// `values[i]` belongs to `attribute_indexes[i]`, `destinations[i]` to `to_ones[i]`.
ManagedObjectPtr ManagedObjectContext::insert_new_object(const EntityDescription& entity,
                                                         const NewObjectValues& values) {
  std::lock_guard lock(d_->mutex);
  const auto& entities = d_->store().managed_object_model()->entities();
  // The entity must be the very object in this context's model, since its index is used later to
  // reach per-entity tables.
  if (entity.index() >= entities.size() || entities[entity.index()].get() != &entity)
    throw std::invalid_argument("the entity " + entity.name() + " is not of this context's model");
  if (values.attribute_indexes.size() != values.values.size() ||
      values.to_ones.size() != values.destinations.size())
    throw std::invalid_argument("a value is needed for each attribute and relationship");
  // Everything is checked before the object is made.
  for (size_t i = 0; i < values.values.size(); ++i) {
    const AttributeDescription& a = entity.attributes().at(values.attribute_indexes[i]);
    if (!a.accepts(values.values[i])) a.coerce(values.values[i]);  // throws its error
  }
  for (size_t i = 0; i < values.to_ones.size(); ++i) {
    const RelationshipDescription* r = values.to_ones[i];
    // The index is tested for range before it is used, then the address shows that the description
    // really belongs to this entity.
    if (!r || r->index >= entity.relationships().size() || &entity.relationships()[r->index] != r ||
        r->to_many)
      throw std::invalid_argument("not a to-one relationship of " + entity.name());
    if (const ManagedObject* destination = values.destinations[i]) {
      const auto& theirs = destination->context_;
      // Two weak pointers belong to the same context when neither is ordered before the other;
      // this needs no lock. An object already cut off from its context does not pass.
      check_destination(*r, *destination,
                        !theirs.owner_before(d_->self) && !d_->self.owner_before(theirs));
    }
  }
  ManagedObjectPtr object = d_->insert(entity, &values);
  // Links go through `set_to_one` once the object exists, so that inverses are kept in step. A
  // null destination is allowed and leaves the link empty.
  for (size_t i = 0; i < values.to_ones.size(); ++i)
    d_->set_to_one(*object, *values.to_ones[i], values.destinations[i]);
  return object;
}

// Does nothing for a null object. An object of another context, or one that was unregistered, is
// refused with an exception.
void ManagedObjectContext::delete_object(const ManagedObjectPtr& object) {
  if (!object) return;
  std::lock_guard lock(d_->mutex);
  if (object->context_.lock().get() != this)
    throw std::invalid_argument("the object does not belong to this context");
  d_->delete_object(object, true);
}

// Answers from memory alone. The ID is tried as it is first, then in the store's canonical form,
// because the table goes by node. The coordinator is checked in between, as `store()` would throw
// without one.
ManagedObjectPtr ManagedObjectContext::object_registered_for_id(const ManagedObjectID& id) const {
  std::lock_guard lock(d_->mutex);
  auto o = d_->registered_object(id);
  if (o) return o;
  if (id.is_null() || !persistent_store_coordinator()) return nullptr;
  return d_->registered_object(d_->store().canonical(id));
}

// Like `object_for_id`, but reports why there is no object. An object deleted in this context and
// not yet saved counts as not found, and so does an ID the store does not recognise.
ManagedObjectPtr ManagedObjectContext::existing_object_with_id(const ManagedObjectID& id,
                                                               StoreError* error) {
  std::lock_guard lock(d_->mutex);
  auto not_found = [&](std::string reason) -> ManagedObjectPtr {
    report(error, StoreError::make(StoreErrorCode::ObjectNotFound,
                                   "The object does not exist in the store.", std::move(reason)));
    return nullptr;
  };
  if (!persistent_store_coordinator()) return not_found("the context has no store coordinator");
  const ManagedObjectID canonical = d_->store().canonical(id);
  if (canonical.is_null()) return not_found("the ID is not one of this store");
  try {
    ManagedObjectPtr o = d_->object_for_id(canonical);
    if (!o || o->deleted_) return not_found("no object for " + canonical.uri_representation());
    return o;
  } catch (const sql::SqliteFailure& f) {
    report(error, StoreError::make(StoreErrorCode::FetchFailed, "The object could not be read.",
                                   f.message, d_->store().store_path()));
    return nullptr;
  }
}

// Store failures are reported through `error` and give nothing, which differs from an empty
// result. Mistakes in the request itself, such as an unknown entity, leave as exceptions.
std::optional<std::vector<ManagedObjectPtr>> ManagedObjectContext::execute_fetch_request(
    const FetchRequest& request, StoreError* error) {
  std::lock_guard lock(d_->mutex);
  try {
    return d_->fetch(request);
  } catch (const sql::SqliteFailure& f) {
    report(error, StoreError::make(StoreErrorCode::FetchFailed, "The fetch failed.", f.message,
                                   d_->store().store_path()));
    return std::nullopt;
  }
}

// Checks the names and turns attributes into indexes, then leaves the work to
// `Impl::related_values`. The entity is taken from the first owner that is not null, and the
// others must share it.
std::optional<std::vector<ManagedObjectContext::RelatedValues>>
ManagedObjectContext::related_values(const std::vector<ManagedObjectID>& owners,
                                     std::string_view relationship,
                                     const std::vector<std::string>& attributes,
                                     StoreError* error) {
  std::lock_guard lock(d_->mutex);
  const auto first = std::find_if(owners.begin(), owners.end(),
                                  [](const ManagedObjectID& id) { return !id.is_null(); });
  // With no owner to name an entity, the names cannot be checked; the answer is an empty group for
  // each owner.
  if (first == owners.end()) return std::vector<RelatedValues>(owners.size());
  const EntityDescription& entity = first->entity();
  const RelationshipDescription* r = entity.relationship(relationship);
  if (!r || !r->to_many || !r->inverse)
    throw std::invalid_argument("'" + std::string(relationship) +
                                "' is no to-many relationship of " + entity.name());
  for (const auto& id : owners)
    if (!id.is_null() && id.entity().name() != entity.name())
      throw std::invalid_argument("the owners of '" + std::string(relationship) +
                                  "' must be of one entity");
  // Kept in the order asked for, which is the order of the values in each group.
  std::vector<size_t> indexes;
  for (const auto& name : attributes) {
    const auto& all = r->destination->attributes();
    const auto a = std::find_if(all.begin(), all.end(),
                                [&](const AttributeDescription& d) { return d.name == name; });
    if (a == all.end())
      throw std::invalid_argument("'" + name + "' is no attribute of " + r->destination->name());
    indexes.push_back(static_cast<size_t>(a - all.begin()));
  }
  try {
    return d_->related_values(owners, *r, indexes);
  } catch (const sql::SqliteFailure& f) {
    report(error, StoreError::make(StoreErrorCode::FetchFailed, "The fetch failed.", f.message,
                                   d_->store().store_path()));
    return std::nullopt;
  }
}

std::optional<int64_t> ManagedObjectContext::count_for_fetch_request(const FetchRequest& request,
                                                                     StoreError* error) {
  std::lock_guard lock(d_->mutex);
  try {
    return d_->count(request);
  } catch (const sql::SqliteFailure& f) {
    report(error, StoreError::make(StoreErrorCode::FetchFailed, "The count failed.", f.message,
                                   d_->store().store_path()));
    return std::nullopt;
  }
}

std::optional<pf::Value> ManagedObjectContext::aggregate_for_fetch_request(
    const FetchRequest& request, AggregateFunction function, std::string_view attribute,
    StoreError* error) {
  std::lock_guard lock(d_->mutex);
  try {
    return d_->aggregate(request, function, attribute);
  } catch (const sql::SqliteFailure& f) {
    report(error, StoreError::make(StoreErrorCode::FetchFailed, "The calculation failed.",
                                   f.message, d_->store().store_path()));
    return std::nullopt;
  }
}

// Validates, then saves one level up: into the parent if there is one, else into the store. With
// nothing tracked it succeeds at once, even without a store.
bool ManagedObjectContext::save(StoreError* error) {
  std::lock_guard lock(d_->mutex);
  if (d_->dirty.empty()) return true;
  if (!d_->validate(error)) return false;
  if (d_->parent) return d_->save_to_parent(error);
  if (!d_->coordinator) {
    report(error, StoreError::make(StoreErrorCode::NoStore, "The context has no store."));
    return false;
  }
  return d_->save_to_store(error);
}

// Being tracked is not enough: an object may be on the list with its values set back, so
// `is_updated` has the last word for saved ones.
bool ManagedObjectContext::has_changes() const {
  std::lock_guard lock(d_->mutex);
  for (const auto& o : d_->dirty)
    if (o->inserted_ || o->deleted_ || o->is_updated()) return true;
  return false;
}

std::vector<ManagedObjectPtr> ManagedObjectContext::inserted_objects() const {
  std::lock_guard lock(d_->mutex);
  std::vector<ManagedObjectPtr> out;
  for (const auto& o : d_->dirty)
    if (o->inserted_ && !o->deleted_) out.push_back(o);
  return out;
}

// Leaves out new and deleted objects, so that together with `inserted_objects` and
// `deleted_objects` no object is listed twice.
std::vector<ManagedObjectPtr> ManagedObjectContext::updated_objects() const {
  std::lock_guard lock(d_->mutex);
  std::vector<ManagedObjectPtr> out;
  for (const auto& o : d_->dirty)
    if (!o->inserted_ && !o->deleted_ && o->is_updated()) out.push_back(o);
  return out;
}

// Writes one value, such as a time, into the changed objects: new ones get it under both keys,
// updated ones under `changed_key` alone. Entities without a key's attribute are passed over for
// that key. The objects are on the `dirty` list already, so nothing has to be tracked.
void ManagedObjectContext::stamp_changed_objects(std::string_view inserted_key,
                                                 std::string_view changed_key,
                                                 const pf::Value& value) {
  std::lock_guard lock(d_->mutex);
  // The objects of one entity mostly come together: the attributes and the converted values are
  // looked up again only when the entity changes.
  struct Slot {
    const AttributeDescription* attribute = nullptr;
    pf::Value converted;
  };
  const EntityDescription* entity = nullptr;
  Slot on_insert, on_change;
  // Writes a slot when its value really differs, keeping the committed state first so that the
  // save sees the column as changed.
  auto set = [](ManagedObject& o, const Slot& s) {
    if (!s.attribute) return;
    auto& slot = o.values_[s.attribute->index];
    if (detail::is_same_value(slot, s.converted)) return;
    o.keep_committed();
    slot = s.converted;
  };
  // The objects and their values lie scattered: each object is asked for a few steps ahead, and
  // its stamped values once the object itself is at hand.
  constexpr size_t kValuesAhead = 4;
  const auto& dirty = d_->dirty;
  for (size_t i = 0; i < dirty.size(); ++i) {
    d_->prefetch_ahead(dirty, i);
    // The size is checked before an address within the values is formed, and `entity` is null
    // until the first object has been handled.
    if (entity && i + kValuesAhead < dirty.size()) {
      const ManagedObject& next = *dirty[i + kValuesAhead];
      if (&next.entity() == entity && next.values_.size() == entity->attributes().size())
        for (const Slot* slot : {&on_insert, &on_change})
          if (slot->attribute) __builtin_prefetch(&next.values_[slot->attribute->index], 1);
    }
    const auto& o = dirty[i];
    if (o->deleted_) continue;
    // Whether an object was updated is decided before anything here changes it.
    if (!o->inserted_ && !o->is_updated()) continue;
    if (&o->entity() != entity) {
      entity = &o->entity();
      // Looks both keys up for the new entity and converts the value to each attribute's type
      // once; the two attributes may differ in type.
      for (auto [slot, key] : {std::pair{&on_insert, inserted_key}, {&on_change, changed_key}}) {
        slot->attribute = entity->attribute(key);
        if (slot->attribute) slot->converted = slot->attribute->coerce(value);
      }
    }
    if (o->inserted_) set(*o, on_insert);
    set(*o, on_change);
  }
}

std::vector<ManagedObjectPtr> ManagedObjectContext::deleted_objects() const {
  std::lock_guard lock(d_->mutex);
  std::vector<ManagedObjectPtr> out;
  for (const auto& o : d_->dirty)
    if (o->deleted_) out.push_back(o);
  return out;
}

std::vector<ManagedObjectPtr> ManagedObjectContext::registered_objects() const {
  std::lock_guard lock(d_->mutex);
  std::vector<ManagedObjectPtr> out;
  for (const auto& [node, o] : d_->registered)
    out.push_back(o);
  return out;
}

// Reads an object again from its source, the parent or the store. Say a value was committed as 5
// and the source now has 8: an unchanged 5 becomes 8; a local 6 stays 6 with `merge_changes` and
// becomes 8 without. The committed value becomes 8 in each case, so a kept 6 is still saved later.
void ManagedObjectContext::refresh_object(const ManagedObjectPtr& object, bool merge_changes) {
  if (!object) return;
  std::lock_guard lock(d_->mutex);
  // Objects of other contexts and new ones, which have nothing to be read again from, are left
  // untouched.
  if (object->context_.lock().get() != this || object->inserted_) return;
  auto state = d_->row_state(object->id_);
  if (!state) return;
  // Needed before the loops, which write into `committed_` directly.
  object->own_committed();
  for (size_t i = 0; i < object->values_.size(); ++i) {
    // Worked out before the committed value is replaced two lines down; afterwards a local change
    // could not be told from one in the source.
    const bool changed = !detail::is_same_value(object->values_[i], object->committed_->values[i]);
    if (!merge_changes || !changed) object->values_[i] = state->attributes[i];
    object->committed_->values[i] = state->attributes[i];
  }
  for (size_t i = 0; i < object->to_one_.size(); ++i) {
    const bool changed = !(object->to_one_[i] == object->committed_->to_one[i] &&
                           object->to_one_[i].is_null() == object->committed_->to_one[i].is_null());
    if (!merge_changes || !changed) object->to_one_[i] = state->to_one[i];
    object->committed_->to_one[i] = state->to_one[i];
  }
  // To-many lists may no longer match the source, so they are given up and read again when asked
  // for.
  object->reset_to_many(false);
  // Without merging, the object now equals its source and leaves the `dirty` list. A deleted one
  // stays on it, as its deletion is still to be saved.
  if (!merge_changes && !object->deleted_) {
    d_->dirty.erase(std::remove(d_->dirty.begin(), d_->dirty.end(), object), d_->dirty.end());
    object->tracked_ = false;
    object->touched_ = false;
  }
}

// Forgets the objects and their unsaved changes without writing anything. Objects still held
// elsewhere keep their values but have no context any more.
void ManagedObjectContext::reset() {
  std::lock_guard lock(d_->mutex);
  for (auto& [node, o] : d_->registered) {
    o->context_.reset();
    o->tracked_ = false;
    o->touched_ = false;
  }
  d_->registered.clear();
  d_->dirty.clear();
}

// Undoes the unsaved changes: new objects leave the context, changed ones get their committed
// values back, and deleted ones count as present again. The store is not read.
void ManagedObjectContext::rollback() {
  std::lock_guard lock(d_->mutex);
  for (const auto& o : d_->dirty) {
    o->tracked_ = false;
    o->touched_ = false;
    if (o->inserted_) {
      // `dirty` still holds the object, so it stays alive while it is unregistered and the loop
      // can go on.
      d_->unregister(o);
      continue;
    }
    o->deleted_ = false;
    // The values are the committed ones already, so there is no separate copy to restore.
    if (o->committed_current_) continue;
    if (!o->committed_) continue;
    o->values_ = o->committed_->values;
    o->to_one_ = o->committed_->to_one;
  }
  d_->dirty.clear();
  // Goes over the registered objects and not just the changed ones: undone links may have altered
  // lists of objects that were never dirty themselves.
  for (auto& [node, o] : d_->registered)
    o->reset_to_many(false);
}

// Takes in what another context saved. Deletions come first, then updates, then the to-many lists,
// which are given up once at the end if rows came or went. Objects that are not registered here
// are skipped; they will be read fresh when needed.
void ManagedObjectContext::merge_changes(const ChangeSet& changes) {
  std::lock_guard lock(d_->mutex);
  if (!persistent_store_coordinator()) return;
  PersistentStoreCoordinator& store = d_->store();
  for (const auto& id : changes.deleted) {
    if (auto o = d_->registered_object(store.canonical(id))) {
      // The row is gone, so unsaved changes to this object are dropped with it; left on the list,
      // they would be written to a row that no longer exists.
      d_->dirty.erase(std::remove(d_->dirty.begin(), d_->dirty.end(), o), d_->dirty.end());
      o->tracked_ = false;
      o->deleted_ = true;
      // Delete rules are not applied again; the other ends in this context are just cleared.
      d_->detach_from_inverses(*o);
      d_->unregister(o);
    }
  }
  // Refreshing with merging keeps this context's own unsaved edits and takes the saved values for
  // the rest.
  for (const auto& id : changes.updated)
    if (auto o = d_->registered_object(store.canonical(id))) refresh_object(o, true);
  // Inserted rows may belong to loaded to-many relationships: read those again when asked.
  if (!changes.inserted.empty() || !changes.deleted.empty())
    for (auto& [node, o] : d_->registered)
      if (!o->inserted_)
        o->reset_to_many(false);
}

// A short text for logs, for example `<ManagedObjectContext private import, 12 objects>`; the
// number counts the registered objects.
std::string ManagedObjectContext::description() const {
  std::lock_guard lock(d_->mutex);
  return std::string("<ManagedObjectContext ") +
         (d_->type == ConcurrencyType::MainQueue ? "main" : "private") +
         (d_->name.empty() ? "" : " " + d_->name) + ", " + std::to_string(d_->registered.size()) +
         " objects>";
}

}  // namespace platform::store
