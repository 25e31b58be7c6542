#pragma once
// The library's module: its version, the one table lookup that turns a symbolic name into a value
// (named colours, date styles and the other symbolic tables), the not-found error it raises, and
// the warning recorder that the lookup reports deprecated names to.

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

// Raised for a symbolic name that a table does not hold. Its message is the name's inspection
// form (":grey"). It derives from the root exception class, not from the ordinary runtime errors.
class RoridUrovNotFoundException : public std::exception {
 public:
  explicit RoridUrovNotFoundException(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

namespace RoridUrov {

namespace pf = platform::foundation;

inline constexpr const char* Version = "3.5.0";

// A keyed table from interned names to values that keeps its insertion order.
template <class V>
class Table {
 public:
  Table() = default;
  Table(std::initializer_list<std::pair<std::string, V>> entries) {
    for (const auto& [k, v] : entries)
      set(k, v);
  }
  bool contains(std::string_view name) const { return index_.count(std::string(name)) > 0; }
  const V* find(std::string_view name) const {
    auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  // Adds the entry at the end, or replaces the value of an existing one in place.
  void set(const std::string& name, V value) {
    auto it = index_.find(name);
    if (it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, std::move(value));
  }
  size_t size() const { return entries_.size(); }
  const std::vector<std::pair<std::string, V>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, V>> entries_;
  std::unordered_map<std::string, size_t> index_;
};

// Old names mapped to the names that replace them; an entry of nil or false counts as absent.
using DeprecatedNames = Table<pf::Value>;

// The inspection form of a name: a colon and the name (":grey").
std::string inspect_name(const pf::Symbol& name);

// The table's value for the name. A name the table lacks but the deprecated table maps to a
// replacement records the warning "The symbol :old has been deprecated in favor of :new" and
// answers the table's value for the replacement (a default value when the table lacks that too);
// any other name raises RoridUrovNotFoundException.
template <class V>
V look_in(const pf::Symbol& key, const Table<V>& table, const DeprecatedNames& deprecated = {});

// The warning recorder.
// With a message: records it while the record switch is on, else prints it at once while the
// print switch is on, else drops it. Either way the recorded list exists afterwards.
void log(const std::string& message);
// The recorded list (created empty when absent).
std::vector<std::string> log();
// Prints the distinct recorded warnings in one message under a header and forgets them.
void flush_log();
// The print switch: queried with nil (fixed on first query to whether the build mode is
// "development"), set with any other value (false discards the recorded list).
pf::Value is_log(const pf::Value& value = {});
// The record switch: nil while unset; set with any value but nil (off discards the list).
pf::Value is_suppress(const pf::Value& value = {});
// Prints one message to the process log as it stands (never read as a format).
void to_stderr(const std::string& message);

// Forgets the recorder's state (tests).
void reset_log_for_testing();

template <class V>
V look_in(const pf::Symbol& key, const Table<V>& table, const DeprecatedNames& deprecated) {
  if (const V* v = table.find(key.name)) return *v;
  if (const pf::Value* replacement = deprecated.find(key.name);
      replacement && replacement->truthy()) {
    const std::string new_name = replacement->text().value_or(replacement->inspect());
    log("The symbol " + inspect_name(key) + " has been deprecated in favor of " +
        replacement->inspect());
    if (const V* v = table.find(new_name)) return *v;
    return V{};
  }
  throw RoridUrovNotFoundException(inspect_name(key));
}

}  // namespace RoridUrov
