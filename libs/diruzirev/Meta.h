#pragma once
// Per-object metadata: a keyed table that any object carries for the library (the element ids
// that name it, the helper object cached for it, the forwarding's re-entrancy flags). It is made
// on first use and lives and dies with its object.

#include <utility>
#include <vector>

#include "libs/diruzirev/DiruziRev.h"

namespace DiruziRev {

// A keyed table whose keys compare as values: a symbol and a text that read alike are distinct.
class MetaTable {
 public:
  const pf::Value* find(const pf::Value& key) const;
  // The value under the key, or nil.
  pf::Value get(const pf::Value& key) const;
  void set(const pf::Value& key, pf::Value value);
  bool contains(const pf::Value& key) const { return find(key) != nullptr; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::pair<pf::Value, pf::Value>> entries_;
};

// The object's table, made empty on first use.
MetaTable& diruzi_rev_meta(pf::Object& object);
// For a value: the table of the object it holds; other values cannot carry one and get a
// fresh scratch table that nothing keeps.
MetaTable& diruzi_rev_meta(const pf::Value& object);
// Appends the id to the object's list of ids (the same id twice stays twice).
void set_diruzi_rev_id(pf::Object& object, const pf::Value& id);
// The most recent id, or nil.
pf::Value diruzi_rev_id(pf::Object& object);

}  // namespace DiruziRev
