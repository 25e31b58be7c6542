#pragma once
// What the store reports when it cannot do something: a code, a description, the reason, the
// store file's path, extra facts ("metadata") and the errors behind it (one per object that
// failed validation, say). Operations that can fail take a `StoreError*` that they fill.

#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::store {

enum class StoreErrorCode : int {
  None = 0,
  ModelInvalid = 1,       // the schema file is missing, unreadable or inconsistent
  StoreOpenFailed = 2,    // the file or its folder cannot be opened or is no store
  StoreIncompatible = 3,  // the store needs a migration that cannot be made
  MigrationFailed = 4,    // the additive migration itself failed
  SaveFailed = 5,         // SQLite refused the save; nothing of it was written
  ValidationFailed = 6,   // an object does not meet its entity's rules
  ObjectNotFound = 7,     // no row for that object ID (deleted, or never saved)
  FetchFailed = 8,        // SQLite refused a fetch
  NoStore = 9,            // the context has no coordinator with a store
};

struct StoreError {
  StoreErrorCode code = StoreErrorCode::None;
  std::string description;  // one line for people
  std::string reason;       // what went wrong, more precisely
  std::string path;         // the store file, when one is involved
  platform::foundation::Dictionary metadata;
  std::vector<StoreError> detailed_errors;

  explicit operator bool() const { return code != StoreErrorCode::None; }
  // Everything in one text, sub-errors included, for logs and raised errors.
  std::string debug_description() const;

  static StoreError make(StoreErrorCode code, std::string description, std::string reason = {},
                         std::string path = {});
};

// Fills `*out` when it is given.
inline void report(StoreError* out, StoreError error) {
  if (out) *out = std::move(error);
}

}  // namespace platform::store
