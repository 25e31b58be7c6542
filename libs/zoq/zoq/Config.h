#pragma once
// The object-store library's configuration: where the store file lives (a search folder, a name
// that may carry folders in front) and which compiled model it loads. Made once from a dictionary
// or a YAML file and never changed; one configuration at a time is the library's default.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace ZOQ {

namespace pf = platform::foundation;

// The search folders a store may live in, with the platform's numbers.
inline constexpr int NSDocumentDirectory = 9;
inline constexpr int NSApplicationSupportDirectory = 14;

class ZOQConfig : public pf::Object {
 public:
  // The source is a path to a YAML file (text), a dictionary, or anything else (all defaults).
  // A file that does not load as one mapping gives all defaults; a regular file that cannot be
  // read throws std::runtime_error with the reason.
  explicit ZOQConfig(const pf::Value& source);
  static std::shared_ptr<ZOQConfig> create(const pf::Value& source) {
    return std::make_shared<ZOQConfig>(source);
  }

  const std::optional<std::string>& config_file() const { return config_file_; }
  const std::string& database_name() const { return database_name_; }
  int database_dir() const { return database_dir_; }
  const std::string& model_name() const { return model_name_; }
  const std::string& name() const { return name_; }
  const std::optional<std::string>& app_group_id() const { return app_group_id_; }
  const std::optional<std::string>& app_group_container_uuid() const {
    return app_group_container_uuid_;
  }

  // The store file: the search folder, then `database_name` with ".sqlite". Worked out at each
  // call; nothing is created. Throws when an app group is set (this platform has none).
  pf::Url database_url() const;
  // The compiled model among the application's resources ("<model_name>.momd"), or nothing.
  std::optional<pf::Url> model_url() const;
  // App-group containers exist only on the phone platform: always throws here.
  std::string app_group_container() const;

  // The default configuration, read on first use from the resource "zoq.yml" (all defaults
  // without one); `set_default_config` installs one, or empties the slot with nothing.
  static std::shared_ptr<ZOQConfig> default_config();
  static void set_default_config(std::shared_ptr<ZOQConfig> config);

  std::string description() const override;

 private:
  static int search_directory_for(const pf::Value& name);

  std::optional<std::string> config_file_;
  std::string database_name_;
  int database_dir_ = NSDocumentDirectory;
  std::string model_name_;
  std::string name_;
  std::optional<std::string> app_group_id_;
  std::optional<std::string> app_group_container_uuid_;
};

}  // namespace ZOQ
