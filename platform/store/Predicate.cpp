/*
 * Builds immutable condition trees and answers them in two ways, by writing an SQL expression with
 * bound values and by walking live objects in memory. Both routes first take a key path apart with
 * `resolve` and fit the value with `normalized`, so they accept the same comparisons and see the
 * same right-hand side. The SQL route then nests one subquery per relationship step, while the
 * memory route follows the steps object by object. Nil handling is written out in both places and
 * has to be changed in both together. Sorting follows the same pattern, with `sort_sql` for the
 * database and `sort_value` plus `compare_values` for memory.
 */
#include "platform/store/Predicate.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <unordered_set>

#include "platform/store/Coordinator.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/Model.h"
#include "platform/store/Sqlite.h"
#include "platform/store/TextMatch.h"

namespace platform::store {

namespace pf = platform::foundation;

// The objects of a membership condition. IDs are interned per store and a provisional one turns
// permanent in place, so the nodes identify the objects for good; row ids are read only when the
// condition is compiled, after any save that gave them one.
struct Members {
  // Keeps the caller's order without nulls or duplicates. SQL and `format` read this list, while
  // evaluation in memory looks only at `nodes`.
  std::vector<ManagedObjectID> ids;
  std::unordered_set<const detail::IdNode*> nodes;
};

// One node of the tree, with `kind` deciding which fields count: `constant` for Constant, `parts`
// for All, Any and Not (Not uses just the first), `members` for Members, and the key path,
// operator, value and options for Comparison. A node made with no changes means true. Nodes are
// const once wrapped in a Predicate, which lets several predicates share a subtree.
struct Predicate::Node {
  enum class Kind { Constant, Comparison, All, Any, Not, Members } kind = Kind::Constant;
  bool constant = true;
  std::string key_path;
  Op op = Op::Equal;
  pf::Value value;
  int options = 0;
  std::vector<std::shared_ptr<const Node>> parts;
  std::shared_ptr<const Members> members;
};

namespace {

using Node = Predicate::Node;
using Op = Predicate::Op;

// A key path taken apart against an entity: the to-one steps, then what it ends on.
struct Resolved {
  // Holds to-one relationships alone, in path order. Its length is also the number of the table
  // alias that the last part is read from.
  std::vector<const RelationshipDescription*> steps;
  const EntityDescription* entity = nullptr;  // the entity the last part belongs to
  const AttributeDescription* attribute = nullptr;
  const RelationshipDescription* relationship = nullptr;
  bool self = false;
};

// On return exactly one of `attribute`, `relationship` and `self` is set. "self" is recognised
// only as the whole path, not as a last step. For "note_collection.name" the first dot is at 15,
// so "note_collection" becomes a step, `entity` moves to its destination, and the search resumes
// at 16 with "name" as the last part.
Resolved resolve(const EntityDescription& root, const std::string& path) {
  Resolved out;
  out.entity = &root;
  if (path == "self" || path == "SELF") {
    out.self = true;
    return out;
  }
  size_t start = 0;
  for (;;) {
    const size_t dot = path.find('.', start);
    const std::string part = path.substr(start, dot == std::string::npos ? dot : dot - start);
    const bool last = dot == std::string::npos;
    if (last) {
      // The assignment is intended: a miss leaves `attribute` null and the part is tried as a
      // relationship next. An attribute is looked for only in last position, so a path that tries
      // to step through one ends in the exception below.
      if ((out.attribute = out.entity->attribute(part))) return out;
    }
    const RelationshipDescription* r = out.entity->relationship(part);
    if (!r)
      throw std::invalid_argument("entity " + out.entity->name() + " has no property '" + part +
                                  "' (key path '" + path + "')");
    if (last) {
      out.relationship = r;
      return out;
    }
    if (r->to_many)
      throw std::invalid_argument("the key path '" + path + "' crosses the to-many relationship '" +
                                  part + "'");
    out.steps.push_back(r);
    out.entity = r->destination;
    start = dot + 1;
  }
}

bool is_text_op(Op op) {
  return op == Op::Contains || op == Op::BeginsWith || op == Op::EndsWith || op == Op::Like ||
         op == Op::Matches;
}

// The default is reached only by operators outside `is_text_op`; the callers here deal with those
// before they get this far.
text::Op text_op(Op op) {
  switch (op) {
    case Op::Contains:
      return text::Op::Contains;
    case Op::BeginsWith:
      return text::Op::BeginsWith;
    case Op::EndsWith:
      return text::Op::EndsWith;
    case Op::Like:
      return text::Op::Like;
    case Op::Matches:
      return text::Op::Matches;
    default:
      return text::Op::Equals;
  }
}

const char* op_text(Op op) {
  switch (op) {
    case Op::Equal:
      return "==";
    case Op::NotEqual:
      return "!=";
    case Op::Less:
      return "<";
    case Op::LessEqual:
      return "<=";
    case Op::Greater:
      return ">";
    case Op::GreaterEqual:
      return ">=";
    case Op::Contains:
      return "CONTAINS";
    case Op::BeginsWith:
      return "BEGINSWITH";
    case Op::EndsWith:
      return "ENDSWITH";
    case Op::Like:
      return "LIKE";
    case Op::Matches:
      return "MATCHES";
    case Op::In:
      return "IN";
    case Op::Between:
      return "BETWEEN";
  }
  return "?";
}

// Groups kinds in the order SQLite sorts its storage classes: NULL, numbers, text, blobs. Values
// in different groups are ordered by group alone, and rank 2 doubles as the test that `text_of`
// may be called.
int rank(const pf::Value& v) {
  switch (v.kind()) {
    case pf::Value::Kind::Nil:
      return 0;
    case pf::Value::Kind::Boolean:
    case pf::Value::Kind::Integer:
    case pf::Value::Kind::Float:
    case pf::Value::Kind::Date:
      return 1;
    case pf::Value::Kind::String:
    case pf::Value::Kind::Symbol:
      return 2;
    case pf::Value::Kind::Data:
      return 3;
    default:
      return 4;
  }
}

std::string text_of(const pf::Value& v) {
  return v.is_symbol() ? v.as_symbol().name : v.as_string();
}

// The comparison's value made to fit what the key path ends on; invalid_argument when it cannot.
bool ends_to_many(const Resolved& r) {
  return r.relationship && r.relationship->to_many;
}

// Both evaluation and compilation pass through here, so later code can rely on the result: a list
// for In and Between, exactly two bounds for Between, a plain string for the text operators, and
// an object or nil for a relationship or "self". It throws before any comparison is made.
pf::Value normalized(const Resolved& r, Op op, const pf::Value& value, const std::string& path) {
  if (ends_to_many(r)) {
    // A to-many relationship is a set of objects: the one question it answers is membership.
    if (op != Op::Contains || !(value.is_nil() || value.object_as<ManagedObject>()))
      throw std::invalid_argument("the to-many relationship '" + path +
                                  "' takes only CONTAINS with an object or nil");
    return value;
  }
  auto fit_one = [&](const pf::Value& v) -> pf::Value {
    if (r.attribute) {
      if (is_text_op(op)) {
        if (r.attribute->type != AttributeType::String || !(v.is_string() || v.is_symbol()))
          throw std::invalid_argument(std::string(op_text(op)) + " on '" + path +
                                      "' needs a text attribute and a text value");
        // A symbol turns into a plain string here, so the bound parameter and the in-memory
        // comparison both work on text.
        return pf::Value(text_of(v));
      }
      return r.attribute->coerce(v);
    }
    if (v.is_nil() || v.object_as<ManagedObject>()) return v;
    throw std::invalid_argument("'" + path + "' compares with objects or nil, not " +
                                v.kind_name());
  };
  if (op == Op::In || op == Op::Between) {
    if (!value.is_array())
      throw std::invalid_argument(std::string(op_text(op)) + " on '" + path + "' needs a list");
    if (op == Op::Between && value.as_array().size() != 2)
      throw std::invalid_argument("BETWEEN on '" + path + "' needs two bounds");
    pf::Array out;
    for (const auto& v : value.as_array())
      out.push_back(fit_one(v));
    return pf::Value(std::move(out));
  }
  // Without an attribute there is just identity to compare, so ordering and text operators are
  // refused. In and Between have already returned above.
  if (!r.attribute && op != Op::Equal && op != Op::NotEqual)
    throw std::invalid_argument(std::string(op_text(op)) + " cannot compare the relationship '" +
                                path + "'");
  return fit_one(value);
}

// Nil equals nil and nothing else, so "!= 5" holds for a nil attribute. The SQL for equality is
// shaped to give the same answer. Options matter only when both sides are text; other values go to
// the plain comparison.
bool attribute_equal(const pf::Value& lhs, const pf::Value& rhs, int options) {
  if (rhs.is_nil()) return lhs.is_nil();
  if (lhs.is_nil()) return false;
  if (options && rank(lhs) == 2 && rank(rhs) == 2)
    return text::equals(text_of(lhs), text_of(rhs), options);
  return compare_values(lhs, rhs, false) == 0;
}

bool compare_attribute(const pf::Value& lhs, Op op, const pf::Value& rhs, int options) {
  // Ordering looks at the case option alone. Diacritic insensitivity takes effect in equality and
  // in the text operators, which receive the full option bits.
  const bool ci = (options & Predicate::kCaseInsensitive) != 0;
  switch (op) {
    case Op::Equal:
      return attribute_equal(lhs, rhs, options);
    case Op::NotEqual:
      return !attribute_equal(lhs, rhs, options);
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual: {
      // `compare_values` ranks nil below everything, which suits sorting, but a condition must not
      // let nil count as less than 5. The SQL gives the same result by demanding a non-NULL
      // column.
      if (lhs.is_nil() || rhs.is_nil()) return false;
      const int c = compare_values(lhs, rhs, ci);
      return op == Op::Less        ? c < 0
             : op == Op::LessEqual ? c <= 0
             : op == Op::Greater   ? c > 0
                                   : c >= 0;
    }
    case Op::In:
      for (const auto& v : rhs.as_array())
        if (attribute_equal(lhs, v, options)) return true;
      return false;
    case Op::Between: {
      const auto& lo = rhs.as_array()[0];
      const auto& hi = rhs.as_array()[1];
      if (lhs.is_nil() || lo.is_nil() || hi.is_nil()) return false;
      // Both bounds are included and are not swapped when reversed: a list of 9 and 3 matches
      // nothing, since no value is at least 9 and at most 3.
      return compare_values(lhs, lo, ci) >= 0 && compare_values(lhs, hi, ci) <= 0;
    }
    default:
      // A nil attribute fails every text operator here, before `text_of` would read it as a
      // string.
      if (rank(lhs) != 2) return false;
      return text::apply(text_op(op), text_of(lhs), text_of(rhs), options);
  }
}

ManagedObjectID id_of(const pf::Value& v) {
  auto o = v.object_as<ManagedObject>();
  return o ? o->object_id() : ManagedObjectID();
}

// A null id equals nil only. The explicit null test keeps a missing relationship from matching a
// value that yields a null id itself.
bool id_equal(const ManagedObjectID& lhs, const pf::Value& rhs) {
  if (rhs.is_nil()) return lhs.is_null();
  return !lhs.is_null() && lhs == id_of(rhs);
}

bool compare_ids(const ManagedObjectID& lhs, Op op, const pf::Value& rhs) {
  switch (op) {
    case Op::Equal:
      return id_equal(lhs, rhs);
    case Op::NotEqual:
      return !id_equal(lhs, rhs);
    case Op::In:
      for (const auto& v : rhs.as_array())
        if (id_equal(lhs, v)) return true;
      return false;
    default:
      return false;
  }
}

// Whether the comparison holds for an object whose key path is cut short by a nil step.
bool holds_for_missing(const Resolved& r, Op op, const pf::Value& rhs, int options) {
  // Treats the unreachable end as nil, so "note_collection.name" compared with != "x" holds for an
  // object without a collection, while == "x" does not. `comparison_sql` asks this same question
  // when compiling, which keeps the two routes in step. A to-many end arrives with Contains, which
  // `compare_ids` answers with false.
  if (r.attribute) return compare_attribute(pf::Value(), op, rhs, options);
  return compare_ids(ManagedObjectID(), op, rhs);
}

// An empty All holds and an empty Any does not, as in `node_sql`. Both stop at the first part that
// decides, so the key paths of later parts may go unresolved here, whereas compiling visits every
// part and reports a bad path in any of them.
bool evaluate_node(const Node& n, const ManagedObject& object) {
  switch (n.kind) {
    case Node::Kind::Constant:
      return n.constant;
    case Node::Kind::All:
      for (const auto& p : n.parts)
        if (!evaluate_node(*p, object)) return false;
      return true;
    case Node::Kind::Any:
      for (const auto& p : n.parts)
        if (evaluate_node(*p, object)) return true;
      return false;
    case Node::Kind::Not:
      return !evaluate_node(*n.parts.front(), object);
    case Node::Kind::Members:
      return n.members->nodes.count(object.object_id().node()) != 0;
    case Node::Kind::Comparison:
      break;
  }
  const Resolved r = resolve(object.entity(), n.key_path);
  const pf::Value rhs = normalized(r, n.op, n.value, n.key_path);
  // Taking a shared pointer needs an object that is already owned by one. It also keeps each
  // object along the path alive while the next step is read.
  std::shared_ptr<const ManagedObject> cur =
      std::static_pointer_cast<const ManagedObject>(object.shared_from_this());
  for (const auto* step : r.steps) {
    cur = cur->to_one(step->name);
    if (!cur) return holds_for_missing(r, n.op, rhs, n.options);
  }
  if (r.attribute) return compare_attribute(cur->value(r.attribute->name), n.op, rhs, n.options);
  if (r.self) return compare_ids(cur->object_id(), n.op, rhs);
  if (ends_to_many(r)) {
    const ManagedObjectID wanted = id_of(rhs);
    // Contains with nil is accepted by `normalized` but matches nothing, just as its SQL becomes
    // "0".
    if (wanted.is_null()) return false;
    for (const auto& member : cur->to_many(r.relationship->name))
      if (member->object_id() == wanted) return true;
    return false;
  }
  return compare_ids(cur->to_one_id(r.relationship->name), n.op, rhs);
}

// Depth 0 is the fetched table, "t0"; the destination of the first step is "t1", and so on.
// `sort_sql` uses the same numbering.
std::string alias(size_t depth) {
  return "t" + std::to_string(depth);
}

// The row of a saved object of `entity`; 0 for nothing, an unsaved object, or an object of
// another entity (whose row id numbers rows of another table).
int64_t row_in(const ManagedObjectID& id, const EntityDescription& entity) {
  // The entity test comes with the row id because two tables can both have a row 7. Callers read 0
  // as "matches no row" and leave the object out or compile to "0".
  if (id.is_null() || id.is_temporary_id() || id.entity().name() != entity.name()) return 0;
  return id.row_id();
}

// "col IN (?, …)" groups of at most kRowIdGroup row ids, joined by OR (one long IN list, or a
// chain of equalities, would make the expression too deep for SQLite). The last group is filled
// up to a power of two with its last id: statements are cached by their text, so lists of many
// lengths then share a few texts. The column must not be NULL (callers test that first).
std::string row_ids_sql(const std::string& col, std::vector<int64_t> rows,
                        std::vector<pf::Value>& params) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // An empty list must still be a valid expression, and it matches nothing.
  if (rows.empty()) return "0";
  std::string out;
  for (size_t at = 0; at < rows.size(); at += Predicate::kRowIdGroup) {
    const size_t n = std::min(Predicate::kRowIdGroup, rows.size() - at);
    // With 5 rows the group gets 8 slots, and the index clamp binds the fifth id four times;
    // repeats do not change what IN matches. With 600 rows the first group is a full 512 and the
    // remaining 88 are filled to 128. `kRowIdGroup` has to stay a power of two, or a full group
    // would be rounded up beyond it.
    const size_t slots = std::bit_ceil(n);
    out += (out.empty() ? "(" : " OR ") + col + " IN (";
    for (size_t i = 0; i < slots; ++i) {
      out += i ? ", ?" : "?";
      params.emplace_back(rows[at + std::min(i, n - 1)]);
    }
    out += ")";
  }
  return out + ")";
}

// Placeholders are positional, so values must be pushed in the order their question marks appear
// in the finished text. Each result is meant to be 1 or 0 rather than NULL where a NOT may wrap
// it. `params` is only appended to.
std::string leaf_sql(const Resolved& r, const std::string& a, Op op, const pf::Value& rhs,
                     int options, std::vector<pf::Value>& params) {
  auto not_of = [](const std::string& s) { return "NOT (" + s + ")"; };
  if (ends_to_many(r)) {
    // Membership through the inverse to-one column of the destination's table.
    const int64_t row = row_in(id_of(rhs), *r.relationship->destination);
    if (row == 0) return "0";
    const RelationshipDescription& inverse = *r.relationship->inverse;
    // The inner table gets its own alias, such as "t0m", because a relationship may lead back to
    // the same table and the outer row must still be reachable inside the subquery.
    const std::string m = a + "m";
    params.push_back(pf::Value(row));
    return "EXISTS (SELECT 1 FROM " + schema::table(*r.relationship->destination) + " " + m +
           " WHERE " + m + ".Z_PK = ? AND " + m + "." + sql::quote(inverse.column_name()) + " = " +
           a + ".Z_PK)";
  }
  if (!r.attribute) {
    const std::string col =
        r.self ? a + ".Z_PK" : a + "." + sql::quote(r.relationship->column_name());
    const EntityDescription& rows_of = r.self ? *r.entity : *r.relationship->destination;
    auto equal = [&](const pf::Value& v) -> std::string {
      // Z_PK is a row's own key and is not NULL, so "self" can never equal nil.
      if (v.is_nil()) return r.self ? "0" : col + " IS NULL";
      const int64_t row = row_in(id_of(v), rows_of);
      if (row == 0) return "0";
      params.push_back(pf::Value(row));
      // The second test turns NULL into false. For a NULL column, "col = ?" gives NULL, NULL AND 0
      // gives 0, and a surrounding NOT then gives 1, which agrees with the in-memory answer for
      // !=.
      return "(" + col + " = ? AND " + col + " IS NOT NULL)";
    };
    if (op == Op::Equal) return equal(rhs);
    if (op == Op::NotEqual) return not_of(equal(rhs));
    bool nil = false;
    std::vector<int64_t> rows;
    for (const auto& v : rhs.as_array()) {
      if (v.is_nil()) nil = true;
      // Unsaved objects and objects of another entity give row 0 and drop out of the list, since
      // no row of this table could match them.
      if (const int64_t row = v.is_nil() ? 0 : row_in(id_of(v), rows_of)) rows.push_back(row);
    }
    std::string any = nil && !r.self ? col + " IS NULL" : "";
    if (!rows.empty()) {
      std::string listed = row_ids_sql(col, std::move(rows), params);
      // Supplies the non-NULL guarantee that `row_ids_sql` asks of its callers. "self" needs no
      // such test.
      if (!r.self) listed = "(" + col + " IS NOT NULL AND " + listed + ")";
      any += (any.empty() ? "" : " OR ") + listed;
    }
    return any.empty() ? "0" : "(" + any + ")";
  }
  const std::string col = a + "." + sql::quote(r.attribute->name);
  auto equal = [&](const pf::Value& v) -> std::string {
    if (v.is_nil()) return col + " IS NULL";
    if (options && rank(v) == 2) {
      // The operator travels as its enum number, so the `zq_text` function on the connection must
      // read the same numbering. Neither it nor the ZQ_NOCASE collation is built into SQLite; both
      // have to be registered before these statements run.
      params.push_back(pf::Value(static_cast<int>(text::Op::Equals)));
      params.push_back(pf::Value(options));
      params.push_back(v);
      return "zq_text(?, ?, " + col + ", ?)";
    }
    params.push_back(v);
    return "(" + col + " = ? AND " + col + " IS NOT NULL)";
  };
  const bool ci = (options & Predicate::kCaseInsensitive) != 0;
  // The collation is attached to the column, the left operand, and so governs the whole
  // comparison. The NULL tests keep using the plain column.
  const std::string ordered_col = ci ? col + " COLLATE ZQ_NOCASE" : col;
  switch (op) {
    case Op::Equal:
      return equal(rhs);
    case Op::NotEqual:
      return not_of(equal(rhs));
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual: {
      if (rhs.is_nil()) return "0";
      params.push_back(rhs);
      const char* sym = op == Op::Less        ? "<"
                        : op == Op::LessEqual ? "<="
                        : op == Op::Greater   ? ">"
                                              : ">=";
      return "(" + ordered_col + " " + sym + " ? AND " + col + " IS NOT NULL)";
    }
    case Op::In: {
      std::string any;
      for (const auto& v : rhs.as_array())
        any += (any.empty() ? "" : " OR ") + equal(v);
      // An empty list compiles to false, as the loop in `compare_attribute` does when it has
      // nothing to visit.
      return any.empty() ? "0" : "(" + any + ")";
    }
    case Op::Between: {
      const auto& lo = rhs.as_array()[0];
      const auto& hi = rhs.as_array()[1];
      if (lo.is_nil() || hi.is_nil()) return "0";
      params.push_back(lo);
      params.push_back(hi);
      return "(" + ordered_col + " >= ? AND " + ordered_col + " <= ? AND " + col + " IS NOT NULL)";
    }
    default:
      params.push_back(pf::Value(static_cast<int>(text_op(op))));
      params.push_back(pf::Value(options));
      params.push_back(rhs);
      return "zq_text(?, ?, " + col + ", ?)";
  }
}

// Recurses from the fetched table towards the end of the path, one nested SELECT per step. For
// "note_collection.name" == "x", depth 0 tests the relationship column of t0 against the keys of
// t1 rows whose name matches. The outer text adds no placeholders of its own, so the values pushed
// by the inner call stay in order.
std::string comparison_sql(const Resolved& r, size_t depth, Op op, const pf::Value& rhs,
                           int options, std::vector<pf::Value>& params) {
  if (depth == r.steps.size()) return leaf_sql(r, alias(depth), op, rhs, options, params);
  const RelationshipDescription& step = *r.steps[depth];
  const std::string col = alias(depth) + "." + sql::quote(step.column_name());
  const std::string inner = comparison_sql(r, depth + 1, op, rhs, options, params);
  // Two-valued (never NULL) so that NOT keeps its meaning, and written so that the index on the
  // column can serve it.
  std::string out = "(" + col + " IS NOT NULL AND " + col + " IN (SELECT " + alias(depth + 1) +
                    ".Z_PK FROM " + schema::table(*step.destination) + " " + alias(depth + 1) +
                    " WHERE " + inner + "))";
  // The NULL branch is added only when a cut-short path satisfies the comparison, for instance
  // with == nil or != "x". Leaving it out would lose rows that evaluation in memory accepts.
  if (holds_for_missing(r, op, rhs, options)) out = "(" + col + " IS NULL OR " + out + ")";
  return out;
}

// Parts are compiled left to right while the text grows in the same order, which keeps the
// parameters lined up with their placeholders. Parentheses around each group preserve the tree's
// shape whatever surrounds it.
std::string node_sql(const Node& n, const EntityDescription& entity,
                     std::vector<pf::Value>& params) {
  switch (n.kind) {
    case Node::Kind::Constant:
      return n.constant ? "1" : "0";
    case Node::Kind::All:
    case Node::Kind::Any: {
      if (n.parts.empty()) return n.kind == Node::Kind::All ? "1" : "0";
      std::string out;
      for (const auto& p : n.parts)
        out += (out.empty() ? "(" : (n.kind == Node::Kind::All ? " AND " : " OR ")) +
               node_sql(*p, entity, params);
      return out + ")";
    }
    case Node::Kind::Not:
      return "NOT (" + node_sql(*n.parts.front(), entity, params) + ")";
    case Node::Kind::Members: {
      std::vector<int64_t> rows;
      rows.reserve(n.members->ids.size());
      // Row ids are read at this moment, so SQL compiled before a save does not include objects
      // that the save gives a row; compiling again afterwards does.
      for (const auto& id : n.members->ids)
        if (const int64_t row = row_in(id, entity)) rows.push_back(row);
      return row_ids_sql(alias(0) + ".Z_PK", std::move(rows), params);
    }
    case Node::Kind::Comparison:
      break;
  }
  const Resolved r = resolve(entity, n.key_path);
  return comparison_sql(r, 0, n.op, normalized(r, n.op, n.value, n.key_path), n.options, params);
}

std::string value_text(const pf::Value& v) {
  if (auto o = v.object_as<ManagedObject>()) return o->description();
  if (v.is_array()) {
    std::string out = "{";
    // A size above 1 means something already follows the opening brace, so a comma is due.
    for (const auto& e : v.as_array())
      out += (out.size() > 1 ? ", " : "") + value_text(e);
    return out + "}";
  }
  return v.inspect();
}

std::string node_format(const Node& n) {
  switch (n.kind) {
    case Node::Kind::Constant:
      return n.constant ? "TRUEPREDICATE" : "FALSEPREDICATE";
    case Node::Kind::All:
    case Node::Kind::Any: {
      std::string out;
      for (const auto& p : n.parts)
        out +=
            (out.empty() ? "(" : (n.kind == Node::Kind::All ? " AND " : " OR ")) + node_format(*p);
      return out.empty() ? (n.kind == Node::Kind::All ? "TRUEPREDICATE" : "FALSEPREDICATE")
                         : out + ")";
    }
    case Node::Kind::Not:
      return "NOT " + node_format(*n.parts.front());
    case Node::Kind::Members: {
      std::string out = "self IN {";
      // The opening text "self IN {" is 9 characters long, so a longer string means an id has been
      // written. Rewording the opening means adjusting this number too.
      for (const auto& id : n.members->ids)
        out += (out.size() > 9 ? ", " : "") + id.uri_representation();
      return out + "}";
    }
    case Node::Kind::Comparison:
      break;
  }
  // Options of 3 produce both letters, giving "==[cd]"; with no options the brackets are left out.
  std::string flags;
  if (n.options & Predicate::kCaseInsensitive) flags += "c";
  if (n.options & Predicate::kDiacriticInsensitive) flags += "d";
  return n.key_path + " " + op_text(n.op) + (flags.empty() ? "" : "[" + flags + "]") + " " +
         value_text(n.value);
}

void collect(const Node& n, const EntityDescription& entity,
             std::vector<const EntityDescription*>& out) {
  // Constants and membership nodes have no parts and so add nothing; groups pass the same entity
  // down, because their key paths all start at it.
  if (n.kind != Node::Kind::Comparison) {
    for (const auto& p : n.parts)
      collect(*p, entity, out);
    return;
  }
  const Resolved r = resolve(entity, n.key_path);
  auto add = [&](const EntityDescription* e) {
    // Entries already in the caller's list are respected as well, so several predicates can be
    // collected into one list without duplicates.
    if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
  };
  for (const auto* step : r.steps)
    add(step->destination);
  // Membership of a to-many relationship changes with the destination's objects.
  if (ends_to_many(r)) add(r.relationship->destination);
}

}  // namespace

