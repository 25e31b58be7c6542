#pragma once
// Fetch conditions, sort orders and fetch requests. A condition is a small tree of comparisons
// joined by and, or and not. It is compiled to SQL whose values are all bound parameters (names
// come only from the model), and it can be evaluated in memory over unsaved objects with the same
// results. Key paths name an attribute or a to-one relationship, optionally followed by further
// steps across to-one relationships ("note_collection.name"); "self" names the object itself.
//
// Objects are compared by identity, and only with objects of the entity a key path ends on: an
// object of another entity never equals a row, whatever its row id. Lists of objects (`In` on
// "self" or a to-one relationship, and `membership`) are compiled to their row ids bound in
// groups, so a list of any length makes a statement of bounded depth.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/store/ObjectID.h"

namespace platform::store {

class EntityDescription;
class ManagedObject;

class Predicate {
 public:
  enum class Op {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Contains,  // text contains
    BeginsWith,
    EndsWith,
    Like,     // "*" and "?" wildcards
    Matches,  // regular expression, whole text
    In,       // value is a list (of values or objects)
    Between,  // value is a list of two bounds, both included
  };
  enum Options : int { kNone = 0, kCaseInsensitive = 1, kDiacriticInsensitive = 2 };

  // The condition that always holds (an empty predicate means this too).
  Predicate();
  static Predicate comparison(std::string key_path, Op op, platform::foundation::Value value,
                              int options = kNone);
  static Predicate constant(bool value);
  static Predicate all_of(std::vector<Predicate> parts);
  static Predicate any_of(std::vector<Predicate> parts);
  static Predicate negation(Predicate part);
  // The object is one of the listed ones (what a list's "contains SELF" asks of an object). The
  // saved objects of the fetched entity become their row ids, bound as parameters in groups of
  // at most `kRowIdGroup`; unsaved objects can only match in memory, where the object is looked
  // up by identity. Objects of another entity are listed but never match.
  static Predicate membership(const std::vector<ManagedObjectID>& objects);
  static constexpr size_t kRowIdGroup = 512;

  bool is_true_constant() const;
  // A readable text of the condition, for logs and descriptions.
  std::string format() const;

  // Compiles to an SQL expression over the entity's table aliased "t0", appending the bound
  // values to `params` (a long list of objects binds one parameter per object). Throws
  // std::invalid_argument for a key path the entity does not have or a comparison its value cannot
  // take.
  std::string to_sql(const EntityDescription& entity,
                     std::vector<platform::foundation::Value>& params) const;
  // Evaluates over an object in its own context.
  bool evaluate(const ManagedObject& object) const;
  // The entities whose objects the key paths read (the fetched entity included).
  void collect_entities(const EntityDescription& entity,
                        std::vector<const EntityDescription*>& out) const;

  struct Node;

 private:
  explicit Predicate(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  std::shared_ptr<const Node> node_;
};

struct SortDescriptor {
  std::string key;  // a key path as in conditions
  bool ascending = true;
  bool case_insensitive = false;
};

struct FetchRequest {
  std::string entity_name;
  Predicate predicate;
  std::vector<SortDescriptor> sort_descriptors;
  int64_t fetch_limit = 0;  // 0: no limit
  int64_t fetch_offset = 0;
  bool includes_pending_changes = true;
};

// Orders two values as the store's SQL does: nothing first, then numbers (and booleans, dates),
// then texts, then bytes.
int compare_values(const platform::foundation::Value& a, const platform::foundation::Value& b,
                   bool case_insensitive);

// The ORDER BY term of a sort descriptor over the table aliased "t0".
std::string sort_sql(const EntityDescription& entity, const SortDescriptor& sort);
// The value a sort descriptor orders an object by (a relationship orders by its row id).
platform::foundation::Value sort_value(const ManagedObject& object, const std::string& key_path);

// The value at a key path of an object (objects for relationships, nil when a step is missing).
platform::foundation::Value value_at_key_path(const ManagedObject& object,
                                              const std::string& key_path);

}  // namespace platform::store
