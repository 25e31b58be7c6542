// The store file: what cannot be opened is reported with its reason and path, older stores are
// brought up to the model with their rows kept, a failed save writes nothing, and a writer killed
// between saves leaves every committed save and nothing half-written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <fstream>
#include <random>

#include "platform/store/Context.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

using namespace store_test;

void exec_sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

TEST(StoreFiles, StoresThatCannotBeOpenedAreReportedWithReasonAndPath) {
  const std::string dir = temp_dir();
  {
    std::ofstream junk(dir + "/junk.sqlite");
    junk << std::string(4096, 'x');
  }
  exec_sql(dir + "/foreign.sqlite", "CREATE TABLE people (name TEXT)");
  const struct {
    std::string path;
    ps::StoreErrorCode code;
  } cases[] = {
      {dir + "/junk.sqlite", ps::StoreErrorCode::StoreOpenFailed},
      {dir + "/missing/folder/x.sqlite", ps::StoreErrorCode::StoreOpenFailed},
      {dir, ps::StoreErrorCode::StoreOpenFailed},
      {dir + "/foreign.sqlite", ps::StoreErrorCode::StoreIncompatible},
  };
  for (const auto& c : cases) {
    ps::StoreError error;
    EXPECT_FALSE(open(c.path, model(), &error)) << c.path;
    EXPECT_EQ(error.code, c.code) << c.path;
    EXPECT_EQ(error.path, c.path);
    EXPECT_FALSE(error.reason.empty());
  }
  // The junk file was not touched.
  std::ifstream in(dir + "/junk.sqlite");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, std::string(4096, 'x'));
}

TEST(StoreFiles, OlderStoreGainsNewAttributesAndEntitiesWithItsRowsKept) {
  const std::string path = temp_dir() + "/index.sqlite";
  std::string uri;
  {
    auto store = open(path);
    auto ctx = root(store);
    auto f = ctx->insert_new_object("Folder");
    f->set_value("name", pf::Value("kept"));
    auto i = ctx->insert_new_object("Item");
    i->set_value("title", pf::Value("old item"));
    i->set_to_one("folder", f);
    ASSERT_TRUE(ctx->save());
    uri = i->object_id().uri_representation();
  }
  // Refused without permission to migrate, and left as it was.
  ps::StoreError error;
  ps::StoreOptions no_migration;
  no_migration.migrate_automatically = false;
  EXPECT_FALSE(open(path, model(true, true), &error, no_migration));
  EXPECT_EQ(error.code, ps::StoreErrorCode::StoreIncompatible);
  EXPECT_EQ(error.metadata.get("store_type"), pf::Value("SQLite"));
  ASSERT_TRUE(open(path, model()));

  auto store = open(path, model(true, true), &error);
  ASSERT_TRUE(store) << error.debug_description();
  auto ctx = root(store);
  auto old = ctx->existing_object_with_id(store->managed_object_id_for_uri(uri));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->value("title"), pf::Value("old item"));
  EXPECT_EQ(old->value("note"), pf::Value("none"));  // the new attribute's default
  EXPECT_EQ(old->to_one("folder")->value("name"), pf::Value("kept"));
  auto tag = ctx->insert_new_object("Tag");
  tag->set_value("word", pf::Value("new"));
  old->set_value("note", pf::Value("changed"));
  ASSERT_TRUE(ctx->save(&error)) << error.debug_description();

  // Once migrated it opens again with the newer model, without another migration.
  auto again = open(path, model(true, true), &error, no_migration);
  ASSERT_TRUE(again) << error.debug_description();
  EXPECT_EQ(fetch(root(again), "Tag").size(), 1u);
  EXPECT_EQ(texts(fetch(root(again), "Item"), "note"), std::vector<std::string>{"changed"});
}

TEST(StoreFiles, ChangedAttributeTypeIsRefused) {
  const std::string path = temp_dir() + "/index.sqlite";
  ASSERT_TRUE(open(path));
  std::string json = model_json();
  const std::string from = R"({"name": "score", "type": "double"})";
  json.replace(json.find(from), from.size(), R"({"name": "score", "type": "string"})");
  ps::StoreError error;
  EXPECT_FALSE(open(path, ps::ManagedObjectModel::from_json(json), &error));
  EXPECT_EQ(error.code, ps::StoreErrorCode::StoreIncompatible);
  EXPECT_NE(error.reason.find("Folder.score"), std::string::npos) << error.reason;
}

