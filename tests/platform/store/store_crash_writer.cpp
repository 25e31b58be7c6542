// A child for the crash test: saves batches of three related objects into a store, again and
// again, printing the number of each batch once its save has committed, until it is killed.
#include <cstdio>
#include <string>

#include "platform/store/Context.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace ps = platform::store;
namespace pf = platform::foundation;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  auto coordinator = ps::PersistentStoreCoordinator::create(store_test::model());
  ps::StoreError error;
  if (!coordinator->add_sqlite_store(argv[1], {}, &error)) {
    std::fprintf(stderr, "%s\n", error.debug_description().c_str());
    return 1;
  }
  auto ctx = ps::ManagedObjectContext::create(ps::ConcurrencyType::PrivateQueue);
  ctx->set_persistent_store_coordinator(coordinator);
  std::puts("ready");
  std::fflush(stdout);
  for (long batch = 0;; ++batch) {
    auto folder = ctx->insert_new_object("Folder");
    folder->set_value("name", pf::Value("batch " + std::to_string(batch)));
    folder->set_value("position", pf::Value(batch));
    for (int k = 0; k < 2; ++k) {
      auto item = ctx->insert_new_object("Item");
      item->set_value("title", pf::Value(std::string(2000, static_cast<char>('a' + k))));
      item->set_value("rank", pf::Value(batch));
      item->set_to_one("folder", folder);
    }
    if (!ctx->save(&error)) {
      std::fprintf(stderr, "%s\n", error.debug_description().c_str());
      return 1;
    }
    std::printf("%ld\n", batch);
    std::fflush(stdout);
  }
}
