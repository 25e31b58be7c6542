/*
 * Looks texts up in per-language JSON files that are read on first need and kept in one cache. A
 * lookup first makes sure the cache fits the current resources folder and language list, which
 * settles the language, then loads that language's tables and, on a miss, the development
 * language's. The cache is one for the process, guarded by a mutex that the helpers working on it
 * expect their caller to hold.
 */
#include "platform/foundation/LocalizedStrings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

namespace {

constexpr std::string_view kFormat = "radodora-strings";

const Logger& log() {
  static const Logger logger("localization", "LocalizedStrings");
  return logger;
}

// "de_DE" and "DE-de" both become "de-de", for comparing language names.
std::string normalised(std::string_view language) {
  std::string out(language);
  for (char& c : out) {
    if (c == '_') c = '-';
    // The cast matters: tolower is undefined for a negative char, which a byte above 0x7F can be.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

using Tables = std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>;

struct Cache {
  std::string folder;                    // the localization folder these answers are for
  std::vector<std::string> languages;    // the preferred languages they are for
  std::vector<std::string> available;    // file stems, sorted
  std::string chosen;                    // the language lookups use
  std::map<std::string, Tables> loaded;  // language to its tables (empty when unreadable)
};

std::mutex g_mutex;
std::optional<Cache> g_cache;

std::string localization_folder() {
  return Bundle::main().resource_path() + "/localization";
}

// A folder that cannot be opened gives an empty list through `ec`, and lookups then end at the
// given value or the key.
std::vector<std::string> list_languages(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
    const std::string stem = entry.path().stem().string();
    if (!stem.empty() && stem[0] != '.') out.push_back(stem);
  }
  // Directory order is unspecified. Sorted, the choice is stable when two names normalise alike:
  // "pt-BR" comes before "pt_BR" and wins.
  std::sort(out.begin(), out.end());
  return out;
}

// The order of preference outranks exactness: with files "de" and "fr", the list "de-AT", "fr"
// gives "de", as the base of the first entry is tried before the second entry. Only the part
// before the first dash counts as the base, so "zh-Hant-TW" falls back to "zh" and never to
// "zh-Hant".
std::string choose(const std::vector<std::string>& available,
                   const std::vector<std::string>& preferred) {
  auto find = [&](const std::string& wanted) -> std::optional<std::string> {
    for (const auto& a : available)
      if (normalised(a) == wanted) return a;
    return std::nullopt;
  };
  for (const auto& p : preferred) {
    const std::string want = normalised(p);
    if (auto hit = find(want)) return *hit;
    const auto dash = want.find('-');
    if (dash != std::string::npos)
      if (auto hit = find(want.substr(0, dash))) return *hit;
  }
  return LocalizedStrings::kDevelopmentLanguage;
}

Tables read_tables(const std::string& folder, const std::string& language) {
  const std::string path = folder + "/" + language + ".json";
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Value root;
  try {
    root = Json::parse(text);
  } catch (const JsonError& e) {
    log().error("A strings file could not be read and is ignored: " + std::string(e.what()), path);
    return {};
  }
  if (!root.is_dictionary() || root["format"] != Value(std::string(kFormat)) ||
      !root["tables"].is_dictionary()) {
    log().error("A strings file is not in the strings format and is ignored", path);
    return {};
  }
  Tables tables;
  for (const auto& [name, table] : root["tables"].as_dictionary()) {
    if (!table.is_dictionary()) continue;
    auto& entries = tables[name];
    // An entry that is not a string is dropped, so its key counts as missing here and can still be
    // found in the development language.
    for (const auto& [key, text_value] : table.as_dictionary())
      if (text_value.is_string()) entries.emplace(key, text_value.as_string());
  }
  return tables;
}

// The cache for the current folder and languages; made anew when either changed.
Cache& current_cache() {
  // Call with g_mutex held, and keep the returned reference no longer than the lock, since a later
  // call may replace the cache. Locale's own mutex is taken and let go inside g_mutex here. A file
  // changed on disk goes unnoticed while folder and languages stay the same.
  const std::string folder = localization_folder();
  const std::vector<std::string> languages = Locale::preferred_languages();
  if (!g_cache || g_cache->folder != folder || g_cache->languages != languages) {
    Cache c;
    c.folder = folder;
    c.languages = languages;
    c.available = list_languages(folder);
    c.chosen = choose(c.available, languages);
    g_cache = std::move(c);
  }
  return *g_cache;
}

// A failed read is stored as empty tables, so a missing or broken file is tried and logged once
// per cache. Map nodes do not move, so the reference outlasts the loading of another language.
const Tables& tables_for(Cache& cache, const std::string& language) {
  auto it = cache.loaded.find(language);
  if (it == cache.loaded.end())
    it = cache.loaded.emplace(language, read_tables(cache.folder, language)).first;
  return it->second;
}

const std::string* lookup(const Tables& tables, std::string_view table, std::string_view key) {
  auto t = tables.find(table);
  if (t == tables.end()) return nullptr;
  auto e = t->second.find(key);
  return e == t->second.end() ? nullptr : &e->second;
}

}  // namespace

std::string LocalizedStrings::localized_string(std::string_view key,
                                               const std::optional<std::string>& value,
                                               const std::optional<std::string>& table) {
  const std::string_view table_name = table ? std::string_view(*table) : kDefaultTable;
  {
    std::lock_guard lock(g_mutex);
    Cache& cache = current_cache();
    // The text is copied into the result while the lock is held; `hit` points into the cache,
    // which another thread could replace afterwards.
    if (const auto* hit = lookup(tables_for(cache, cache.chosen), table_name, key)) return *hit;
    if (cache.chosen != kDevelopmentLanguage)
      if (const auto* hit = lookup(tables_for(cache, kDevelopmentLanguage), table_name, key))
        return *hit;
  }
  if (value && !value->empty()) return *value;
  return std::string(key);
}

std::vector<std::string> LocalizedStrings::localizations() {
  std::lock_guard lock(g_mutex);
  return current_cache().available;
}

std::string LocalizedStrings::preferred_localization() {
  std::lock_guard lock(g_mutex);
  return current_cache().chosen;
}

// The next lookup lists the folder and reads its files again.
void LocalizedStrings::reset() {
  std::lock_guard lock(g_mutex);
  g_cache.reset();
}

}  // namespace platform::foundation