TEST(StoreFiles, FailedSaveWritesNothingAndKeepsTheChanges) {
  const std::string path = temp_dir() + "/index.sqlite";
  auto store = open(path);
  auto ctx = root(store);
  auto f = ctx->insert_new_object("Folder");
  f->set_value("name", pf::Value("before"));
  ASSERT_TRUE(ctx->save());

  // An object that breaks its entity's rules: nothing is written, the error names it.
  auto nameless = ctx->insert_new_object("Folder");
  auto nameless2 = ctx->insert_new_object("Folder");
  f->set_value("name", pf::Value("after"));
  ps::StoreError error;
  EXPECT_FALSE(ctx->save(&error));
  EXPECT_EQ(error.code, ps::StoreErrorCode::ValidationFailed);
  ASSERT_EQ(error.detailed_errors.size(), 2u);
  EXPECT_EQ(error.detailed_errors[0].metadata.get("key"), pf::Value("name"));
  ctx->delete_object(nameless);
  ctx->delete_object(nameless2);

  // SQLite refuses part of the save: none of it reaches the file.
  exec_sql(path,
           "CREATE TRIGGER refuse BEFORE INSERT ON Item BEGIN "
           "SELECT RAISE(ABORT, 'refused by the test'); END");
  auto i = ctx->insert_new_object("Item");
  i->set_to_one("folder", f);
  error = {};
  EXPECT_FALSE(ctx->save(&error));
  EXPECT_EQ(error.code, ps::StoreErrorCode::SaveFailed);
  EXPECT_NE(error.reason.find("refused by the test"), std::string::npos) << error.reason;
  EXPECT_EQ(error.path, path);
  EXPECT_TRUE(ctx->has_changes());
  EXPECT_TRUE(i->object_id().is_temporary_id());
  EXPECT_EQ(texts(fetch(root(store), "Folder"), "name"), std::vector<std::string>{"before"});

  exec_sql(path, "DROP TRIGGER refuse");
  ASSERT_TRUE(ctx->save(&error)) << error.debug_description();
  auto fresh = root(store);
  EXPECT_EQ(texts(fetch(fresh, "Folder"), "name"), std::vector<std::string>{"after"});
  EXPECT_EQ(fetch(fresh, "Item").size(), 1u);
}

TEST(StoreFiles, KilledWriterLeavesEveryCommittedSaveAndNothingHalfWritten) {
  const std::string path = temp_dir() + "/index.sqlite";
  ASSERT_TRUE(open(path));
  const QString helper = QCoreApplication::applicationDirPath() + "/store_crash_writer";
  std::mt19937 rng(4711);
  long committed_total = 0;
  for (int round = 0; round < 8; ++round) {
    QProcess child;
    child.start(helper, {QString::fromStdString(path)});
    ASSERT_TRUE(child.waitForStarted(5000));
    // Wait until a few saves have committed, then kill it at a random moment.
    long last = -1;
    const int wanted = std::uniform_int_distribution<int>(1, 6)(rng);
    QByteArray out;
    while (last < wanted && child.waitForReadyRead(10000)) {
      out += child.readAllStandardOutput();
      const auto lines = out.split('\n');
      for (const auto& l : lines)
        if (!l.isEmpty() && l != "ready" && l.at(0) >= '0' && l.at(0) <= '9') last = l.toLong();
    }
    ASSERT_GE(last, 0) << child.readAllStandardError().toStdString();
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 3000)(rng)));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(5000);

    ps::StoreError error;
    auto store = open(path, model(), &error);
    ASSERT_TRUE(store) << "round " << round << ": " << error.debug_description();
    auto ctx = root(store);
    auto folders = fetch(ctx, "Folder");
    // Every batch the writer reported is there; each batch is whole.
    EXPECT_GE(static_cast<long>(folders.size()), committed_total + last + 1) << "round " << round;
    for (const auto& f : folders) {
      const auto items = f->to_many("items");
      EXPECT_EQ(items.size(), 2u) << f->value("name").as_string();
      for (const auto& i : items) {
        EXPECT_EQ(i->value("rank"), f->value("position"));
        EXPECT_EQ(i->value("title").as_string().size(), 2000u);
      }
    }
    EXPECT_EQ(fetch(ctx, "Item").size(), 2 * folders.size());
    committed_total = static_cast<long>(folders.size());
  }
}

