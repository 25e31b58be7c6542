/*
 * Filters left-out items down to those not yet reported, with a JSON file of hashes as the only
 * memory between calls. `take_untold` loads the recorded keys, hashes each item together with its
 * present state on disk, and replaces the file when the set of keys differs. Nothing is cached in
 * the process, so each call reads the record again.
 */
#include "common/vezodazi_zazivu/models/LeftOutReports.h"

#include <cstdint>
#include <cstdio>
#include <set>

#include "common/vezodazi_zazivu/categories/Logging.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Posix.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/Value.h"

namespace pf = platform::foundation;

namespace {

// Compared when the record is read: changing it makes existing records count as empty, so items
// are told again.
constexpr const char* kFormat = "radodora-left-out-told";
constexpr int64_t kVersion = 1;

// 64-bit FNV-1a over the fields, each ended by a NUL byte.
uint64_t fnv1a(std::initializer_list<std::string_view> fields) {
  uint64_t h = 14695981039346656037ull;
  for (const auto field : fields) {
    for (const unsigned char c : field) {
      h ^= c;
      h *= 1099511628211ull;
    }
    // XOR with zero changes nothing, so only the multiplication remains. Without it {"ab", "c"}
    // and {"a", "bc"} would give the same hash.
    h *= 1099511628211ull;  // the NUL byte that ends the field
  }
  return h;
}

// The item's state on disk: device, inode, kind, size and modification time ("gone" when it
// cannot be examined).
std::string state_of(const std::string& path) {
  const auto st = pf::posix::lstat_if_any(path);
  if (!st) return "gone";
  // The mask keeps the file type and drops the permission bits, so a change of permissions alone
  // does not make an item new.
  return std::to_string(st->device) + ":" + std::to_string(st->inode) + ":" +
         std::to_string(st->mode & 0170000) + ":" + std::to_string(st->size) + ":" +
         std::to_string(st->modification_time.seconds) + "." +
         std::to_string(st->modification_time.nanoseconds);
}

std::set<std::string> read_record(const std::string& path) {
  std::set<std::string> keys;
  const auto read = pf::FileOperations::read(path);
  if (read.status != pf::FileRead::Status::Ok) return keys;
  try {
    const pf::Value root = pf::Json::parse(read.bytes);
    if (!root.is_dictionary()) return keys;
    const auto& d = root.as_dictionary();
    if (d.get("format").text().value_or("") != kFormat) return keys;
    const pf::Value items = d.get("told");
    if (!items.is_array()) return keys;
    for (const auto& item : items.as_array())
      if (auto key = item.text()) keys.insert(*key);
  } catch (const std::exception& e) {
    Categories::log("LeftOutReports: the record " + path + " cannot be read: " + e.what());
  }
  return keys;
}

// A failed write is only logged; the items are still returned to the caller and count as untold at
// the next call.
void write_record(const std::string& path, const std::set<std::string>& keys) {
  pf::Array told;
  for (const auto& key : keys)
    told.push_back(pf::Value(key));
  const pf::Value root(pf::Dictionary{{"format", pf::Value(kFormat)},
                                      {"version", pf::Value(kVersion)},
                                      {"told", pf::Value(std::move(told))}});
  const auto slash = path.find_last_of('/');
  pf::FileOperations::make_folders(path.substr(0, slash));
  const auto written = pf::FileWriter::write_atomically(path, pf::Json::generate(root));
  if (!written.ok) Categories::log("LeftOutReports: " + written.error);
}

}  // namespace

std::string LeftOutReports::record_path() {
  return pf::StandardPaths::caches() + "/" + App::identifier().value_or("com.tolvenhart.radodora") +
         "/left-out-told.json";
}

std::string LeftOutReports::key(const LeftOutItem& item) {
  const std::string state = state_of(item.path);
  // Sixteen hex digits, zero-padded, and the terminating NUL.
  char hex[17];
  std::snprintf(
      hex, sizeof hex, "%016llx",
      static_cast<unsigned long long>(fnv1a({item.path, LeftOutItem::code(item.reason), state})));
  return hex;
}

std::vector<LeftOutItem> LeftOutReports::take_untold(const std::vector<LeftOutItem>& items,
                                                     bool complete) {
  const std::string path = record_path();
  const std::set<std::string> told = read_record(path);
  // With {A, B} recorded and B, C passed in, C is returned either way; a complete list leaves {B,
  // C}, a partial one {A, B, C}.
  std::set<std::string> now = complete ? std::set<std::string>{} : told;
  std::vector<LeftOutItem> untold;
  for (const auto& item : items) {
    std::string k = key(item);
    // The second test drops an item listed twice in the same call.
    if (!told.count(k) && !now.count(k)) untold.push_back(item);
    // Keys already told are inserted too, or a complete pass would forget them.
    now.insert(std::move(k));
  }
  if (now != told) write_record(path, now);
  return untold;
}
