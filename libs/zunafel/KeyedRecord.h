#pragma once
// The keyed record of the pipeline: an insertion-ordered map from named-constant keys (held by
// their names) to values, shared by reference, which can be frozen. The filter context of a run
// is frozen; the result record is not.

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "libs/zunafel/Zunafel.h"
#include "platform/foundation/Object.h"

namespace Zunafel {

class KeyedRecord;
using RecordRef = std::shared_ptr<KeyedRecord>;

class KeyedRecord : public pf::Object {
 public:
  KeyedRecord() = default;
  KeyedRecord(std::initializer_list<pf::Dictionary::Entry> entries);
  static RecordRef create(std::initializer_list<pf::Dictionary::Entry> entries = {});

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Whether the key has an entry, whatever its value (nil included).
  bool contains(std::string_view key) const { return entries_.contains(key); }
  // The value under the key; nil when there is none.
  const pf::Value& get(std::string_view key) const { return entries_.get(key); }
  const pf::Value& operator[](std::string_view key) const { return get(key); }
  // Whether the key holds a value that is neither nil nor false.
  bool is_set(std::string_view key) const { return get(key).truthy(); }
  std::vector<std::string> keys() const { return entries_.keys(); }
  const pf::Dictionary& entries() const { return entries_; }

  // An existing key keeps its place. FrozenError once the record is frozen.
  void set(std::string key, pf::Value value);
  bool erase(std::string_view key);
  void clear();

  void freeze() { frozen_.store(true); }
  bool is_frozen() const { return frozen_.load(); }

  // A new, unfrozen record: this record's entries, then the other's, whose values replace those
  // of the same key in their first place.
  RecordRef merge(const KeyedRecord& other) const;

  std::string description() const override;

  // The inspection form of a key: a colon and its name.
  static std::string inspect_key(std::string_view key) { return ":" + std::string(key); }

 private:
  void check_not_frozen() const;
  pf::Dictionary entries_;
  std::atomic<bool> frozen_{false};
};

}  // namespace Zunafel
