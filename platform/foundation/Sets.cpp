#include "platform/foundation/Sets.h"

#include <functional>
#include <sstream>

namespace platform::foundation {

namespace {

size_t combine(size_t seed, size_t h) {
  return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// A hash that agrees with Value's equality: equal values hash alike (an integer and a float of
// the same number included).
size_t value_hash(const Value& v) {
  using K = Value::Kind;
  const size_t kind = static_cast<size_t>(v.kind());
  switch (v.kind()) {
    case K::Nil:
      return 0x51ed;
    case K::Boolean:
      return combine(kind, v.as_bool() ? 1 : 0);
    case K::Integer:
    case K::Float: {
      const double d = v.as_number();
      return std::hash<double>{}(d == 0 ? 0.0 : d);  // -0.0 equals 0.0
    }
    case K::String:
      return combine(kind, std::hash<std::string>{}(v.as_string()));
    case K::Symbol:
      return combine(kind, std::hash<std::string>{}(v.as_symbol().name));
    case K::Array: {
      size_t h = kind;
      for (const Value& item : v.as_array())
        h = combine(h, value_hash(item));
      return h;
    }
    case K::Dictionary: {
      // Dictionaries are equal whatever the order of their keys: the entries are summed.
      size_t sum = 0;
      for (const auto& [key, value] : v.as_dictionary())
        sum += combine(std::hash<std::string>{}(key), value_hash(value));
      return combine(kind, sum);
    }
    case K::Date:
      return combine(kind, std::hash<double>{}(v.as_date().seconds_since_1970()));
    case K::Data:
      return combine(kind, std::hash<std::string>{}(v.as_data().bytes()));
    case K::Object:
      return combine(kind, std::hash<const void*>{}(v.as_object().get()));
  }
  return kind;
}

}  // namespace

// ---- IndexSet ----------------------------------------------------------------------------------

void IndexSet::enumerate_indexes(const std::function<void(uint64_t, bool&)>& visit) const {
  bool stop = false;
  for (uint64_t index : indexes_) {
    visit(index, stop);
    if (stop) break;
  }
}

ClassInfo& IndexSet::klass() {
  static ClassInfo& c = ClassRegistry::define("NSIndexSet");
  return c;
}

ClassInfo& MutableIndexSet::klass() {
  static ClassInfo& c = ClassRegistry::define("NSMutableIndexSet", &IndexSet::klass());
  return c;
}

std::string IndexSet::description() const {
  std::ostringstream os;
  os << "<" << object_class().name() << ": " << static_cast<const void*>(this)
     << ">[number of indexes: " << indexes_.size() << " (in ranges)] indexes: (";
  // Runs of consecutive indexes are written as ranges ("1-3 5").
  bool first = true;
  for (auto it = indexes_.begin(); it != indexes_.end();) {
    const uint64_t from = *it;
    uint64_t to = from;
    for (++it; it != indexes_.end() && *it == to + 1; ++it)
      to = *it;
    os << (first ? "" : " ") << from;
    if (to != from) os << "-" << to;
    first = false;
  }
  os << ")";
  return os.str();
}

// ---- UniqueValues ------------------------------------------------------------------------------

int64_t UniqueValues::index_of(const Value& value) const {
  const auto [from, to] = by_hash_.equal_range(value_hash(value));
  int64_t found = -1;
  for (auto it = from; it != to; ++it)
    if (values_[it->second] == value && (found < 0 || static_cast<int64_t>(it->second) < found))
      found = static_cast<int64_t>(it->second);
  return found;
}

bool UniqueValues::add(const Value& value) {
  if (contains(value)) return false;
  by_hash_.emplace(value_hash(value), values_.size());
  values_.push_back(value);
  return true;
}

// ---- Sets --------------------------------------------------------------------------------------

void ValueSet::add_all(const Array& values) {
  for (const Value& v : values)
    members_.add(v);
}

std::string ValueSet::description() const {
  std::string out = "{(";
  const Array& members = members_.values();
  for (size_t i = 0; i < members.size(); ++i)
    out += (i ? ", " : "") + members[i].inspect();
  return out + ")}";
}

std::shared_ptr<Set> Set::set_with_array(const Array& values) {
  auto set = std::make_shared<Set>();
  set->add_all(values);
  return set;
}

ClassInfo& Set::klass() {
  static ClassInfo& c = ClassRegistry::define("NSSet");
  return c;
}

std::shared_ptr<OrderedSet> OrderedSet::ordered_set_with_array(const Array& values) {
  auto set = std::make_shared<OrderedSet>();
  set->add_all(values);
  return set;
}

ClassInfo& OrderedSet::klass() {
  static ClassInfo& c = ClassRegistry::define("NSOrderedSet");
  return c;
}

}  // namespace platform::foundation
