/*
 * Turns a path, a dictionary or nothing into one dictionary, reads the configuration's fields from
 * it with their defaults, and works out the store and model locations from those fields on
 * request. The name is settled first because the database and model names fall back to it. One
 * shared instance sits in g_default under g_mutex; default_config fills that slot when it finds it
 * empty, and set_default_config replaces what is in it.
 */
#include "libs/zoq/zoq/Config.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "libs/yaml/Yaml.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StandardPaths.h"

namespace ZOQ {

namespace {

std::mutex g_mutex;
std::shared_ptr<ZOQConfig> g_default;

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The value under the key, counting nil and false as absent. Dictionaries keep text keys, so a
// key given as a symbol is found under its name.
const pf::Value* lookup(const pf::Dictionary& source, std::string_view key) {
  const pf::Value* v = source.find(key);
  if (!v || !v->truthy()) return nullptr;
  return v;
}

// A value with no text form is not dropped: its inspected form is used, so a present key beats the
// default.
std::optional<std::string> text_of(const pf::Value* v) {
  if (!v) return std::nullopt;
  if (auto t = v->text()) return t;
  return v->inspect();
}

std::string search_folder(int directory) {
  if (directory == NSApplicationSupportDirectory) return pf::StandardPaths::application_support();
  if (auto docs = pf::StandardPaths::documents()) return *docs;
  return pf::StandardPaths::home() + "/Documents";
}

}  // namespace

ZOQConfig::ZOQConfig(const pf::Value& source) {
  pf::Dictionary dict;
  if (source.is_string()) {
    config_file_ = source.as_string();
    // A path that is no regular file leaves the dictionary empty, so all defaults apply, yet
    // config_file_ still reports the path.
    if (is_regular_file(*config_file_)) {
      std::ifstream in(*config_file_, std::ios::binary);
      if (!in)
        throw std::runtime_error("cannot open " + *config_file_ + ": " + std::strerror(errno));
      std::stringstream text;
      text << in.rdbuf();
      const pf::Value loaded = YAML::load(text.str());
      if (loaded.is_dictionary()) dict = loaded.as_dictionary();
    }
  } else if (source.is_dictionary()) {
    dict = source.as_dictionary();
  }
  // Must come before the database and model names. A source of just name "Shop" gives
  // "Shop.sqlite" and "Shop.momd"; adding database_name "data/Main" changes only the store, to
  // "data/Main.sqlite" under the search folder.
  name_ = text_of(lookup(dict, "name"))
              .value_or(pf::Bundle::main().info_string("CFBundleExecutable").value_or(""));
  const pf::Value* dir = lookup(dict, "database_dir");
  database_dir_ = search_directory_for(dir ? *dir : pf::Value());
  database_name_ = text_of(lookup(dict, "database_name")).value_or(name_);
  model_name_ = text_of(lookup(dict, "model_name")).value_or(name_);
  app_group_id_ = text_of(lookup(dict, "app_group_id"));
  app_group_container_uuid_ = text_of(lookup(dict, "app_group_container_uuid"));
}

int ZOQConfig::search_directory_for(const pf::Value& value) {
  // Text and symbol both match. Anything else, nil or a misspelt folder included, means the
  // documents folder.
  if (value == pf::Value("NSApplicationSupportDirectory") ||
      value == pf::Value::symbol("NSApplicationSupportDirectory"))
    return NSApplicationSupportDirectory;
  return NSDocumentDirectory;
}

pf::Url ZOQConfig::database_url() const {
  const std::string folder = app_group_id_ ? app_group_container() : search_folder(database_dir_);
  return pf::Url::file_url(folder + "/" + database_name_ + ".sqlite");
}

std::optional<pf::Url> ZOQConfig::model_url() const {
  const std::string path = pf::Bundle::main().resource_path() + "/" + model_name_ + ".momd";
  struct stat st {};
  // Any existing entry counts, a folder as well as a file, unlike in is_regular_file.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return pf::Url::file_url(path);
}

std::string ZOQConfig::app_group_container() const {
  throw std::runtime_error("app group containers exist only on the phone platform");
}

std::shared_ptr<ZOQConfig> ZOQConfig::default_config() {
  // One creation at a time, so that two threads meeting here get the same configuration.
  static std::mutex creation;
  std::lock_guard create_lock(creation);
  {
    std::lock_guard lock(g_mutex);
    if (g_default) return g_default;
  }
  const std::string path = pf::Bundle::main().resource_path() + "/zoq.yml";
  // g_mutex is not held while the file is read and parsed. If that throws, the slot stays empty
  // and the next call tries again.
  auto made = create(is_regular_file(path) ? pf::Value(path) : pf::Value());
  std::lock_guard lock(g_mutex);
  g_default = made;
  return g_default;
}

void ZOQConfig::set_default_config(std::shared_ptr<ZOQConfig> config) {
  std::lock_guard lock(g_mutex);
  g_default = std::move(config);
}

std::string ZOQConfig::description() const {
  return "<ZOQ::ZOQConfig name=" + name_ + " database_name=" + database_name_ +
         " model_name=" + model_name_ + ">";
}

}  // namespace ZOQ