// Leaves `node_` null. The public methods read that as true, and the combining functions replace
// it with a real node.
Predicate::Predicate() = default;

// Nothing is checked here because no entity is known yet. A bad key path or value is reported by
// `to_sql` or `evaluate`, and `collect_entities` reports a bad path.
Predicate Predicate::comparison(std::string key_path, Op op, pf::Value value, int options) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Comparison;
  n->key_path = std::move(key_path);
  n->op = op;
  n->value = std::move(value);
  n->options = options;
  return Predicate(n);
}

Predicate Predicate::membership(const std::vector<ManagedObjectID>& objects) {
  auto members = std::make_shared<Members>();
  members->ids.reserve(objects.size());
  for (const auto& id : objects) {
    // The insert doubles as the duplicate test, so `ids` and `nodes` describe the same set. An
    // empty list is allowed and makes a condition that matches no object.
    if (id.is_null() || !members->nodes.insert(id.node()).second) continue;
    members->ids.push_back(id);
  }
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Members;
  n->members = std::move(members);
  return Predicate(n);
}

Predicate Predicate::constant(bool value) {
  auto n = std::make_shared<Node>();
  n->constant = value;
  return Predicate(n);
}

Predicate Predicate::all_of(std::vector<Predicate> parts) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::All;
  for (auto& p : parts)
    n->parts.push_back(p.node_ ? p.node_ : constant(true).node_);
  return Predicate(n);
}

