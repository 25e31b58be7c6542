// The configuration: where the store lives and which model it loads, from a dictionary or a YAML
// file, and the library's default configuration.
#include <gtest/gtest.h>

#include <QDir>

#include <fstream>

#include "libs/zoq/Zoq.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StandardPaths.h"
#include "tests/support/Support.h"

namespace {

namespace pf = platform::foundation;
using ZOQ::ZOQConfig;

// Builds configurations from dictionaries, from YAML files and from the bundle, and checks the
// names, folders and paths that come out. Values that are absent or unusable fall back step by
// step: database and model names to the configuration's name, and that name to "radodora". The
// default configuration and the deprecation switch are shared by the whole process, so the tests
// that touch them empty the slot or reset the switch themselves.
TEST(ZoqConfig, AttributesComeFromTheDictionaryOrTheirDefaults) {
  const std::string docs =
      pf::StandardPaths::documents().value_or(pf::StandardPaths::home() + "/Documents");
  const std::string support = pf::StandardPaths::application_support();
  // A given name carries over to the database and the model, and false or nil counts as not given.
  // The folder is chosen by name, as string or symbol: the number 14 is not accepted and falls
  // back to 9, as does NSCachesDirectory. Slashes in database_name become folders in the path.
  const struct {
    pf::Dictionary source;
    std::string name, database_name, model_name;
    int dir;
    std::string path;
  } cases[] = {
      {{}, "radodora", "radodora", "radodora", ZOQ::NSDocumentDirectory, docs + "/radodora.sqlite"},
      {{{"name", pf::Value("Notes")}}, "Notes", "Notes", "Notes", 9, docs + "/Notes.sqlite"},
      {{{"name", pf::Value("Notes")},
        {"database_name", pf::Value(false)},
        {"model_name", pf::Value()}},
       "Notes",
       "Notes",
       "Notes",
       9,
       docs + "/Notes.sqlite"},
      {{{"database_dir", pf::Value(14)}},
       "radodora",
       "radodora",
       "radodora",
       9,
       docs + "/radodora.sqlite"},
      {{{"database_dir", pf::Value("NSApplicationSupportDirectory")}},
       "radodora",
       "radodora",
       "radodora",
       14,
       support + "/radodora.sqlite"},
      {{{"database_dir", pf::Value::symbol("NSApplicationSupportDirectory")},
        {"database_name", pf::Value("Radodora-spec/Collection.radodora/metadata")},
        {"other", pf::Value("ignored")}},
       "radodora",
       "Radodora-spec/Collection.radodora/metadata",
       "radodora",
       14,
       support + "/Radodora-spec/Collection.radodora/metadata.sqlite"},
      {{{"database_dir", pf::Value("NSCachesDirectory")}, {"model_name", pf::Value("m")}},
       "radodora",
       "radodora",
       "m",
       9,
       docs + "/radodora.sqlite"},
  };
  for (const auto& c : cases) {
    ZOQConfig config{pf::Value(c.source)};
    const std::string what = pf::Value(c.source).inspect();
    EXPECT_EQ(config.name(), c.name) << what;
    EXPECT_EQ(config.database_name(), c.database_name) << what;
    EXPECT_EQ(config.model_name(), c.model_name) << what;
    EXPECT_EQ(config.database_dir(), c.dir) << what;
    EXPECT_EQ(config.database_url().path(), c.path) << what;
    // Neither is set by a dictionary that does not mention them.
    EXPECT_FALSE(config.app_group_id());
    EXPECT_FALSE(config.config_file());
  }
  // Nothing on disk is made by asking.
  EXPECT_FALSE(QDir(QString::fromStdString(support + "/Radodora-spec")).exists());
}

TEST(ZoqConfig, FilesGiveTheirMappingOrDefaults) {
  const std::string dir = radodora::testing::fixture_home() + "/configs";
  QDir().mkpath(QString::fromStdString(dir));
  auto write = [&](const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the path is returned.
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  };
  const std::string mapping =
      write("mapping.yml",
            "name: Library\nmodel_name: M\ndatabase_dir: :NSApplicationSupportDirectory\n");
  // The leading colon in the YAML value makes a symbol of the folder name. No database_name is
  // given, so it follows name and becomes "Library".
  ZOQConfig from_file{pf::Value(mapping)};
  EXPECT_EQ(from_file.config_file(), mapping);
  EXPECT_EQ(from_file.name(), "Library");
  EXPECT_EQ(from_file.database_name(), "Library");
  EXPECT_EQ(from_file.model_name(), "M");
  EXPECT_EQ(from_file.database_dir(), ZOQ::NSApplicationSupportDirectory);

  // None of these yields a single mapping: two documents, a list, a scalar, an empty file, broken
  // YAML, a path with no file, and a folder. Each falls back to the defaults without throwing, and
  // "two.yml" gives neither A nor B.
  for (const auto& path : {write("two.yml", "name: A\n---\nname: B\n"), write("list.yml", "- a\n"),
                           write("scalar.yml", "just text\n"), write("empty.yml", ""),
                           write("broken.yml", "name: [unclosed\n"), dir + "/missing.yml", dir}) {
    ZOQConfig c{pf::Value(path)};
    // The path is kept even when nothing could be read from it.
    EXPECT_EQ(c.config_file(), path);
    EXPECT_EQ(c.name(), "radodora") << path;
  }
  // A value that is neither a dictionary nor a path also gives the defaults.
  EXPECT_EQ(ZOQConfig{pf::Value(42)}.name(), "radodora");
}

TEST(ZoqConfig, DefaultIsMadeOnceUntilTheSlotIsEmptied) {
  auto first = ZOQConfig::default_config();
  EXPECT_EQ(ZOQConfig::default_config(), first);
  EXPECT_EQ(first->name(), "radodora");
  auto mine = ZOQConfig::create(pf::Value(pf::Dictionary{{"name", pf::Value("Mine")}}));
  ZOQConfig::set_default_config(mine);
  EXPECT_EQ(ZOQConfig::default_config(), mine);
  // Null empties the slot, and the next request makes a new default.
  ZOQConfig::set_default_config(nullptr);
  auto fresh = ZOQConfig::default_config();
  // The variable first still holds the old object, so its address cannot be reused and the
  // comparison is meaningful.
  EXPECT_NE(fresh, first);
  EXPECT_EQ(fresh->name(), "radodora");
}

TEST(ZoqConfig, DefaultReadsTheBundledConfigurationFile) {
  const std::string resources = radodora::testing::fixture_home() + "/bundle";
  QDir().mkpath(QString::fromStdString(resources));
  std::ofstream(resources + "/zoq.yml") << "name: Bundled\ndatabase_name: index/store\n";
  pf::Bundle::main().set_resource_path_for_testing(resources);
  // Without this a default made earlier would be answered and the bundled file never read.
  ZOQConfig::set_default_config(nullptr);
  auto config = ZOQConfig::default_config();
  // Put back before the checks, so later code finds the real bundle again. The path and names
  // below must come from the configuration itself.
  pf::Bundle::main().reset_for_testing();
  EXPECT_EQ(config->config_file(), resources + "/zoq.yml");
  EXPECT_EQ(config->name(), "Bundled");
  EXPECT_EQ(config->model_name(), "Bundled");
  EXPECT_EQ(config->database_name(), "index/store");
}

TEST(ZoqConfig, ModelUrlAndAppGroups) {
  EXPECT_TRUE(ZOQConfig{pf::Value()}.model_url());
  EXPECT_EQ(ZOQConfig{pf::Value()}.model_url()->path(),
            pf::Bundle::main().resource_path() + "/radodora.momd");
  // A model that is not in the bundle gives no URL instead of a path to nothing.
  EXPECT_FALSE(
      ZOQConfig{pf::Value(pf::Dictionary{{"model_name", pf::Value("nothing")}})}.model_url());
  ZOQConfig grouped{pf::Value(pf::Dictionary{{"app_group_id", pf::Value("group.x")}})};
  EXPECT_EQ(grouped.app_group_id(), "group.x");
  // The group's identifier can be read, but asking for its folder, or for a database path that
  // depends on it, throws.
  EXPECT_THROW(grouped.database_url(), std::runtime_error);
  EXPECT_THROW(grouped.app_group_container(), std::runtime_error);
}

TEST(ZoqConfig, DeprecationNoticesUnlessSilenced) {
  struct Noticer : ZOQ::Deprecation {};
  Noticer n;
  // Any value other than nil and false silences, so "yes" works like true. A line break is added
  // only where the message does not already end with one.
  const struct {
    pf::Value silence;
    std::string message, written;
  } cases[] = {
      {pf::Value(), "old call", "old call\n"},
      {pf::Value(false), "ends with a break\n", "ends with a break\n"},
      {pf::Value(true), "quiet", ""},
      {pf::Value("yes"), "quiet", ""},
  };
  for (const auto& c : cases) {
    ZOQ::Deprecation::set_silence_deprecation(c.silence);
    ::testing::internal::CaptureStdout();
    n.deprecate(c.message);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.written) << c.silence.inspect();
  }
  // The switch is shared by all notices, so it is set back to nil after the last case.
  ZOQ::Deprecation::set_silence_deprecation({});
}

}  // namespace
