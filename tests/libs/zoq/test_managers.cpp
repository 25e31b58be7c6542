// The model and store managers: the model loads once, the store opens once with its folder made
// and is announced on the main queue afterwards, and its files are deleted on request.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/libs/zoq/ZoqTest.h"
#include "tests/platform/store/StoreTestSupport.h"
#include "tests/support/Support.h"

namespace {

using namespace zoq_test;
using ZOQ::ZOQModelManager;
using ZOQ::ZOQStoreManager;

// Builds a config with the single key "model_name", so a test can point a manager at a model file
// that is missing or broken.
std::shared_ptr<ZOQ::ZOQConfig> config_named(const std::string& model_name) {
  return ZOQ::ZOQConfig::create(pf::Value(pf::Dictionary{{"model_name", pf::Value(model_name)}}));
}

TEST(ZoqModelManager, LoadsTheModelOnceAndReportsAMissingOne) {
  ZOQModelManager manager;
  auto model = manager.current();
  ASSERT_TRUE(model);
  EXPECT_EQ(manager.current(), model);
  EXPECT_TRUE(model->entity("Note"));
  // Setting null drops the kept model, so the next `current()` loads again. `model` still holds
  // the first one alive, so the second cannot land at the same address and the inequality below
  // means a real second load.
  manager.set_current(nullptr);
  auto again = manager.current();
  ASSERT_TRUE(again);
  EXPECT_NE(again, model);

  // A config naming a model with no file makes the manager invalid before anything is loaded, and
  // `current()` then throws instead of answering null.
  ZOQModelManager missing({config_named("nothing")});
  EXPECT_TRUE(missing.is_invalid());
  try {
    missing.current();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "No model file.  Cannot create an NSManagedObjectModel without one.");
  }
  // A model handed over counts as present: the manager turns valid and answers that very object,
  // although its config still names nothing that exists.
  missing.set_current(model);
  EXPECT_FALSE(missing.is_invalid());
  EXPECT_EQ(missing.current(), model);
}

TEST(ZoqModelManager, UnreadableModelAnswersNothingAndIsTriedAgain) {
  const std::string resources = radodora::testing::fixture_home() + "/resources";
  // The folder has to be made first, as an `ofstream` creates a file but not its directory. Each
  // stream here is a temporary that closes at the end of its statement, so the text is on disk
  // before the manager reads it.
  QDir().mkpath(QString::fromStdString(resources + "/broken.momd"));
  std::ofstream(resources + "/broken.momd/model.json") << "{not json";
  // The main bundle is shared by the whole process, so the path set here must be reset at the end
  // or later tests would look for their models in this folder.
  pf::Bundle::main().set_resource_path_for_testing(resources);
  ZOQModelManager manager({config_named("broken")});
  // Validity depends on the file being there, not on its content: the broken model is valid, yet
  // `current()` answers null without throwing. That null is not kept, so once the file is
  // rewritten the same manager loads it.
  EXPECT_FALSE(manager.is_invalid());
  EXPECT_FALSE(manager.current());
  std::ofstream(resources + "/broken.momd/model.json") << store_test::model_json();
  EXPECT_TRUE(manager.current());
  pf::Bundle::main().reset_for_testing();
}

// Records each store announcement while it lives; entry i of `objects` and of `on_main` belong to
// the same one. The observer captures `this`, so the object must stay where it was built, and the
// destructor removes the observer before the vectors go.
struct Announcements {
  Announcements() {
    token = pf::NotificationCenter::default_center().add_observer(
        ZOQStoreManager::STORE_DID_INITIALIZE_NOTIFICATION, {}, pf::DispatchQueue::main(),
        [this](const pf::Notification& n) {
          objects.push_back(n.object);
          on_main.push_back(pf::DispatchQueue::is_main_thread());
        });
  }
  ~Announcements() { pf::NotificationCenter::default_center().remove_observer(token); }
  pf::NotificationCenter::ObserverToken token;
  std::vector<pf::Value> objects;
  std::vector<bool> on_main;
};