Predicate Predicate::any_of(std::vector<Predicate> parts) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Any;
  for (auto& p : parts)
    n->parts.push_back(p.node_ ? p.node_ : constant(true).node_);
  return Predicate(n);
}

Predicate Predicate::negation(Predicate part) {
  auto n = std::make_shared<Node>();
  n->kind = Node::Kind::Not;
  n->parts.push_back(part.node_ ? part.node_ : constant(true).node_);
  return Predicate(n);
}

// Looks at the top node only. `all_of` with no parts also holds for everything, yet is reported as
// false here.
bool Predicate::is_true_constant() const {
  return !node_ || (node_->kind == Node::Kind::Constant && node_->constant);
}

std::string Predicate::format() const {
  return node_ ? node_format(*node_) : "TRUEPREDICATE";
}

// Appends to `params` without clearing it, so the caller can already have values bound for earlier
// placeholders. If a part throws, values from the parts before it remain in the list.
std::string Predicate::to_sql(const EntityDescription& entity,
                              std::vector<pf::Value>& params) const {
  return node_ ? node_sql(*node_, entity, params) : "1";
}

bool Predicate::evaluate(const ManagedObject& object) const {
  return !node_ || evaluate_node(*node_, object);
}

void Predicate::collect_entities(const EntityDescription& entity,
                                 std::vector<const EntityDescription*>& out) const {
  if (node_) collect(*node_, entity, out);
}

