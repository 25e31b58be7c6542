#pragma once
// User defaults: a registration domain in memory under one persistent domain. The persistent
// domain is a typed JSON file in the XDG config folder named after the bundle identifier
// ("<identifier>.json"); values keep their kind across restarts (boolean, integer, float, string,
// date, data, array, dictionary). Writes are atomic. A file that cannot be read is kept aside under
// a new name, the log says so, and the domain starts empty. Safe to use from several threads.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

class UserDefaults : public Object {
 public:
  // The process's standard defaults, created on first use from the current XDG config folder.
  static std::shared_ptr<UserDefaults> standard();
  // Flushes and forgets the standard defaults, so that the next `standard()` reads the file
  // again (a new launch, for tests).
  static void reset_standard();

  // Defaults stored in `path` (a JSON file; its folder is created when needed).
  explicit UserDefaults(std::string path);
  ~UserDefaults() override;

  // The persistent value, else the registered one, else nil.
  Value object_for_key(std::string_view key) const;
  // Stores a value in the persistent domain. Only property-list kinds are storable (no nil, no
  // symbol inside collections is converted to a string, no objects): a value that is not is
  // refused with a log line and false.
  bool set_object(const Value& value, std::string_view key);
  void remove_object(std::string_view key);
  // Replaces the registration domain's values for these keys (never written to disk).
  void register_defaults(const Dictionary& defaults);
  // Writes the persistent domain when it changed; false when the write failed.
  bool synchronize();

  Dictionary persistent_domain() const;
  Dictionary registration_domain() const;
  // Persistent values over registered ones.
  Dictionary dictionary_representation() const;
  const std::string& path() const { return path_; }

  std::string description() const override;

  // What the file holds, as typed values; nothing for a file that is not ours. A value that
  // cannot be read is left out (logged) and the others are kept.
  static std::optional<Dictionary> decode_file(std::string_view text);
  static std::string encode_file(const Dictionary& domain);

 private:
  void load();
  mutable std::mutex mutex_;
  std::mutex write_mutex_;  // one file write at a time, each of the latest values
  std::string path_;
  Dictionary registered_;
  Dictionary persistent_;
  bool dirty_ = false;
};

}  // namespace platform::foundation