// Many new objects of two entities, mixed, related to each other and to a saved one, in one
// save: every row is written with its own values and relationships (an empty value or
// relationship stays empty even where the row written before it in the same statement had one),
// row ids follow the order of insertion per entity, and one refused row among many leaves none of
// them written.
TEST(StoreFiles, LargeSavesWriteEveryRowWithItsRelationships) {
  const std::string path = temp_dir() + "/index.sqlite";
  auto store = open(path);
  auto ctx = root(store);
  auto new_folder = [&](const std::string& name) {
    auto f = ctx->insert_new_object("Folder");
    f->set_value("name", pf::Value(name));
    return f;
  };
  // Every fifth item of the large save has no title and no folder.
  auto empty = [](int n) { return n < 1000 && n % 5 == 4; };
  auto new_item = [&](const std::string& title, const ps::ManagedObjectPtr& in, int rank) {
    auto i = ctx->insert_new_object("Item");
    if (!empty(rank)) i->set_value("title", pf::Value(title));
    i->set_value("rank", pf::Value(rank));
    if (!empty(rank)) i->set_to_one("folder", in);
    return i;
  };
  auto saved = new_folder("Saved");
  ASSERT_TRUE(ctx->save());
  std::vector<ps::ManagedObjectPtr> folders{saved};
  std::vector<std::string> folder_of_item;
  for (int n = 0; n < 150; ++n) {
    if (n % 2 == 0) folders.push_back(new_folder("F" + std::to_string(n)));
    const auto& in = folders[static_cast<size_t>(n) % folders.size()];
    new_item("I" + std::to_string(n), in, n);
    folder_of_item.push_back(in->value("name").as_string());
  }
  ps::StoreError error;
  ASSERT_TRUE(ctx->save(&error)) << error.debug_description();

  auto fresh = root(open(path));
  const auto items = fetch(fresh, "Item", {}, {ps::SortDescriptor{"rank", true}});
  ASSERT_EQ(items.size(), 150u);
  const auto all_folders = fetch(fresh, "Folder");
  ASSERT_EQ(all_folders.size(), 76u);
  EXPECT_EQ(texts({all_folders[0], all_folders[1], all_folders[75]}, "name"),
            (std::vector<std::string>{"Saved", "F0", "F148"}));
  for (int n = 0; n < 150; ++n) {
    const auto& i = items[static_cast<size_t>(n)];
    EXPECT_EQ(i->object_id().row_id(), n + 1);
    if (empty(n)) {
      EXPECT_TRUE(i->value("title").is_nil()) << n;
      EXPECT_FALSE(i->to_one("folder")) << n;
      continue;
    }
    EXPECT_EQ(i->value("title"), pf::Value("I" + std::to_string(n)));
    ASSERT_TRUE(i->to_one("folder")) << n;
    EXPECT_EQ(i->to_one("folder")->value("name"), pf::Value(folder_of_item[static_cast<size_t>(n)]))
        << n;
  }

  exec_sql(path,
           "CREATE TRIGGER refuse BEFORE INSERT ON Item WHEN NEW.rank = 1033 BEGIN "
           "SELECT RAISE(ABORT, 'refused by the test'); END");
  for (int n = 1000; n < 1100; ++n)
    new_item("J" + std::to_string(n), saved, n);
  error = {};
  EXPECT_FALSE(ctx->save(&error));
  EXPECT_NE(error.reason.find("refused by the test"), std::string::npos) << error.reason;
  EXPECT_EQ(fetch(root(open(path)), "Item").size(), 150u);
}

}  // namespace
