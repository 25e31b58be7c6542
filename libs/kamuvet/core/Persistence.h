#pragma once
// Named values of the application in the standard user defaults, each under a key made of the
// bundle identifier, "_" and the caller's key, so that callers use short keys of their own.
// Values go to the defaults as they are given. `Persistence` is the same namespace under a short
// name.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

namespace Kamuvet::Persistence {

namespace pf = platform::foundation;

// The bundle identifier, kept once read (a missing one is asked for again at the next use).
std::optional<std::string> app_key();
// The prefix, "_" and the key's text form (a string as it is, a symbol its name, a number its
// digits).
std::string storage_key(const pf::Value& key);
std::shared_ptr<pf::UserDefaults> storage();

// Stores the value (nil removes the entry) and flushes; answers whether the flush succeeded.
bool set(const pf::Value& key, const pf::Value& value);
// The stored value, or nil.
pf::Value get(const pf::Value& key);
// Stores every pair, then flushes once; answers whether the flush succeeded.
bool merge(const pf::Dictionary& values);
// Removes the entry and flushes; answers the value it held (nil when none).
pf::Value delete_(const pf::Value& key);
// The application's stored values under the callers' keys: every defaults key that starts with
// the prefix (no separator is required), with the first "<prefix>_" in it taken out. Empty
// without a bundle identifier.
pf::Dictionary all();

// Forgets the kept prefix (a new launch, for tests).
void reset_for_testing();

}  // namespace Kamuvet::Persistence

namespace Persistence = Kamuvet::Persistence;
