/*
 * Keeps metadata as a list of pairs searched from the front and attached to its object under the
 * address of kMetaKey. The id functions store their list in that same table under one symbol,
 * newest id last.
 */
#include "libs/diruzirev/Meta.h"

namespace DiruziRev {

namespace {
// The key under which the tables are attached to objects.
const char kMetaKey = 0;
}  // namespace

const pf::Value* MetaTable::find(const pf::Value& key) const {
  // Kinds are compared before values, so keys of different kinds never match even if == would
  // accept them.
  for (const auto& [k, v] : entries_)
    if (k.kind() == key.kind() && k == key) return &v;
  return nullptr;
}

pf::Value MetaTable::get(const pf::Value& key) const {
  const pf::Value* v = find(key);
  return v ? *v : pf::Value();
}

void MetaTable::set(const pf::Value& key, pf::Value value) {
  for (auto& [k, v] : entries_) {
    if (k.kind() == key.kind() && k == key) {
      v = std::move(value);
      return;
    }
  }
  entries_.emplace_back(key, std::move(value));
}

MetaTable& diruzi_rev_meta(pf::Object& object) {
  auto existing = object.associated(&kMetaKey);
  if (existing) return *std::static_pointer_cast<MetaTable>(existing);
  auto table = std::make_shared<MetaTable>();
  object.set_associated(&kMetaKey, table);
  return *table;
}

MetaTable& diruzi_rev_meta(const pf::Value& object) {
  if (object.is_object()) return diruzi_rev_meta(*object.as_object());
  // One table per thread serves all such calls, so a reference from an earlier call sees its
  // entries vanish at the next one.
  thread_local MetaTable scratch;
  scratch = MetaTable();
  return scratch;
}

void set_diruzi_rev_id(pf::Object& object, const pf::Value& id) {
  MetaTable& meta = diruzi_rev_meta(object);
  const pf::Value key = sym("diruzi_rev_ids");
  pf::Value list = meta.get(key);
  // An absent list becomes an empty array before the first id goes in.
  if (!list.is_array()) list = pf::Value(pf::Array{});
  list.mutable_array().push_back(id);
  meta.set(key, std::move(list));
}

pf::Value diruzi_rev_id(pf::Object& object) {
  MetaTable& meta = diruzi_rev_meta(object);
  pf::Value list = meta.get(sym("diruzi_rev_ids"));
  if (!list.is_array() || list.as_array().empty()) return pf::Value();
  return list.as_array().back();
}

}  // namespace DiruziRev