TEST(ZoqStoreManager, OpensTheStoreOnceAndAnnouncesItAfterwards) {
  // The observer must be in place before `current()` opens the store, or the announcement could be
  // missed.
  Announcements seen;
  auto models = std::make_shared<ZOQModelManager>();
  ZOQStoreManager manager({library_config(), models});
  EXPECT_FALSE(manager.is_invalid());
  auto coordinator = manager.current();
  ASSERT_TRUE(coordinator);
  EXPECT_TRUE(seen.objects.empty());  // not inside the call that built it
  EXPECT_EQ(manager.current(), coordinator);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(store_path())));
  ASSERT_TRUE(radodora::testing::run_until([&] { return !seen.objects.empty(); }));
  // Keeps the main queue running a little after the first announcement, so that a second one would
  // arrive and break the count of 1.
  radodora::testing::run_for(0.1);
  ASSERT_EQ(seen.objects.size(), 1u);
  EXPECT_EQ(seen.objects[0].as_object(), coordinator);
  EXPECT_TRUE(seen.on_main[0]);

  // A coordinator handed over is used as it is: nothing opened, nothing announced.
  ZOQStoreManager given({library_config("other"), models});
  given.set_current(coordinator);
  EXPECT_EQ(given.current(), coordinator);
  EXPECT_FALSE(given.is_invalid());
  radodora::testing::run_for(0.1);
  EXPECT_EQ(seen.objects.size(), 1u);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(store_path("other"))));
}

TEST(ZoqStoreManager, FailuresReachTheCallerAndTheNextCallTriesAgain) {
  auto models = std::make_shared<ZOQModelManager>();
  // A file where the store's folder should be.
  const std::string blocker = pf::StandardPaths::application_support() + "/Radodora-spec";
  QDir().mkpath(QString::fromStdString(pf::StandardPaths::application_support()));
  // A plain file takes the name of the parent folder, so "default" cannot be made beneath it. The
  // error names that folder, not the store file inside it.
  std::ofstream(blocker) << "in the way";
  ZOQStoreManager manager({library_config(), models});
  radodora::testing::LogCapture log;
  try {
    manager.current();
    FAIL() << "no error";
  } catch (const ZOQ::StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("could not be created"), std::string::npos) << e.what();
    EXPECT_EQ(e.error().path, blocker + "/default");
  }
  EXPECT_TRUE(log.contains("could not be created"));
  QFile::remove(QString::fromStdString(blocker));

  // A file that is no store: its reason, and the path, reach the caller.
  QDir().mkpath(QString::fromStdString(blocker + "/default"));
  std::ofstream(store_path()) << std::string(2048, 'z');
  try {
    manager.current();
    FAIL() << "no error";
  } catch (const ZOQ::StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("not a database"), std::string::npos) << e.what();
    EXPECT_EQ(e.error().path, store_path());
  }
  // With the junk file gone the same manager opens a store, which shows that neither earlier
  // failure was remembered.
  QFile::remove(QString::fromStdString(store_path()));
  EXPECT_TRUE(manager.current());

  // The store manager is invalid when its model manager has no model, even with a good config of
  // its own, and it throws its own message rather than the model manager's.
  ZOQStoreManager without_model(
      {library_config(),
       std::make_shared<ZOQModelManager>(ZOQ::ModelManagerOptions{config_named("none")})});
  EXPECT_TRUE(without_model.is_invalid());
  try {
    without_model.current();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "No model found.  Can't create a persistent store coordinator without it.");
  }
}

TEST(ZoqStoreManager, ResetDeletesTheStoreFiles) {
  auto models = std::make_shared<ZOQModelManager>();
  ZOQStoreManager manager({library_config(), models});
  manager.current();
  const QString path = QString::fromStdString(store_path());
  ASSERT_TRUE(QFile::exists(path));
  QFile::remove(path + "-wal");
  QFile::remove(path + "-shm");
  // One failed deletion makes the answer false but does not spare the store file, which is gone
  // afterwards.
  EXPECT_FALSE(manager.reset_now());  // the "-wal" file was missing
  EXPECT_FALSE(QFile::exists(path));
  // Empty files are enough here, since the reset works by path. With all three present, each
  // deletion succeeds and the answer is true.
  for (const QString& p : {path, path + "-shm", path + "-wal"})
    QFile(p).open(QIODevice::WriteOnly);
  EXPECT_TRUE(manager.reset_now());
  for (const QString& p : {path, path + "-shm", path + "-wal"})
    EXPECT_FALSE(QFile::exists(p)) << p.toStdString();
}

TEST(ZoqStoreManager, NewSetsTheFieldsAgainAndKeepsTheCoordinator) {
  ZOQStoreManager manager({library_config(), std::make_shared<ZOQModelManager>()});
  auto coordinator = manager.current();
  // `new_()` puts the default config in place of the one given above and answers the shared model
  // manager. The open coordinator is left alone, so `current()` does not open a second store.
  auto answered = manager.new_();
  EXPECT_EQ(answered, ZOQ::zoq()->models());
  EXPECT_EQ(manager.config(), ZOQ::ZOQConfig::default_config());
  EXPECT_EQ(manager.current(), coordinator);
}

}  // namespace