// Returns exactly -1, 0 or 1. Integer 7 sorts before the text "3" because rank 1 is below rank 2,
// with no conversion between the two. Two nils are equal.
int compare_values(const pf::Value& a, const pf::Value& b, bool case_insensitive) {
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 1: {
      auto num = [](const pf::Value& v) -> long double {
        if (v.is_bool()) return v.as_bool() ? 1 : 0;
        if (v.is_integer()) return static_cast<long double>(v.as_integer());
        if (v.is_date()) return v.as_date().seconds_since_1970();
        return v.as_float();
      };
      // Integers are compared directly because a long double may be no wider than a double on some
      // platforms, where large neighbouring integers would collapse into one value.
      if (a.is_integer() && b.is_integer())
        return a.as_integer() < b.as_integer() ? -1 : (a.as_integer() > b.as_integer() ? 1 : 0);
      const long double x = num(a), y = num(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
      if (case_insensitive) return text::compare_nocase(text_of(a), text_of(b));
      // Byte order, which is what SQLite's default collation uses. The result is reduced to its
      // sign since `compare` may return any magnitude.
      const int c = text_of(a).compare(text_of(b));
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case 3: {
      const int c = a.as_data().bytes().compare(b.as_data().bytes());
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default:
      return 0;
  }
}

// Accepts a to-many relationship at the end, unlike `sort_value`, and returns objects rather than
// row ids.
pf::Value value_at_key_path(const ManagedObject& object, const std::string& key_path) {
  const Resolved r = resolve(object.entity(), key_path);
  std::shared_ptr<const ManagedObject> cur =
      std::static_pointer_cast<const ManagedObject>(object.shared_from_this());
  for (const auto* step : r.steps) {
    cur = cur->to_one(step->name);
    if (!cur) return {};
  }
  if (r.self)
    return pf::Value(
        std::const_pointer_cast<pf::Object>(std::static_pointer_cast<const pf::Object>(cur)));
  return cur->value(r.attribute ? r.attribute->name : r.relationship->name);
}

namespace {

// A sort key must end on one value per object.
Resolved resolve_sort_key(const EntityDescription& entity, const std::string& key) {
  Resolved r = resolve(entity, key);
  if (ends_to_many(r))
    throw std::invalid_argument("cannot sort by the to-many relationship '" + key + "'");
  return r;
}

}  // namespace

std::string sort_sql(const EntityDescription& entity, const SortDescriptor& sort) {
  const Resolved r = resolve_sort_key(entity, sort.key);
  std::string expr;
  const size_t depth = r.steps.size();
  if (r.attribute)
    expr = alias(depth) + "." + sql::quote(r.attribute->name);
  else if (r.self)
    expr = alias(depth) + ".Z_PK";
  else
    expr = alias(depth) + "." + sql::quote(r.relationship->column_name());
  // Wraps from the innermost table outwards. With one step, the column of t1 becomes a scalar
  // subquery selecting the t1 row whose Z_PK equals the relationship column of t0. A missing step
  // yields no row and so NULL, which SQLite sorts first when ascending, matching the nil that
  // `sort_value` returns.
  for (size_t d = depth; d > 0; --d) {
    const RelationshipDescription& step = *r.steps[d - 1];
    expr = "(SELECT " + expr + " FROM " + schema::table(*step.destination) + " " + alias(d) +
           " WHERE " + alias(d) + ".Z_PK = " + alias(d - 1) + "." + sql::quote(step.column_name()) +
           ")";
  }
  if (sort.case_insensitive) expr += " COLLATE ZQ_NOCASE";
  return expr + (sort.ascending ? " ASC" : " DESC");
}

pf::Value sort_value(const ManagedObject& object, const std::string& key_path) {
  const Resolved r = resolve_sort_key(object.entity(), key_path);
  std::shared_ptr<const ManagedObject> cur =
      std::static_pointer_cast<const ManagedObject>(object.shared_from_this());
  for (const auto* step : r.steps) {
    cur = cur->to_one(step->name);
    if (!cur) return {};
  }
  if (r.attribute) return cur->value(r.attribute->name);
  const ManagedObjectID id = r.self ? cur->object_id() : cur->to_one_id(r.relationship->name);
  // An object without a permanent row id sorts as nil, ahead of saved ones in ascending order,
  // instead of exposing a provisional number.
  if (id.is_null() || id.is_temporary_id()) return {};
  return pf::Value(id.row_id());
}

}  // namespace platform::store
