#pragma once
// Key-value observing on `Object` (the operations are members of `Object`; this header has what
// an observer needs). A change reaches an observer as a dictionary: "kind" (1, a setting), "old"
// when the registration asked for the old value and "new" when it asked for the new one.

#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

enum KeyValueObservingOptions : unsigned {
  kKeyValueObservingOptionNew = 1,
  kKeyValueObservingOptionOld = 2,
  kKeyValueObservingOptionInitial = 4,
};

enum class KeyValueChangeKind : int64_t {
  Setting = 1,
  Insertion = 2,
  Removal = 3,
  Replacement = 4
};

inline constexpr const char* kKeyValueChangeKindKey = "kind";
inline constexpr const char* kKeyValueChangeNewKey = "new";
inline constexpr const char* kKeyValueChangeOldKey = "old";

class KeyValueObserver {
 public:
  virtual ~KeyValueObserver();
  // A change of the key path of `object`, on the thread that made it.
  virtual void observe_value_for_key_path(const std::string& key_path, Object& object,
                                          const Dictionary& change, void* context) = 0;
  // `object` is being destroyed: forget what is kept about it. Runs inside its destructor, so
  // the object must not be used, only compared by address.
  virtual void observed_object_will_go_away(const Object* object);
};

// The key that an operation name sets ("title=" and "setTitle:" set "title"), or the empty text
// when the name is no setter.
std::string key_set_by(std::string_view operation_name);

}  // namespace platform::foundation
